#pragma once
// The second chapter's Dirazed. After its greeting it waits for the scroll,
// then for the four spell items (in the numbers it asks for); holding them
// all it casts its spell, and its last conversation ends with the teleport
// away. Offering something it has no use for gets a polite refusal.
#include <string>
#include <vector>

#include "progress/characters/npc.h"

namespace keld {

class DirazedTeleport;

class DirazedNPCTolvanir : public NPC {
public:
    static constexpr const char* kScroll = "TolviteScroll";
    static constexpr float kSpellSeconds = 4.0f;

    Ref<DirazedTeleport> dirazedTeleport;
    Ref<GameObject> particlesSpell;
    Ref<GameObject> particlesWand;
    bool teleported = false;  // saved
    std::vector<std::string> spellItems{"RelicOfBygoneShells", "ElectromagneticShards", "LavasaurusDroppings",
                                        "LavaLamp"};
    std::vector<int> spellItemsNumbers{1, 2, 4, 1};
    std::vector<int> conversationsThatCanFinish{0, 2, 5, 6};

    void OnEnable() override;
    Routine AdvanceDialog() override;
    void OnLoaded() override;
    bool CheckCurrentlySelectedItem(const std::vector<std::string>& itemsToCheck) const;
    bool CheckHasAllSpellItems() const;
    Routine CastSpell();

private:
    // The conversation a fresh press starts.
    int Choose() const;
};

}  // namespace keld
