#pragma once
// An empty component kept for scenes that carry it.
#include "platform/scene_object.h"

namespace keld {

class Test : public Behaviour {};

}  // namespace keld
