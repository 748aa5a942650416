#pragma once
// Base of the scene's characters.
// Least form for the quest engine's conversation tests; the rest comes with its own step.
#include <vector>

#include "platform/scene_object.h"

namespace keld {

class NPC : public Behaviour {
public:
    std::vector<bool> conversationsFinished;  // one flag per conversation
};

}  // namespace keld
