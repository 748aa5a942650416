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

namespace {
constexpr float kSlowLegSpeedFactor = 0.4f;
constexpr const char* kPointerEnterParameter = "PointerEnter";
}  // namespace

// ---- start ----

void VRWaypoint::Start() {
    meshObj = transform()->childCount() > 0 ? transform()->GetChild(0)->gameObject() : nullptr;
    if (meshObj)
        origScale = meshObj->transform()->localScale;
    else
        Warn(*this, "waypoint has no child 0 for its marker");
    budget.Refill();

    player = GameObject::FindWithTag("Player");
    if (!player) LogError("No object tagged \"Player\" found: please give the player rig the tag \"Player\"");

    if (!myAnim) {
        Animator* anim = GetComponent<Animator>();
        if (!anim) anim = GetComponentInChildren<Animator>();
        myAnim = anim;
    }
    hasAnimation = static_cast<bool>(myAnim);
    if (!hasAnimation)
        Warn(*this, std::string("waypoint has no Animator on itself or a child; its marker's \"") +
                            kPointerEnterParameter + "\" is not set");

    if (gameScript)
        playerMovementCurve = gameScript->playerMovementCurve;
    else
        Warn(*this, "no gameScript (GameController) set; no footsteps or marker list");

    WirePointerEvents();
}

GameObject* VRWaypoint::Marker() {
    if (!meshObj && transform()->childCount() > 0) meshObj = transform()->GetChild(0)->gameObject();
    return meshObj.get();
}

// ---- pointer ----

void VRWaypoint::PointerEnter() {
    pointerEnter = true;
    FaceRig(*transform(), player.get());
}

void VRWaypoint::PointerExit() {
    pointerEnter = false;
    if (myAnim && myAnim->isActiveAndEnabled()) myAnim->SetBool(kPointerEnterParameter, false);
    budget.Refill();
    if (meshObj) meshObj->transform()->localScale = origScale;
}

// Only the budget: the move waits for the pointer to be on the waypoint.
void VRWaypoint::OnPointerDown() { budget.Press(); }

// ---- every frame ----

void VRWaypoint::Update() {
    if (!pointerEnter) return;
    if (myAnim) myAnim->SetBool(kPointerEnterParameter, true);
    if (!budget.Spent()) return;

    pointerEnter = false;
    budget.Refill();
    if (!player) {
        Warn(*this, "no \"Player\" rig to move; the press is ignored");
        return;
    }
    DisableVisuals();
    StartCoroutine(MovePlayerTo(transform()->position(), playerSpeed));
}

// ---- the move ----

Routine VRWaypoint::MovePlayerTo(Vector3 coords, float speed) {
    if (!player) {
        Warn(*this, "no \"Player\" rig to move; the move is skipped");
        co_return;
    }
    TellBagPlayerMoving(invScript.get(), *gameObject(), true);
    if (gameScript) {
        std::erase(gameScript->activeWaypoints, Ref<GameObject>(gameObject()));
        gameScript->DisableActiveWaypoints();
    }

    speed = GlideSpeedOrDefault(*gameObject(), speed);
    const Vector3 from = player->transform()->position();
    const float distance = Distance(from, coords);
    if (gameScript) StartCoroutine(gameScript->Moving(distance, speed));

    // The first leg, by hand, one fixed-step interval at a time.
    const float fraction = distance > 0.0f ? Mathf::Clamp01((distance - scale * 0.5f) / distance) : 0.0f;
    const Vector3 legEnd = Lerp(from, coords + playerOffset, fraction);
    Vector3 at = from;
    while (at != legEnd) {
        at = MoveTowards(at, legEnd, speed * Time::fixedDeltaTime());
        if (!player) break;
        player->transform()->SetPosition(at);
        co_yield WaitForSeconds(Time::fixedDeltaTime());
    }
    SlowDown(coords, 0.0f);
}

void VRWaypoint::SlowDown(Vector3 coords, float /*waitTime*/) {
    if (!player) {
        Warn(*this, "the \"Player\" rig is gone; the glide's last leg is skipped");
        EnableConnectedWaypoints();
        return;
    }
    Tween::MoveTo(player, {.to = coords + playerOffset,
                           .speed = GlideSpeedOrDefault(*gameObject(), playerSpeed) * kSlowLegSpeedFactor,
                           .easeType = "easeOutQuad",
                           .onComplete = "EnableConnectedWaypoints",
                           .onCompleteTarget = gameObject()});
}

// ---- arrival ----

void VRWaypoint::EnableConnectedWaypoints() {
    ShowConnectedWaypoints(connectedWaypoints, gameScript.get());
    TellBagPlayerMoving(invScript.get(), *gameObject(), false);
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
    GameObject* marker = Marker();
    if (!marker) return;
    marker->SetActive(true);
    marker->transform()->localPosition = Vector3(0.0f);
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
