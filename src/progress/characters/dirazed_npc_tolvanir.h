#pragma once
// The second chapter's Dirazed.
// Least form for the quest engine's old-save rules; the rest comes with its own step.
#include "progress/characters/npc.h"

namespace keld {

class DirazedNPCTolvanir : public NPC {};

}  // namespace keld
