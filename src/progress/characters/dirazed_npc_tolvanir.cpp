#include "progress/characters/dirazed_npc_tolvanir.h"

#include "platform/registry.h"

namespace keld {

Routine DirazedNPCTolvanir::AdvanceDialog() {
    if (!saveConversation.empty()) co_yield HandleConversation(saveConversationNumber);
    talking = false;
}

KELD_REGISTER(DirazedNPCTolvanir, NPC);

}  // namespace keld
