#include "progress/characters/ghost_npc.h"

#include "platform/registry.h"

namespace keld {

Routine GhostNPC::AdvanceDialog() {
    if (!saveConversation.empty()) co_yield HandleConversation(saveConversationNumber);
    talking = false;
}

KELD_REGISTER(GhostNPC, NPC).Field("disappeared", &GhostNPC::disappeared);

}  // namespace keld
