/*
 * Runs the player's rig in a scene: start-up, messages, death and reload, saving, snap turns and
 * helpers for movement. Start fetches the rig's components first, because the coroutine it
 * launches later needs camFade. Timed work runs in coroutines, and showMessageInstance holds the
 * latest message's so that a newer message can stop it. KillPlayer shows a message and starts
 * StartReloadLevel, which saves and then loads the active scene again.
 */
#include "frame/game_controller.h"

#include "frame/camera_cull_layer_distance.h"
#include "frame/checkpoint.h"
#include "frame/device_quality_list.h"
#include "frame/vr_waypoint1.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/headset.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/render_settings.h"
#include "platform/tween.h"

namespace keld {

// Both events are static, so listeners can follow messages without a reference to a controller.
StaticEvent<std::string> GameController::OnMessageShown;
StaticEvent<> GameController::OnMessageCleared;

namespace {
constexpr float kDefaultMessageTime = 1.5f;
constexpr float kSnapTurnDegrees = 45.0f;
constexpr float kSnapTurnInterval = 0.25f;
}  // namespace

// Paired with the removal in OnDisable, so a disabled controller does not save when the headset
// comes off.
void GameController::OnEnable() { HeadsetEvents::HeadsetRemoved.Add(this, &GameController::HMDUnmounted); }

void GameController::OnDisable() { HeadsetEvents::HeadsetRemoved.Remove(this, &GameController::HMDUnmounted); }

// ---- start-up ----

void GameController::Start() {
    // 1. The rig's own fade and audio source.
    camFade = GetComponent<VRCameraFade>();
    aud = GetComponent<AudioSource>();
    if (!camFade) Warn("GameController", *this, "no VRCameraFade on the object");
    if (!aud) Warn("GameController", *this, "no AudioSource on the object");

    // 2. The footstep clips (a missing asset is logged by the loader).
    if (auto list = Resources::Load<FootstepList>("FootstepList")) footsteps = list->footsteps;

    // 3. Back to the stored checkpoint in the second chapter's level.
    if (PlayerPrefs::GetString("checkpoint") != "" && SceneManager::GetActiveScene().name() == "Tolvanir")
        RespawnAtCheckpoint();

    // 4. The device's quality settings.
    ApplyDeviceQuality();

    // 5. LOD spheres step by step, then the fade-in.
    StartCoroutine(StartLODingAndCamFade(true));

    // 6. A scene that moves by jumps turns teleport mode on (never off).
    if (waypointTeleport) PlayerPrefs::SetString("teleport", "true");
}

void GameController::RespawnAtCheckpoint() {
    // Everything the respawn needs is resolved first: a stale or renamed
    // checkpoint leaves the scene as it was instead of half-respawning.
    const std::string name = PlayerPrefs::GetString("checkpoint");
    GameObject* zone = GameObject::Find(name);
    Checkpoint* checkpoint = zone ? zone->GetComponent<Checkpoint>() : nullptr;
    if (!checkpoint) {
        LogWarning("Checkpoint '" + name + "' not found in the scene; no respawn");
        return;
    }
    if (!checkpoint->checkpointWaypoint) {
        LogWarning("Checkpoint '" + name + "' has no checkpointWaypoint; no respawn");
        return;
    }

    if (GameObject* start = GameObject::Find("Vorrel0001"))
        start->SetActive(false);
    else
        LogWarning("Scene object 'Vorrel0001' not found; left as it is");

    zone->SetActive(true);
    // The rig takes the zone's rotation and stands 6 units above its origin: a zone at height 2
    // puts the rig at height 8.
    transform()->SetPositionAndRotation(zone->transform()->position() + Vector3(0.0f, 6.0f, 0.0f),
                                        zone->transform()->rotation());
    checkpoint->checkpointWaypoint->EnableConnectedWaypoints(false);
}

// Applies the first row that fits the device and stops there, so row order decides when several
// fit. If none fits, or there is no table, defaults chosen by scene are used.
void GameController::ApplyDeviceQuality() {
    const std::string model = Headset::DeviceModel();
    if (deviceQualityList) {
        for (const DeviceQuality& row : deviceQualityList->devices) {
            // This is a substring test, so a short name may sit anywhere in the model string. An
            // empty short name is found in any model, so such a row ends the search.
            if (model.find(row.deviceModelShort) == std::string::npos) continue;
            QualitySettings::SetQualityLevel(row.qualitySetting, true);
            XRSettings::eyeTextureResolutionScale = row.renderScale;
            // Zero, the record's default, means that the row leaves the fog and the cull distances
            // as the scene has them.
            if (row.fogAndLayerCullDistance != 0.0f) {
                RenderSettings::fogEndDistance = row.fogAndLayerCullDistance;
                for (const auto& cull : layerCullScripts)
                    if (cull) cull->SetCameraLayerCullDistances(row.fogAndLayerCullDistance);
            }
            Log("Device found " + model);
            return;
        }
    } else {
        Warn("GameController", "no deviceQualityList set; using the default quality");
    }

    // No row fits this device.
    const std::string& scene = SceneManager::GetActiveScene().name();
    // Level and scale are set for any scene without a fitting row. After that, Introduction keeps
    // its fog and cull distances, Quarnel gets a cull distance of 120 with its fog untouched, and
    // other scenes get 180 for both.
    QualitySettings::SetQualityLevel(3, true);
    XRSettings::eyeTextureResolutionScale = 1.0f;
    if (scene == "Introduction") return;
    if (scene == "Quarnel") {
        for (const auto& cull : layerCullScripts)
            if (cull) cull->SetCameraLayerCullDistances(120.0f);
        return;
    }
    RenderSettings::fogEndDistance = 180.0f;
    for (const auto& cull : layerCullScripts)
        if (cull) cull->SetCameraLayerCullDistances(180.0f);
}

void GameController::SetLODRadius(int index) {
    // The cast turns a negative index into a very large one, so the upper bound checks reject -1
    // as well.
    const auto i = static_cast<std::size_t>(index);
    if (i >= LODColliders.size() || !LODColliders[i] || i >= LODRadiuses.size()) {
        Warn("GameController", "LOD sphere " + std::to_string(index) + " or its radius is not set; skipped");
        return;
    }
    LODColliders[i]->radius = static_cast<float>(LODRadiuses[i]);
}

Routine GameController::StartLODingAndCamFade(bool doFade) {
    co_yield WaitForEndOfFrame();
    // Outermost sphere first, so level-of-detail groups switch from far to near.
    SetLODRadius(2);
    // The pauses between the radius changes spread the level-of-detail switches over time instead
    // of putting them all in one frame.
    co_yield WaitForSeconds(0.1f);
    SetLODRadius(1);
    co_yield WaitForSeconds(0.1f);
    SetLODRadius(0);
    co_yield WaitForSeconds(0.1f);
    // About 0.3 seconds of waits have passed and all three spheres have been handled, so the
    // switches start before the view fades in.
    if (doFade) {
        if (camFade)
            camFade->FadeIn(1.0f, false, true);
        else
            Warn("GameController", "no camFade; the view is not faded in");
    }
}

// ---- messages ----

void GameController::ShowMessage(const std::string& message) { ShowMessage(message, kDefaultMessageTime); }

// A new message replaces the running one instead of queueing. Stopping the old coroutine matters:
// with a 3 second message at time 0 and another at time 2, the first would otherwise clear the
// second's text at time 3. The replaced message raises no OnMessageCleared of its own.
void GameController::ShowMessage(const std::string& message, float duration) {
    if (showMessageInstance) StopCoroutine(showMessageInstance);
    showMessageInstance = StartCoroutine(IShowMessage(message, duration));
}

// The text is taken by value because the coroutine outlives the call that started it; a reference
// could point to a string that is already gone.
Routine GameController::IShowMessage(std::string message, float duration) {
    if (messageText)
        messageText->text = message;
    else
        WarnOnce(*this, "messageText", "GameController", "no messageText set; messages are not shown");
    OnMessageShown.Invoke(message);
    co_yield WaitForSeconds(duration);
    if (messageText) messageText->text = "";
    OnMessageCleared.Invoke();
}

void GameController::StopMessage() {
    // The handle stays set after a message has run out, so a later call clears the text again and
    // listeners can hear OnMessageCleared twice for one message.
    if (!showMessageInstance) return;  // no message yet in this scene
    StopCoroutine(showMessageInstance);
    if (messageText) messageText->text = "";
    OnMessageCleared.Invoke();
}

// ---- death ----

void GameController::KillPlayer(const std::string& deathMessage) {
    // 1. Once per scene.
    if (isDead) return;
    // Set before the event is raised, so a listener that calls KillPlayer again returns at the
    // check above.
    isDead = true;
    // 2.
    if (playerDeathEvent.GetPersistentEventCount() > 0) playerDeathEvent.Invoke();
    // 3. The death text comes closer and in front; it stays so until the reload.
    if (messageText) {
        messageText->transform()->localPosition = Vector3(0.0f, 0.0f, 2.8f);
        if (auto* mr = messageText->GetComponent<MeshRenderer>()) mr->sortingOrder += 1;
    }
    // 4.
    ShowMessage("You Died!\n" + deathMessage, 3.0f);
    // 5.
    StartCoroutine(StartReloadLevel(false));
}

// The load comes about 4.25 seconds after the start: 3, then 1, then 0.25. The first wait equals
// the death message's duration, so the message has its full time before the loading indicator is
// turned up.
Routine GameController::StartReloadLevel(bool showLoading) {
    if (camFade) camFade->FadeOut(0.5f, false, showLoading);
    co_yield WaitForSeconds(3.0f);
    if (camFade && camFade->loadingIndicator) camFade->loadingIndicator->alpha = 1.0f;
    co_yield WaitForSeconds(1.0f);
    // Set ahead of the save, so whatever reads the flag during the save finds it true.
    shouldReload = true;
    SaveScene();
    co_yield WaitForSeconds(0.25f);
    SceneManager::LoadScene(SceneManager::GetActiveScene().name());
}

void GameController::SaveScene() {
    // A saver assigned to this controller takes precedence over the shared current one. Both the
    // reload and the headset's removal save through here.
    SceneSaver* manager = keldSaveManager ? keldSaveManager.get() : SceneSaver::current.get();
    if (!manager) {
        LogWarning("No KeldSaveManager in scene " + SceneManager::GetActiveScene().name() + "; nothing saved");
        return;
    }
    manager->Save();
}

void GameController::HMDUnmounted() {
    Log("HMD unmounted");
    SaveScene();
}

// ---- snap turn ----

void GameController::LateUpdate() {
    const float now = Time::time();
    const bool left = HeadsetInput::Get(HeadsetButton::PadLeft);
    // A held pad turns the rig 45 degrees at most once per 0.25 seconds, so eight turns make a
    // full circle. Both directions share lastRotationTime, so changing sides does not skip the
    // wait, and left wins when both are held.
    if (left && now - lastRotationTime >= kSnapTurnInterval) {
        lastRotationTime = now;
        Vector3 e = transform()->eulerAngles();
        e.y -= kSnapTurnDegrees;
        transform()->SetEulerAngles(e);
    } else if (!left && HeadsetInput::Get(HeadsetButton::PadRight) && now - lastRotationTime >= kSnapTurnInterval) {
        lastRotationTime = now;
        Vector3 e = transform()->eulerAngles();
        e.y += kSnapTurnDegrees;
        transform()->SetEulerAngles(e);
    }
}

// ---- moving ----

Routine GameController::Moving(float distance, float speed) {
    // One step covers 4 units, so stepTime works out as 4 / speed. A distance of 20 at speed 5
    // gives 5 steps of 0.8 seconds; the loop stops one short, so 4 footsteps sound over 3.2 of the
    // 4 seconds. A distance of 4 or less plays none. Speed must not be zero.
    const float stepCount = distance * 0.25f;
    const float stepTime = distance / speed / stepCount;
    float counter = 0.0f;
    while (counter < stepCount - 1.0f) {
        co_yield WaitForSeconds(stepTime);
        if (!footsteps.empty() && aud) {
            // The clip replaces whatever the shared audio source held, including the teleport
            // clip.
            aud->clip = footsteps[static_cast<std::size_t>(Random::Engine().Range(0, static_cast<int>(footsteps.size())))];
            aud->Play();
        } else {
            Warn("GameController", "no footstep clips or audio source; footstep skipped");
        }
        counter += 1.0f;
    }
}

void GameController::WaypointTeleportInputControl() { StartCoroutine(IWaypointTeleportInputControl()); }

// Keeps the event system off for one second while the teleport clip plays lower and quieter, then
// turns it on again.
Routine GameController::IWaypointTeleportInputControl() {
    if (aud) {
        aud->pitch = 0.9f;
        aud->volume = 0.2f;
        aud->clip = teleportClip;
        aud->Play();
    }
    if (eventSystem) eventSystem->SetEnabled(false);
    co_yield WaitForSeconds(1.0f);
    if (aud) {
        // Goes back to 1.0, not to the values from before. Footsteps use the same source and would
        // otherwise keep the lowered pitch and volume.
        aud->pitch = 1.0f;
        aud->volume = 1.0f;
    }
    if (eventSystem) eventSystem->SetEnabled(true);
}

bool GameController::DisableActiveWaypoints() {
    for (const auto& w : activeWaypoints)
        if (w) w->SetActive(false);
    // Emptying the list means a second call touches nothing until waypoints are added again; the
    // result is true even then.
    activeWaypoints.clear();
    return true;
}

void GameController::CantOpenInventoryWhileMoving() {
    ShowMessage("Can't open while moving");
    if (aud && errorClip) aud->PlayOneShot(errorClip);
}

// ---- turning toward a target ----

void GameController::PlayerLookAtTarget(Transform* target) {
    if (!target || !playerCenterCamera) {
        Warn("GameController.PlayerLookAtTarget", "no target or no playerCenterCamera; no turn");
        return;
    }
    const Vector3 camPos = playerCenterCamera->position();
    // The target is moved to the camera's height, so only a turn about the vertical axis is left
    // and the rig never tilts.
    const Vector3 flat(target->position().x, camPos.y, target->position().z);
    const Vector3 direction = Normalized(flat - camPos);
    if (direction == kZero) return;  // straight above or below: no way to face it
    const Vector3 fwd = playerCenterCamera->forward();
    // The angle is measured from the camera's heading but applied to the rig, which accounts for a
    // turned head. With the rig at 0, the camera at 30 and the target at 90 degrees, the rig turns
    // by 60 and the camera then faces 90.
    const float angle = SignedAngle(Vector3(fwd.x, 0.0f, fwd.z), direction, kUp);
    transform()->Rotate(kUp, angle, Space::Self);
}

// ---- the unreached menu loader ----

Routine GameController::LoadMenu() {
    Log("Loadmenu");
    Tween::StopAll();
    // Recorded before the load, while the active scene is still the one being left.
    previousScene = SceneManager::GetActiveScene().name();
    co_yield WaitForSeconds(1.0f);
    SceneManager::LoadScene("Menu");
}

// ShowMessage has two overloads, so the cast picks the one with only a text; calls by that name
// therefore use the default duration.
KELD_REGISTER(GameController, Behaviour)
    .Field("camFade", &GameController::camFade)
    .Field("errorClip", &GameController::errorClip)
    .Field("hmdUnmountedClip", &GameController::hmdUnmountedClip)
    .Field("teleportClip", &GameController::teleportClip)
    .Field("footsteps", &GameController::footsteps)
    .Field("aud", &GameController::aud)
    .Field("moving", &GameController::moving)
    .Field("isDead", &GameController::isDead)
    .Field("lastRotationTime", &GameController::lastRotationTime)
    .Field("playerMovementCurve", &GameController::playerMovementCurve)
    .Field("eventSystem", &GameController::eventSystem)
    .Field("startTime", &GameController::startTime)
    .Field("previousScene", &GameController::previousScene)
    .Field("messageText", &GameController::messageText)
    .Field("activeWaypoints", &GameController::activeWaypoints)
    .Field("LODColliders", &GameController::LODColliders)
    .Field("LODRadiuses", &GameController::LODRadiuses)
    .Field("shouldReload", &GameController::shouldReload)
    .Field("isControllerConnected", &GameController::isControllerConnected)
    .Field("waypointTeleport", &GameController::waypointTeleport)
    .Field("deviceQualityList", &GameController::deviceQualityList)
    .Field("layerCullScripts", &GameController::layerCullScripts)
    .Field("keldSaveManager", &GameController::keldSaveManager)
    .Field("playerCenterCamera", &GameController::playerCenterCamera)
    .Field("playerDeathEvent", &GameController::playerDeathEvent)
    .Method("ShowMessage", static_cast<void (GameController::*)(const std::string&)>(&GameController::ShowMessage))
    .Method("StopMessage", &GameController::StopMessage)
    .Method("KillPlayer", &GameController::KillPlayer)
    .Method("PlayerLookAtTarget", &GameController::PlayerLookAtTarget)
    .Method("WaypointTeleportInputControl", &GameController::WaypointTeleportInputControl)
    .Method("DisableActiveWaypoints", &GameController::DisableActiveWaypoints)
    .Method("CantOpenInventoryWhileMoving", &GameController::CantOpenInventoryWhileMoving)
    .Method("StartReloadLevel", &GameController::StartReloadLevel)
    .Method("StartLODingAndCamFade", &GameController::StartLODingAndCamFade)
    .Method("LoadMenu", &GameController::LoadMenu);

}  // namespace keld
