#pragma once
// The quest book's map.
// Least form for the quest engine's `map` reference and the save manager; the rest comes with its own step.
#include <string>
#include <vector>

#include "platform/scene_object.h"

namespace keld {

class Map : public Behaviour {
public:
    std::vector<bool> stateOfChangingImages;  // one on/off state per state icon; saved

    void ChangeImageActiveState(const std::string& imageName, bool state);
};

}  // namespace keld
