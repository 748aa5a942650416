#pragma once
// The per-scene hub on the player rig "VRMain": on-screen messages, the
// player's death and the reload, snap turning, footsteps while gliding, the
// teleport input block, start-up quality, the LOD spheres and the fade-in.
#include <memory>
#include <string>
#include <vector>

#include "frame/footstep_list.h"
#include "frame/layer_hooks.h"
#include "frame/vr_camera_fade.h"
#include "platform/animation_curve.h"
#include "platform/audio.h"
#include "platform/events.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace keld {

class SphereCollider;
class EventSystem;
struct DeviceQualityList;
class CameraCullLayerDistance;

class GameController : public Behaviour {
public:
    Ref<VRCameraFade> camFade;
    AudioClipRef errorClip;
    AudioClipRef hmdUnmountedClip;
    AudioClipRef teleportClip;
    std::vector<AudioClipRef> footsteps;
    Ref<AudioSource> aud;
    bool moving = false;
    bool isDead = false;
    float lastRotationTime = 0.0f;
    AnimationCurve playerMovementCurve;
    Ref<EventSystem> eventSystem;
    float startTime = 0.0f;
    std::string previousScene = "";
    Ref<TextMesh> messageText;
    std::vector<Ref<GameObject>> activeWaypoints;
    std::vector<Ref<SphereCollider>> LODColliders;
    std::vector<int> LODRadiuses;
    bool shouldReload = false;
    bool isControllerConnected = false;
    bool waypointTeleport = false;
    Coroutine showMessageInstance;
    std::shared_ptr<DeviceQualityList> deviceQualityList;
    std::vector<Ref<CameraCullLayerDistance>> layerCullScripts;
    Ref<SceneSaver> keldSaveManager;
    Ref<Transform> playerCenterCamera;
    SceneEvent playerDeathEvent;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;

    // A text in front of the player for 1.5 s (or `duration`), replacing any message.
    void ShowMessage(const std::string& message);
    void ShowMessage(const std::string& message, float duration);
    // Clears the message at once; nothing happens before the first message.
    void StopMessage();
    // Once per scene: the death message, a fade, a save and a reload.
    void KillPlayer(const std::string& deathMessage);
    // Turns the rig so the centre camera faces the target horizontally.
    void PlayerLookAtTarget(Transform* target);
    // Teleport sound; pointer input off for 1 s.
    void WaypointTeleportInputControl();
    // Footsteps of one glide; the caller starts it on its own component.
    Routine Moving(float distance, float speed);
    // Hides every shown waypoint marker and empties the list.
    bool DisableActiveWaypoints();
    void CantOpenInventoryWhileMoving();
    Routine StartReloadLevel(bool showLoading);
    Routine StartLODingAndCamFade(bool doFade);
    Routine LoadMenu();

    // Observers (the runner's transcript): a message went up, the message text was cleared.
    static StaticEvent<std::string> OnMessageShown;
    static StaticEvent<> OnMessageCleared;

private:
    void HMDUnmounted();
    void SaveScene();
    void RespawnAtCheckpoint();
    void ApplyDeviceQuality();
    void SetLODRadius(int index);
    Routine IShowMessage(std::string message, float duration);
    Routine IWaypointTeleportInputControl();

};

}  // namespace keld
