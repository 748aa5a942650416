/*
 * Runs both ends of a vision trip in the level. On the way out, the player's entry into the
 * trigger raises gates on the neighbouring waypoints, swaps the music and stores the destination
 * scene and this point's name in the preferences. On the way back, Start sees the return flag, and
 * PutPlayerBack uses the stored point and waypoint names to place the player; a delayed call then
 * clears the point name and the flag.
 */
#include "progress/visions/vision_point.h"

#include "frame/vr_waypoint1.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/visions/vision_audio.h"
#include "progress/visions/vision_trip.h"

namespace keld {

namespace {

constexpr float kGateRaise = 0.2f;
// Height added to the waypoint for the returning player: a waypoint at height 2 puts the player at
// 8.
constexpr float kReturnRaise = 6.0f;

void Hide(const std::vector<Ref<GameObject>>& objects) {
    for (const Ref<GameObject>& go : objects)
        if (go) go->SetActive(false);
}

}  // namespace

void VisionPoint::Start() {
    // 1. The aftermath of a vision seen before the save.
    if (isActivated) Hide(visionPointDestroy);

    // 2. The player, the pointer's event system, the bag and the trip's keys.
    Player = GameObject::FindWithTag("Player");
    if (GameObject* es = GameObject::Find("EventSystem")) eventSys = es->GetComponent<EventSystem>();
    if (!inventoryController) inventoryController = FindObjectOfType<InventoryController>();

    // 3. Back from a vision.
    if (PlayerPrefs::GetInt(vision::kBackVision) == 1) PutPlayerBack();
}

// Runs in every point that starts with the return flag set, but only one whose object name matches
// the stored name, and whose checkpoint links to the stored waypoint, moves the player. Vision
// points therefore need distinct object names.
void VisionPoint::PutPlayerBack() {
    const std::string point = PlayerPrefs::GetString(vision::kVisionPoint);
    const std::string waypointName = PlayerPrefs::GetString(vision::kWaypointName);
    if (checkpointWaypoint && point == gameObject()->name) {
        for (const Waypoint& link : checkpointWaypoint->connectedWaypoints) {
            GameObject* waypoint = link.waypoint.get();
            if (!waypoint || waypoint->name != waypointName) continue;
            if (Player) {
                Player->transform()->SetPosition(waypoint->transform()->position() + Vector3(0.0f, kReturnRaise, 0.0f));
                Player->transform()->SetRotation(waypoint->transform()->rotation());
            }
            if (auto* target = waypoint->GetComponent<VRWaypoint1>()) target->EnableConnectedWaypoints(false);
            // The keys stay for another second, so points whose Start comes later in this load can
            // still read them.
            Invoke("DeleteKeyAndDestroyVision", 1.0f);
            break;
        }
    }
    // The vision's music stops in the level whether or not this point found
    // the waypoint; a leftover copy would play on for good.
    for (VisionAudio* music : FindObjectsOfType<VisionAudio>()) Destroy(music->gameObject());
    if (MainWaypointDisable) MainWaypointDisable->SetActive(false);
}

void VisionPoint::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    // 1. The condition item, held (selected or not).
    if (!visionConditionItem.empty() && !(inventoryController && inventoryController->HasItem(visionConditionItem)))
        return;
    // Checked after the item, so an entry without the item does not use up the one raise and the
    // player can come back with it.
    if (gatesRaised_) return;
    gatesRaised_ = true;
    // 2.-5.
    isActivated = true;
    StartCoroutine(GateEffect());
    // Pointer input is off from here until the end of GateEffect, about 2.5 s later (1 s and then
    // 1.5 s of waiting).
    SetEventSystem(false);
    PlayerPrefs::SetString(vision::kVisionLoad, visionSceneToload);
    PlayerPrefs::SetString(vision::kVisionPoint, gameObject()->name);
}

Routine VisionPoint::GateEffect() {
    // 1. A gate on every neighbour of the checkpoint, its marker hidden.
    if (checkpointWaypoint && visionGateObj) {
        for (const Waypoint& link : checkpointWaypoint->connectedWaypoints) {
            GameObject* waypoint = link.waypoint.get();
            if (!waypoint) continue;
            const Vector3 at = waypoint->transform()->position() + Vector3(0.0f, kGateRaise, 0.0f);
            GameObject* gate = Instantiate(visionGateObj.get(), at, visionGateObj->transform()->rotation());
            // VisionGate reads this parent to learn its waypoint's name, so a gate left without it
            // would store an empty name and the return would find no waypoint.
            gate->transform()->SetParent(waypoint->transform());
            gate->SetActive(true);
            // Overwritten on each pass, so it ends up holding the last gate raised.
            visionGateClone = gate;
            if (Transform* marker = waypoint->transform()->GetChild(0))
                if (auto* mesh = marker->gameObject()->GetComponent<MeshRenderer>()) mesh->enabled = false;
        }
    } else {
        Warn(*this, "no checkpointWaypoint or visionGateObj; no gates rise");
    }

    // 2.
    co_yield WaitForSeconds(1.0f);
    if (audioSource) audioSource->Play();

    // 3. The level's music gives way to the vision's.
    co_yield WaitForSeconds(1.5f);
    if (GameObject* music = GameObject::Find("LevelMusic")) music->SetActive(false);
    // The clone is switched on, not the template, so the template's own active state does not
    // matter.
    if (visionAudio) Instantiate(visionAudio->gameObject())->SetActive(true);

    // 4.
    SetEventSystem(true);
    co_yield nullptr;
}

void VisionPoint::DeleteKeyAndDestroyVision() {
    // The point has to be activated by the time this runs; otherwise the keys stay and nothing is
    // hidden.
    if (!isActivated) return;
    PlayerPrefs::DeleteKey(vision::kVisionPoint);
    PlayerPrefs::DeleteKey(vision::kBackVision);
    Hide(visionPointDestroy);
}

void VisionPoint::SetEventSystem(bool on) {
    if (eventSys)
        eventSys->SetEnabled(on);
    else
        WarnOnce(*this, "events", "no object \"EventSystem\"; pointer input stays as it is");
}

KELD_REGISTER(VisionPoint, Behaviour)
    .Field("isActivated", &VisionPoint::isActivated)
    .Field("visionGateObj", &VisionPoint::visionGateObj)
    .Field("audioSource", &VisionPoint::audioSource)
    .Field("visionGateClone", &VisionPoint::visionGateClone)
    .Field("MainWaypointDisable", &VisionPoint::MainWaypointDisable)
    .Field("Player", &VisionPoint::Player)
    .Field("visionConditionItem", &VisionPoint::visionConditionItem)
    .Field("visionSceneToload", &VisionPoint::visionSceneToload)
    .Field("inventoryController", &VisionPoint::inventoryController)
    .Field("checkpointWaypoint", &VisionPoint::checkpointWaypoint)
    .Field("visionAudio", &VisionPoint::visionAudio)
    .Field("visionPointDestroy", &VisionPoint::visionPointDestroy)
    .Field("eventSys", &VisionPoint::eventSys)
    .Field("col", &VisionPoint::col)
    .Field("colorHalf", &VisionPoint::colorHalf)
    .Method("DeleteKeyAndDestroyVision", &VisionPoint::DeleteKeyAndDestroyVision)
    .Method("GateEffect", &VisionPoint::GateEffect);

}  // namespace keld
