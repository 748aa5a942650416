#pragma once
// The older waypoint: glides only. Its first leg moves the rig itself at
// every fixed-step interval; a press counts only while the pointer is on it.
#include <string>
#include <vector>

#include "frame/clickable.h"
#include "frame/waypoint.h"
#include "platform/animation_curve.h"
#include "platform/mathf.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Animator;
class GameController;

class VRWaypoint : public Clickable {
public:
    PressBudget budget;
    float playerSpeed = 1.5f;
    Vector3 playerOffset{0.0f, -1.0f, 0.0f};
    std::string waypointPrefix{};
    std::string newWaypointPrefix = "Waypoint";
    std::vector<Waypoint> connectedWaypoints;
    Ref<Animator> myAnim;
    bool hasAnimation = false;
    bool pointerEnter = false;
    Ref<GameObject> player;
    Ref<GameObject> meshObj;  // child 0, the visible marker
    Vector3 origScale{1.0f};
    float scale = 0.0f;  // shortens the fixed-step leg by half of it
    AnimationCurve playerMovementCurve;
    Ref<GameController> gameScript;
    Ref<PlayerBag> invScript;

    void Start() override;
    void Update() override;

    // Arrival: shows the neighbours and hides this waypoint.
    void EnableConnectedWaypoints();
    Routine MovePlayerTo(Vector3 coords, float speed);
    // The eased last leg; `waitTime` is not used.
    void SlowDown(Vector3 coords, float waitTime);
    void DisableVisuals();
    void EnableVisuals();

    void PointerEnter() override;
    void PointerExit() override;
    void OnPointerDown() override;

private:
    GameObject* Marker();
};

}  // namespace keld
