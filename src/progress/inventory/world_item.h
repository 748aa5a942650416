#pragma once
// A pickup lying in the world that flies into the bag when taken.
// Least form for the orb fragments; the rest comes with its own step.
#include "platform/scene_object.h"

namespace keld {

class WorldItem : public Behaviour {};

}  // namespace keld
