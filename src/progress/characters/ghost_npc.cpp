#include "progress/characters/ghost_npc.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(GhostNPC, NPC).Field("disappeared", &GhostNPC::disappeared);

}  // namespace keld
