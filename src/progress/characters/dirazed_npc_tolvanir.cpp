#include "progress/characters/dirazed_npc_tolvanir.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(DirazedNPCTolvanir, NPC);

}  // namespace keld
