#pragma once
// Base of the scene's characters.
// Least form for the quest engine's conversation tests and the save manager; the rest comes with its own step.
#include <vector>

#include "platform/scene_object.h"
#include "progress/characters/save_conversation.h"

namespace keld {

class NPC : public Behaviour {
public:
    std::vector<SaveConversation> saveConversation;  // resume flags of the conversation under way; saved
    std::vector<bool> conversationsFinished;         // one flag per conversation
};

}  // namespace keld
