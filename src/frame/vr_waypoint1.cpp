/*
 * Brings the player's rig to a pressed waypoint, by a faded jump or by a glide, as the "teleport"
 * preference says when the move begins. Update starts MovePlayerTo after a completed press. A jump
 * runs to its end in that coroutine, while a glide goes on through a tween callback to SlowDown.
 * EnableConnectedWaypoints closes a move by showing the neighbours and deactivating this object;
 * OnEnable makes it clickable again, after a recharge in teleport mode. Without the hub,
 * gameScript, its parts are skipped.
 */
#include "frame/vr_waypoint1.h"

#include <algorithm>

#include "frame/game_controller.h"
#include "frame/vr_camera_fade.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace keld {

// One event for all waypoints of this class; it carries no argument, so a listener is not told
// which was pressed.
VRWaypoint1::onWaypointClick VRWaypoint1::onwaypointClick;

namespace {
constexpr float kSlowLegLength = 2.0f;    // the eased last leg of a glide
constexpr float kTeleportFadeTime = 0.5f;
constexpr float kShrunkLODRadius = 1.0f;
constexpr float kTeleportTail = 1.0f;
constexpr float kGlideTail = 1.0f;
const Vector3 kRechargeStartScale{0.5f, 0.5f, 0.5f};
constexpr const char* kRechargeTween = "Recharge";

// A missing sphere is passed over here, so the jump keeps its order and its waits with any of them
// absent.
void SetRadius(const Ref<SphereCollider>& sphere, float radius) {
    if (sphere) sphere->radius = radius;
}
}  // namespace

// ---- start ----

void VRWaypoint1::Start() {
    // 1. The marker and the press budget.
    TakeMarker(*this, meshObj, origMeshScale);
    budget.Refill();

    // 2. The player rig.
    player = FindPlayerRig();

    // 3. The marker's animator.
    if (!myAnim) SetVariables();
    // SetVariables sets this as well, but it is not called when the scene already supplied an
    // animator.
    hasAnimation = static_cast<bool>(myAnim);

    // 4. What the moves need from the hub and the rig.
    if (gameScript)
        playerSlowCurve = gameScript->playerMovementCurve;
    else
        WarnNoHub("start");
    // Needs the player found above, since the spheres hang under the rig.
    FindLODSpheres();

    // 5. The clickable area and the marker's material.
    interactCollider = GetComponent<Collider>();
    if (!interactCollider) Warn(*this, "waypoint has no collider; it cannot be clicked");
    material = MarkerMaterial();
    if (!material) Warn(*this, "waypoint marker has no material; its colour is not changed");

    // 6. An event trigger set up in the scene decides alone what this waypoint receives.
    WirePointerEvents();
}

void VRWaypoint1::SetVariables() {
    myAnim = FindMarkerAnimator(*this);
    hasAnimation = static_cast<bool>(myAnim);
}

void VRWaypoint1::FindLODSpheres() {
    // Records where the radii to restore come from: the hub's list, or, while this is false, the
    // spheres themselves, read just before a jump shrinks them.
    radiiFromHub_ = false;
    if (gameScript) {
        const std::vector<int>& radii = gameScript->LODRadiuses;
        if (radii.size() >= 3) {
            // The list runs from the innermost sphere out: {10, 20, 40} gives lod0Rad 10, lod1Rad
            // 20 and lod2Rad 40.
            lod2Rad = static_cast<float>(radii[2]);
            lod1Rad = static_cast<float>(radii[1]);
            lod0Rad = static_cast<float>(radii[0]);
            radiiFromHub_ = true;
        } else {
            Warn(*this, "the hub has fewer than three LODRadiuses; a jump gives the LOD spheres back their own radii");
        }
    }
    if (!player) return;
    // The rig's child 2 is the outer sphere; each inner one is child 0 of the one around it.
    Transform* rig = player->transform();
    Transform* outer = rig->childCount() > 2 ? rig->GetChild(2) : nullptr;
    Transform* middle = outer && outer->childCount() > 0 ? outer->GetChild(0) : nullptr;
    // Each lookup depends on the one before, so a missing middle object leaves the inner one null
    // too.
    Transform* inner = middle && middle->childCount() > 0 ? middle->GetChild(0) : nullptr;
    lod2 = outer ? outer->gameObject()->GetComponent<SphereCollider>() : nullptr;
    lod1 = middle ? middle->gameObject()->GetComponent<SphereCollider>() : nullptr;
    lod0 = inner ? inner->gameObject()->GetComponent<SphereCollider>() : nullptr;
    if (!lod2 || !lod1 || !lod0)
        Warn(*this, "the player rig's three LOD spheres were not all found; teleport jumps skip the missing ones");
}

// Must run before the jump shrinks the spheres; read afterwards, the shrunken radius of 1 would be
// kept as the one to restore.
void VRWaypoint1::KeepSphereRadii() {
    if (lod2) lod2Rad = lod2->radius;
    if (lod1) lod1Rad = lod1->radius;
    if (lod0) lod0Rad = lod0->radius;
}

void VRWaypoint1::TakeMaterialAndCollider() {
    // With a material already held nothing is looked up again, the collider included.
    if (material) return;
    material = MarkerMaterial();
    interactCollider = GetComponent<Collider>();
}

MaterialRef VRWaypoint1::MarkerMaterial() {
    GameObject* marker = Marker();
    Renderer* renderer = marker ? marker->GetComponent<Renderer>() : nullptr;
    // This is the shared material, so a colour set on it also shows on other renderers that use
    // it.
    return renderer ? renderer->sharedMaterial() : nullptr;
}

GameObject* VRWaypoint1::Marker() { return WaypointMarker(*transform(), meshObj); }

// ---- pointer ----

void VRWaypoint1::PointerEnter() {
    pointerEnter = true;
    FaceRig(*transform(), player.get());
}

void VRWaypoint1::PointerExit() { LeaveMarker(pointerEnter, myAnim.get(), budget, meshObj.get(), origMeshScale); }

// Update hands the same flag to PressCompleted, so it is set here as well and not left to
// PointerEnter.
void VRWaypoint1::OnPointerDown() {
    // Any shown waypoint can be pressed from anywhere: there is no reach test.
    pointerEnter = true;
    budget.Press();
}

// ---- every frame ----

void VRWaypoint1::Update() {
    // 1.
    if (!PressCompleted(*this, pointerEnter, myAnim.get(), budget, player.get())) return;
    // 2.
    DisableVisuals();
    // 3.
    StartCoroutine(MovePlayerTo(transform()->position(), playerSpeed));
    // 4.
    if (onwaypointClick.HasListeners()) onwaypointClick.Invoke();
}

// ---- the move ----

Routine VRWaypoint1::MovePlayerTo(Vector3 coords, float speed) { co_yield MovePlayerTo(coords, speed, false); }

// A jump is completed in here, but a glide is just started: its tween calls SlowDown later. A
// caller that yields this routine therefore waits for the whole jump, yet for a glide only
// kGlideTail.
Routine VRWaypoint1::MovePlayerTo(Vector3 coords, float speed, bool resetTeleport) {
    if (!player) {
        Warn(*this, "no \"Player\" rig to move; the move is skipped");
        co_return;
    }

    // 1.
    // 2.
    if (!LeaveForMove(invScript.get(), *gameObject(), gameScript.get())) WarnNoHub("move");

    // Read once for this move, so a reset just below changes later moves and leaves this one a
    // jump.
    if (TeleportMode()) {
        // 3.
        if (resetTeleport) PlayerPrefs::SetString("teleport", "false");
        // 4.
        if (gameScript) gameScript->WaypointTeleportInputControl();
        // 5.
        VRCameraFade* fade = CamFade();
        if (fade) fade->FadeOut(kTeleportFadeTime, false, false);
        // As long as the fade itself, so the view has gone dark before the spheres and the rig
        // change.
        co_yield WaitForSeconds(kTeleportFadeTime);
        // 6. Level-of-detail groups around the old place leave the spheres, outermost first.
        if (!radiiFromHub_) KeepSphereRadii();
        SetRadius(lod2, kShrunkLODRadius);
        // A wait after each change gives the physics a step with that radius before the next
        // sphere follows.
        co_yield WaitForFixedUpdate();
        SetRadius(lod1, kShrunkLODRadius);
        co_yield WaitForFixedUpdate();
        SetRadius(lod0, kShrunkLODRadius);
        co_yield WaitForFixedUpdate();
        // 7.
        if (player)
            player->transform()->SetPosition(coords + playerOffset);
        else
            Warn(*this, "the \"Player\" rig is gone; the jump does not move it");
        // Restored after the rig has moved; any earlier, the groups around the old place would
        // enter the sphere again.
        SetRadius(lod2, lod2Rad);
        co_yield nullptr;
        // 8. Those around the new place enter them again, outermost first.
        SetRadius(lod1, lod1Rad);
        co_yield WaitForFixedUpdate();
        SetRadius(lod0, lod0Rad);
        co_yield WaitForFixedUpdate();
        // 9.
        fade = CamFade();
        // The hub is asked again because several waits have passed since the fade-out and it may
        // be gone.
        if (fade) fade->FadeIn(kTeleportFadeTime, false, false);
        // Called as the fade-in begins, so the neighbours are already shown while the view clears.
        EnableConnectedWaypoints(true);
        co_yield WaitForSeconds(kTeleportTail);
        co_return;
    }

    // Glide. 3.
    speed = GlideSpeedOrDefault(*gameObject(), speed);
    const Vector3 from = player->transform()->position();
    const float distance = Distance(from, coords);
    if (gameScript)
        StartCoroutine(gameScript->Moving(distance, speed));
    else
        WarnNoHub("footsteps");
    // 4. Within the last leg's length there is no first leg (and no division by a zero distance).
    const float fraction = distance > kSlowLegLength ? Mathf::Clamp01((distance - kSlowLegLength) / distance) : 0.0f;
    // At distance 10 the fraction is (10 - 2) / 10 = 0.8, so the linear leg covers eight tenths of
    // the way. At distance 1.5 it is 0: legEnd equals from and the last leg does the whole trip.
    const Vector3 legEnd = Lerp(from, coords + playerOffset, fraction);
    // 5.
    Tween::MoveTo(player, {.to = legEnd,
                           .speed = speed,
                           .easeType = "linear",
                           .onComplete = "SlowDown",
                           .onCompleteTarget = gameObject(),
                           .onCompleteParams = coords});
    // 6. The tweens go on by themselves.
    co_yield WaitForSeconds(kGlideTail);
}

// Called by name from the first leg's tween, with coords as its parameter; renaming it means
// changing that text and the registration too.
void VRWaypoint1::SlowDown(Vector3 coords) {
    if (!player) {
        Warn(*this, "the \"Player\" rig is gone; the glide's last leg is skipped");
        // The move is still closed, so the neighbours appear and the bag learns that it is over.
        EnableConnectedWaypoints(true);
        return;
    }
    // The last leg takes the playerSpeed field, whatever speed the first leg was given.
    GlideLastLeg(*player, *gameObject(), coords + playerOffset, playerSpeed, true);
}

// ---- arrival ----

void VRWaypoint1::EnableConnectedWaypoints(bool callEvent) {
    // 1. Only an arrival by a move counts, and only the first.
    if (callEvent && neverTravelled) {
        // Cleared before the event, so a listener that causes another arrival cannot fire it
        // twice. It is cleared even when the event has no persistent listener and is not invoked.
        neverTravelled = false;
        if (firstArrivedOnWaypoint.GetPersistentEventCount() > 0) firstArrivedOnWaypoint.Invoke();
    }
    // 2.
    ShowConnectedWaypoints(connectedWaypoints, gameScript.get());
    if (!gameScript) WarnNoHub("arrival");
    // 3.
    TellBagPlayerMoving(invScript.get(), *gameObject(), false);
    // 4. The player stands here now.
    EnableVisuals();
    // The collider is still off from DisableVisuals at this point; OnEnable or Recharge switches
    // it on after the next activation.
    gameObject()->SetActive(false);
}

// ---- visuals ----

void VRWaypoint1::DisableVisuals() {
    // The method is registered by name and may be called before Start has found the collider.
    if (!interactCollider) interactCollider = GetComponent<Collider>();
    if (interactCollider) interactCollider->SetEnabled(false);
    // Reset while the marker is still active, so the pointer state is not carried over to its next
    // showing.
    if (myAnim) myAnim->SetBool(kPointerEnterParameter, false);
    if (GameObject* marker = Marker()) marker->SetActive(false);
}

// Brings back the marker alone. The collider is left to OnEnable and Recharge, which decide when a
// press may count again.
void VRWaypoint1::EnableVisuals() {
    ShowMarkerAtRest(Marker());
}

// ---- enable, disable, recharge ----

void VRWaypoint1::OnEnable() {
    if (TeleportMode()) {
        // A darkWaypoint gets neither the recharge here nor the collider below, so activating it
        // does not make it clickable.
        if (!darkWaypoint) StartCoroutine(Recharge());
        return;
    }
    TakeMaterialAndCollider();
    if (!darkWaypoint && interactCollider) interactCollider->SetEnabled(true);
}

void VRWaypoint1::OnDisable() {
    // Stopped by name, so other tweens on this object are left running; the name has to match the
    // one Recharge gives.
    if (TeleportMode()) Tween::StopByName(gameObject(), kRechargeTween);
}

// Makes the waypoint unclickable, recoloured and small, lets it grow for rechargeTime, then
// restores its colour and collider.
Routine VRWaypoint1::Recharge() {
    // 1.
    TakeMaterialAndCollider();
    // 2.
    if (interactCollider) interactCollider->SetEnabled(false);
    if (material) material->color = noInteractionColor;
    // This scales the waypoint's own transform, which grows back to originalScale; origMeshScale
    // is the marker's. The fixed start size makes a repeated recharge begin from the same point as
    // the first.
    transform()->localScale = kRechargeStartScale;
    // 3.
    Tween::ScaleTo(gameObject(),
                   {.to = originalScale, .time = rechargeTime, .easeType = "easeoutquad", .name = kRechargeTween});
    // 4.
    co_yield WaitForSeconds(rechargeTime);
    // The wait equals the tween's time, so the colour and the collider return as the growth ends.
    if (material) material->color = interactionColor;
    if (interactCollider) interactCollider->SetEnabled(true);
}

// ---- helpers ----

bool VRWaypoint1::TeleportMode() { return PlayerPrefs::GetString("teleport") == "true"; }

// On null the jump skips the fade calls but keeps their waits, so its timing is the same.
VRCameraFade* VRWaypoint1::CamFade() {
    if (gameScript && gameScript->camFade) return gameScript->camFade.get();
    Warn(*this, "no hub fade (gameScript.camFade); the jump is not faded");
    return nullptr;
}

// The argument ends the sentence: "move" gives "skipped its part of the move".
void VRWaypoint1::WarnNoHub(const char* what) {
    Warn(*this, std::string("no gameScript (GameController) set; skipped its part of the ") + what);
}

// The names are text keys, and the glide's tween relies on "SlowDown" being among them. gazeTimer
// and timer live inside budget, hence their second member pointer.
KELD_REGISTER(VRWaypoint1, Clickable)
    .Field("gazeTimer", &VRWaypoint1::budget, &PressBudget::gazeTimer)
    .Field("playerSpeed", &VRWaypoint1::playerSpeed)
    .Field("playerOffset", &VRWaypoint1::playerOffset)
    .Field("waypointPrefix", &VRWaypoint1::waypointPrefix)
    .Field("newWaypointPrefix", &VRWaypoint1::newWaypointPrefix)
    .Field("connectedWaypoints", &VRWaypoint1::connectedWaypoints)
    .Field("fadeWithTeleport", &VRWaypoint1::fadeWithTeleport)
    .Field("myAnim", &VRWaypoint1::myAnim)
    .Field("hasAnimation", &VRWaypoint1::hasAnimation)
    .Field("timer", &VRWaypoint1::budget, &PressBudget::timer)
    .Field("pointerEnter", &VRWaypoint1::pointerEnter)
    .Field("player", &VRWaypoint1::player)
    .Field("meshObj", &VRWaypoint1::meshObj)
    .Field("origMeshScale", &VRWaypoint1::origMeshScale)
    .Field("originalScale", &VRWaypoint1::originalScale)
    .Field("scale", &VRWaypoint1::scale)
    .Field("playerSlowCurve", &VRWaypoint1::playerSlowCurve)
    .Field("gameScript", &VRWaypoint1::gameScript)
    .Field("invScript", &VRWaypoint1::invScript)
    .Field("lod2", &VRWaypoint1::lod2)
    .Field("lod1", &VRWaypoint1::lod1)
    .Field("lod0", &VRWaypoint1::lod0)
    .Field("lod2Rad", &VRWaypoint1::lod2Rad)
    .Field("lod1Rad", &VRWaypoint1::lod1Rad)
    .Field("lod0Rad", &VRWaypoint1::lod0Rad)
    .Field("interactCollider", &VRWaypoint1::interactCollider)
    .Field("material", &VRWaypoint1::material)
    .Field("noInteractionColor", &VRWaypoint1::noInteractionColor)
    .Field("interactionColor", &VRWaypoint1::interactionColor)
    .Field("rechargeTime", &VRWaypoint1::rechargeTime)
    .Field("darkWaypoint", &VRWaypoint1::darkWaypoint)
    .Field("neverTravelled", &VRWaypoint1::neverTravelled)
    .Field("firstArrivedOnWaypoint", &VRWaypoint1::firstArrivedOnWaypoint)
    .Method("EnableConnectedWaypoints", &VRWaypoint1::EnableConnectedWaypoints)
    .Method("DisableVisuals", &VRWaypoint1::DisableVisuals)
    .Method("EnableVisuals", &VRWaypoint1::EnableVisuals)
    .Method("SlowDown", &VRWaypoint1::SlowDown)
    .Method("Recharge", &VRWaypoint1::Recharge)
    .Method("SetVariables", &VRWaypoint1::SetVariables);

}  // namespace keld
