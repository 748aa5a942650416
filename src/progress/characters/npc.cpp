#include "progress/characters/npc.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(NPC, Behaviour)
    .Field("saveConversation", &NPC::saveConversation)
    .Field("conversationsFinished", &NPC::conversationsFinished);

}  // namespace keld
