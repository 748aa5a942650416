#pragma once
// The ghost character.
// Least form for the quest engine's old-save rules: it resumes a
// conversation under way and starts none of its own; the rest comes with its own step.
#include "progress/characters/npc.h"

namespace keld {

class GhostNPC : public NPC {
public:
    bool disappeared = false;

    Routine AdvanceDialog() override;
    void OnLoaded() override {}
};

}  // namespace keld
