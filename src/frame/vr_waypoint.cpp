/*
 * Carries the player's rig to this waypoint once a press on it completes. The pointer methods
 * record the press, Update polls it each frame, hides the waypoint and starts MovePlayerTo. That
 * coroutine steps the rig along a first leg and leaves the rest to SlowDown;
 * EnableConnectedWaypoints is the arrival that ends the move.
 */
#include "frame/vr_waypoint.h"

#include <algorithm>

#include "frame/game_controller.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace keld {

// ---- start ----

void VRWaypoint::Start() {
    TakeMarker(*this, meshObj, origScale);
    budget.Refill();
    player = FindPlayerRig();
    // An animator set in the scene is kept; the search is for when there is none.
    if (!myAnim) myAnim = FindMarkerAnimator(*this);
    hasAnimation = static_cast<bool>(myAnim);

    if (gameScript)
        playerMovementCurve = gameScript->playerMovementCurve;
    else
        Warn(*this, "no gameScript (GameController) set; no footsteps or marker list");

    WirePointerEvents();
}

GameObject* VRWaypoint::Marker() { return WaypointMarker(*transform(), meshObj); }

// ---- pointer ----

void VRWaypoint::PointerEnter() {
    pointerEnter = true;
    FaceRig(*transform(), player.get());
}

void VRWaypoint::PointerExit() { LeaveMarker(pointerEnter, myAnim.get(), budget, meshObj.get(), origScale); }

// Only the budget: the move waits for the pointer to be on the waypoint.
void VRWaypoint::OnPointerDown() { budget.Press(); }

// ---- every frame ----

void VRWaypoint::Update() {
    if (!PressCompleted(*this, pointerEnter, myAnim.get(), budget, player.get())) return;
    // Takes away the collider and the marker but leaves the object active, since the move's
    // coroutine is started on it.
    DisableVisuals();
    StartCoroutine(MovePlayerTo(transform()->position(), playerSpeed));
}

// ---- the move ----

Routine VRWaypoint::MovePlayerTo(Vector3 coords, float speed) {
    if (!player) {
        Warn(*this, "no \"Player\" rig to move; the move is skipped");
        co_return;
    }
    LeaveForMove(invScript.get(), *gameObject(), gameScript.get());

    // The loop below ends when the rig reaches legEnd, which a speed of 0 would never bring about.
    speed = GlideSpeedOrDefault(*gameObject(), speed);
    const Vector3 from = player->transform()->position();
    const float distance = Distance(from, coords);
    if (gameScript) StartCoroutine(gameScript->Moving(distance, speed));

    // The first leg, by hand, one fixed-step interval at a time.
    const float fraction = distance > 0.0f ? Mathf::Clamp01((distance - scale * 0.5f) / distance) : 0.0f;
    // With distance 10 and scale 2 the fraction is (10 - 1) / 10 = 0.9. The default scale of 0
    // gives 1, the whole way; a distance under half of scale clamps to 0, so the loop does not
    // run.
    const Vector3 legEnd = Lerp(from, coords + playerOffset, fraction);
    Vector3 at = from;
    while (at != legEnd) {
        at = MoveTowards(at, legEnd, speed * Time::fixedDeltaTime());
        // The rig can vanish during a wait. After the break SlowDown still runs and closes the
        // move.
        if (!player) break;
        player->transform()->SetPosition(at);
        co_yield WaitForSeconds(Time::fixedDeltaTime());
    }
    SlowDown(coords, 0.0f);
}

void VRWaypoint::SlowDown(Vector3 coords, float /*waitTime*/) {
    if (!player) {
        Warn(*this, "the \"Player\" rig is gone; the glide's last leg is skipped");
        // Arrival runs even without a rig; otherwise the neighbours would stay hidden and the bag
        // would still think the player is moving.
        EnableConnectedWaypoints();
        return;
    }
    // Uses the playerSpeed field, not the speed that MovePlayerTo was given.
    GlideLastLeg(*player, *gameObject(), coords + playerOffset, playerSpeed, {});
}

// ---- arrival ----

void VRWaypoint::EnableConnectedWaypoints() {
    ShowConnectedWaypoints(connectedWaypoints, gameScript.get());
    TellBagPlayerMoving(invScript.get(), *gameObject(), false);
    // The collider and marker come back before the object is hidden, so it is ready when next
    // activated.
    EnableVisuals();
    gameObject()->SetActive(false);
}

// ---- visuals ----

void VRWaypoint::DisableVisuals() {
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(false);
    if (GameObject* marker = Marker()) marker->SetActive(false);
}

void VRWaypoint::EnableVisuals() {
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(true);
    ShowMarkerAtRest(Marker());
}

// ---- helpers ----

KELD_REGISTER(VRWaypoint, Clickable)
    .Field("gazeTimer", &VRWaypoint::budget, &PressBudget::gazeTimer)
    .Field("playerSpeed", &VRWaypoint::playerSpeed)
    .Field("playerOffset", &VRWaypoint::playerOffset)
    .Field("waypointPrefix", &VRWaypoint::waypointPrefix)
    .Field("newWaypointPrefix", &VRWaypoint::newWaypointPrefix)
    .Field("connectedWaypoints", &VRWaypoint::connectedWaypoints)
    .Field("myAnim", &VRWaypoint::myAnim)
    .Field("hasAnimation", &VRWaypoint::hasAnimation)
    .Field("timer", &VRWaypoint::budget, &PressBudget::timer)
    .Field("pointerEnter", &VRWaypoint::pointerEnter)
    .Field("player", &VRWaypoint::player)
    .Field("meshObj", &VRWaypoint::meshObj)
    .Field("origScale", &VRWaypoint::origScale)
    .Field("scale", &VRWaypoint::scale)
    .Field("playerMovementCurve", &VRWaypoint::playerMovementCurve)
    .Field("gameScript", &VRWaypoint::gameScript)
    .Field("invScript", &VRWaypoint::invScript)
    .Method("EnableConnectedWaypoints", &VRWaypoint::EnableConnectedWaypoints)
    .Method("DisableVisuals", &VRWaypoint::DisableVisuals)
    .Method("EnableVisuals", &VRWaypoint::EnableVisuals);

}  // namespace keld
