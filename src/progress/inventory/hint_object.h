#pragma once
// The hint panel beside the bag.
// Least form for the clickable objects' hint reference; the rest comes with its own step.
#include "platform/scene_object.h"

namespace keld {

class HintObject : public Behaviour {};

}  // namespace keld
