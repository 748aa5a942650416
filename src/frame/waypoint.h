#pragma once
// One link of a waypoint to a neighbour: the neighbour's scene object; and
// the steps both kinds of waypoint take alike.
#include <vector>

#include "frame/layer_hooks.h"
#include "platform/registry.h"
#include "platform/scene_object.h"

namespace keld {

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

}  // namespace keld
