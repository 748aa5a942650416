#pragma once
// A waypoint the player moves to by pointing at it and pressing. The player
// stands on one waypoint at a time: its neighbours are shown, it is hidden.
// A press carries the player rig here by gliding (a linear leg, then a slow
// eased last leg, with footsteps) or, in teleport mode (preference
// "teleport" = "true"), by a jump behind a fade.
#include <string>
#include <vector>

#include "frame/clickable.h"
#include "frame/waypoint.h"
#include "platform/animation_curve.h"
#include "platform/events.h"
#include "platform/mathf.h"
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Animator;
class Collider;
class GameController;
class SphereCollider;
class VRCameraFade;

class VRWaypoint1 : public Clickable {
public:
    using onWaypointClick = StaticEvent<>;
    // Raised when a press on a waypoint starts a move, right after the move
    // sequence has started.
    static onWaypointClick onwaypointClick;

    PressBudget budget;
    float playerSpeed = 1.5f;
    Vector3 playerOffset{0.0f, -1.0f, 0.0f};  // added to the waypoint's position for the rig
    std::string waypointPrefix{};
    std::string newWaypointPrefix = "Waypoint";
    std::vector<Waypoint> connectedWaypoints;
    bool fadeWithTeleport = true;
    Ref<Animator> myAnim;  // bool parameter "PointerEnter"
    bool hasAnimation = false;
    bool pointerEnter = false;
    Ref<GameObject> player;
    Ref<GameObject> meshObj;  // child 0, the visible marker
    Vector3 origMeshScale{1.0f};
    Vector3 originalScale{1.0f};  // full local scale, reached at the end of a recharge
    float scale = 0.0f;
    AnimationCurve playerSlowCurve;
    Ref<GameController> gameScript;
    Ref<PlayerBag> invScript;
    Ref<SphereCollider> lod2;
    Ref<SphereCollider> lod1;
    Ref<SphereCollider> lod0;
    float lod2Rad = 0.0f;
    float lod1Rad = 0.0f;
    float lod0Rad = 0.0f;
    Ref<Collider> interactCollider;
    MaterialRef material;  // shared: markers that use it change colour together
    Color noInteractionColor{0.75f, 0.75f, 0.75f, 0.25f};
    Color interactionColor{0.8f, 1.0f, 0.0f, 0.25f};
    float rechargeTime = 1.5f;
    bool darkWaypoint = false;  // no recharge; its collider belongs to the dark area
    bool neverTravelled = true;
    SceneEvent firstArrivedOnWaypoint;

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    // Arrival: shows the neighbours and hides this waypoint, which the player now stands on.
    void EnableConnectedWaypoints(bool callEvent);
    // The move of the rig here; the first form runs the second with resetTeleport false.
    Routine MovePlayerTo(Vector3 coords, float speed);
    Routine MovePlayerTo(Vector3 coords, float speed, bool resetTeleport);
    void DisableVisuals();
    void EnableVisuals();
    // The last glide leg, called by name when the first leg ends.
    void SlowDown(Vector3 coords);
    // Teleport mode: not clickable, small and greyed, growing back over `rechargeTime`.
    Routine Recharge();
    // Takes the animator of the object, or failing that of a child.
    void SetVariables();

    void PointerEnter() override;
    void PointerExit() override;
    void OnPointerDown() override;

private:
    static bool TeleportMode();
    void TakeMaterialAndCollider();
    MaterialRef MarkerMaterial();
    void FindLODSpheres();
    void KeepSphereRadii();
    VRCameraFade* CamFade();
    void WarnNoHub(const char* what);
    GameObject* Marker();

    bool radiiFromHub_ = false;  // else a jump restores the spheres' own radii
};

}  // namespace keld
