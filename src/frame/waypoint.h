#pragma once
// One link of a waypoint to a neighbour: the neighbour's scene object.
#include "platform/registry.h"
#include "platform/scene_object.h"

namespace keld {

struct Waypoint {
    KELD_RECORD;
    Ref<GameObject> waypoint{};  // may be none: the link is skipped
};

}  // namespace keld
