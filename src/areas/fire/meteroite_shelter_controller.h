#pragma once
// The snake-head shelter.
// Least form for the quest engine's old-save rules; the rest comes with its own step.
#include "platform/scene_object.h"

namespace keld {

class MeteroiteShelterController : public Behaviour {
public:
    bool open = false;
};

}  // namespace keld
