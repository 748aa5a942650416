#pragma once
// The quest book's map.
// Least form for the quest engine's `map` reference; the rest comes with its own step.
#include <string>

#include "platform/scene_object.h"

namespace keld {

class Map : public Behaviour {
public:
    void ChangeImageActiveState(const std::string& imageName, bool state);
};

}  // namespace keld
