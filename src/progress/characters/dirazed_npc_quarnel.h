#pragma once
// The first chapter's Dirazed. It greets the player; once they bring the
// "OrbOfDuvevuz" it talks once more and teleports away, which opens the
// chapter's exit portal; meanwhile orb fragments earn a hint. Once its orb
// conversation is finished it always leaves: a conversation resumed after a
// reload, or a save made while the teleport was under way, starts the
// teleport again.
#include <vector>

#include "progress/characters/npc.h"

namespace keld {

class DirazedTeleport;

class DirazedNPCQuarnel : public NPC {
public:
    static constexpr const char* kOrb = "OrbOfDuvevuz";

    Ref<DirazedTeleport> dirazedTeleport;
    bool teleported = false;  // saved; read by the exit portal
    std::vector<int> conversationsThatCanFinish{0, 1};

    void Start() override;
    void OnEnable() override;
    Routine AdvanceDialog() override;
    void OnLoaded() override;
    bool CheckForOrbFragments() const;

private:
    // The orb conversation is finished but the character is still here.
    void LeaveIfDue();
};

}  // namespace keld
