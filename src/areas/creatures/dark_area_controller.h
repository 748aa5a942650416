#pragma once
// The dark area's trigger volume.
// Least form for the quest engine's old-save rules; the rest comes with its own step.
#include "platform/scene_object.h"

namespace keld {

class DarkAreaController : public Behaviour {
public:
    bool torchUsed = false;
    bool firstEntered = true;
};

}  // namespace keld
