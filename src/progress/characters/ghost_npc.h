#pragma once
// The ghost character.
// Least form for the quest engine's old-save rules; the rest comes with its own step.
#include "progress/characters/npc.h"

namespace keld {

class GhostNPC : public NPC {
public:
    bool disappeared = false;
};

}  // namespace keld
