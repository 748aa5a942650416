#pragma once
// One link of a waypoint to a neighbour: the neighbour's scene object; and
// the steps both kinds of waypoint take alike.
#include <vector>

#include "frame/layer_hooks.h"
#include "frame/press_budget.h"
#include "platform/registry.h"
#include "platform/scene_object.h"

namespace keld {

class Animator;
class GameController;

struct Waypoint {
    KELD_RECORD;
    Ref<GameObject> waypoint{};  // may be none: the link is skipped
};

// Turns the waypoint about its vertical axis to face the player rig, if there is one.
void FaceRig(Transform& waypoint, const GameObject* player);

// Arrival: shows every linked waypoint and, with a hub, lists it among the active ones.
void ShowConnectedWaypoints(const std::vector<Waypoint>& links, GameController* hub);

// Tells the bag that the player starts or stops moving; without a bag, warns on `waypoint`'s behalf.
void TellBagPlayerMoving(PlayerBag* bag, const GameObject& waypoint, bool moving);

// `speed` when it is positive; otherwise a warning and the default glide speed.
float GlideSpeedOrDefault(const GameObject& waypoint, float speed);

// ---- the steps both kinds of waypoint take alike ----

// The marker's animator parameter that shows the pointer on the waypoint.
inline constexpr const char* kPointerEnterParameter = "PointerEnter";

// Start: the marker, the waypoint's child 0, into `meshObj` with its scale
// at rest into `restScale`; a waypoint without one is told.
void TakeMarker(const Behaviour& waypoint, Ref<GameObject>& meshObj, Vector3& restScale);
// The marker, taken again when it was not known; null without a child 0.
GameObject* WaypointMarker(const Transform& waypoint, Ref<GameObject>& meshObj);
// Start: the player rig, the first "Player"-tagged object; without one an error.
GameObject* FindPlayerRig();
// The marker's animator, on the waypoint or else on a child; without one a warning.
Animator* FindMarkerAnimator(const Behaviour& waypoint);

// The pointer leaves: the marker no longer shows it, the budget is full
// again and the marker is back at its scale at rest.
void LeaveMarker(bool& pointerEnter, Animator* anim, PressBudget& budget, GameObject* meshObj,
                 const Vector3& restScale);

// The frame step: while pointed at, the marker shows it; once the budget is
// spent the press is over (the pointer state cleared and the budget full
// again). True when it is over and there is a rig to move; a finished press
// without a rig is warned about and dropped.
[[nodiscard]] bool PressCompleted(const Behaviour& waypoint, bool& pointerEnter, Animator* anim,
                                  PressBudget& budget, const GameObject* player);

// The move's first step: the bag hears that the player moves, and the hub
// takes this waypoint off its list and hides the others. False without a hub.
bool LeaveForMove(PlayerBag* bag, GameObject& waypoint, GameController* hub);

// A glide's eased last leg: the rig to `to` at the waypoint's glide speed
// slowed down, then "EnableConnectedWaypoints" on the waypoint with `arrival`.
void GlideLastLeg(GameObject& player, GameObject& waypoint, const Vector3& to, float speed, MethodArg arrival);

// Arrival: the marker shown again, centred on the waypoint.
void ShowMarkerAtRest(GameObject* marker);

}  // namespace keld
