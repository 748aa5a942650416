/*
 * Free functions that carry a waypoint through its cycle: finding marker, rig and animator at the
 * start, watching a press frame by frame, leaving for the move, gliding the last leg and showing
 * the neighbours on arrival. They keep no state of their own; the caller passes its marker, press
 * budget and pointer flag by reference. The hub's `activeWaypoints` list joins the two ends of a
 * move: an arrival appends the neighbours to it, and the next departure takes out the pressed one
 * before the rest are hidden.
 */
#include "frame/waypoint.h"

#include <algorithm>

#include "frame/game_controller.h"
#include "frame/layer_hooks.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/tween.h"

namespace keld {

namespace {
constexpr float kDefaultGlideSpeed = 1.5f;
constexpr float kSlowLegSpeedFactor = 0.4f;
}  // namespace

void FaceRig(Transform& waypoint, const GameObject* player) {
    if (!player) return;
    const Vector3 rig = player->transform()->position();
    // The rig's height is replaced by the waypoint's own, so the waypoint turns without tilting up
    // or down.
    waypoint.LookAt(Vector3(rig.x, waypoint.position().y, rig.z));
}

void ShowConnectedWaypoints(const std::vector<Waypoint>& links, GameController* hub) {
    for (const Waypoint& link : links) {
        if (!link.waypoint) continue;
        link.waypoint->SetActive(true);
        // Nothing checks for duplicates: two links to one neighbour list it twice.
        if (hub) hub->activeWaypoints.push_back(link.waypoint);
    }
}

void TellBagPlayerMoving(PlayerBag* bag, const GameObject& waypoint, bool moving) {
    if (bag)
        bag->PlayerMoving(moving);
    else
        Warn(waypoint.name, std::string("no invScript set; the bag is not told that the player ") +
                                 (moving ? "moves" : "stopped"));
}

float GlideSpeedOrDefault(const GameObject& waypoint, float speed) {
    // A speed of 0 or less would never arrive and leave the player stuck as moving.
    if (speed > 0.0f) return speed;
    Warn(waypoint.name, "glide speed " + FloatToText(speed) + " is not positive; gliding at " +
                                 FloatToText(kDefaultGlideSpeed));
    return kDefaultGlideSpeed;
}

void TakeMarker(const Behaviour& waypoint, Ref<GameObject>& meshObj, Vector3& restScale) {
    const Transform& at = *waypoint.transform();
    meshObj = at.childCount() > 0 ? at.GetChild(0)->gameObject() : nullptr;
    if (meshObj)
        restScale = meshObj->transform()->localScale;
    else
        Warn(waypoint, "waypoint has no child 0 for its marker");
}

GameObject* WaypointMarker(const Transform& waypoint, Ref<GameObject>& meshObj) {
    // The find is written back to the caller's `meshObj`, so later calls skip the lookup.
    if (!meshObj && waypoint.childCount() > 0) meshObj = waypoint.GetChild(0)->gameObject();
    return meshObj.get();
}

GameObject* FindPlayerRig() {
    GameObject* player = GameObject::FindWithTag("Player");
    if (!player) LogError("No object tagged \"Player\" found: please give the player rig the tag \"Player\"");
    return player;
}

Animator* FindMarkerAnimator(const Behaviour& waypoint) {
    Animator* anim = waypoint.GetComponent<Animator>();
    if (!anim) anim = waypoint.GetComponentInChildren<Animator>();
    if (!anim)
        Warn(waypoint, std::string("waypoint has no Animator on itself or a child; its marker's \"") +
                           kPointerEnterParameter + "\" is not set");
    return anim;
}

void LeaveMarker(bool& pointerEnter, Animator* anim, PressBudget& budget, GameObject* meshObj,
                 const Vector3& restScale) {
    pointerEnter = false;
    if (anim && anim->isActiveAndEnabled()) anim->SetBool(kPointerEnterParameter, false);
    // A press broken off by leaving does not count towards the next one.
    budget.Refill();
    if (meshObj) meshObj->transform()->localScale = restScale;
}

bool PressCompleted(const Behaviour& waypoint, bool& pointerEnter, Animator* anim, PressBudget& budget,
                    const GameObject* player) {
    if (!pointerEnter) return false;
    if (anim) anim->SetBool(kPointerEnterParameter, true);
    if (!budget.Spent()) return false;
    // Cleared here so that the next frame returns at the first check; one press can't start a
    // second move.
    pointerEnter = false;
    budget.Refill();
    // Tested only after the reset above, so a missing rig is warned about once per press and not
    // on each frame.
    if (!player) {
        Warn(waypoint, "no \"Player\" rig to move; the press is ignored");
        return false;
    }
    return true;
}

bool LeaveForMove(PlayerBag* bag, GameObject& waypoint, GameController* hub) {
    TellBagPlayerMoving(bag, waypoint, true);
    if (!hub) return false;
    // Must come before the hiding call, which would otherwise include the waypoint being travelled
    // to. `std::erase` removes every matching entry, duplicates too.
    std::erase(hub->activeWaypoints, Ref<GameObject>(&waypoint));
    hub->DisableActiveWaypoints();
    return true;
}

// The speed is checked before it is slowed: 2.0 glides at 0.8, while 0 falls back to 1.5 and
// glides at 0.6.
void GlideLastLeg(GameObject& player, GameObject& waypoint, const Vector3& to, float speed, MethodArg arrival) {
    Tween::MoveTo(&player, {.to = to,
                            .speed = GlideSpeedOrDefault(waypoint, speed) * kSlowLegSpeedFactor,
                            .easeType = "easeOutQuad",
                            .onComplete = "EnableConnectedWaypoints",
                            .onCompleteTarget = &waypoint,
                            .onCompleteParams = std::move(arrival)});
}

void ShowMarkerAtRest(GameObject* marker) {
    if (!marker) return;
    marker->SetActive(true);
    marker->transform()->localPosition = Vector3(0.0f);
}

KELD_REGISTER(Waypoint, void).Field("waypoint", &Waypoint::waypoint);

}  // namespace keld
