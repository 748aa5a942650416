#pragma once
// Engilava, of the lava area. It teaches the lava pass when the inactive
// pass is offered, takes the three shells one by one (each leaves the bag
// the moment it is offered) and thanks the player once it has all three.
#include <vector>

#include "progress/characters/npc.h"

namespace keld {

class EngilavaNPC : public NPC {
public:
    static constexpr const char* kLavaPass = "LavaPassInactive";
    static constexpr int kLavaPassExchanges = 10;

    bool lavaPassTalkedAbout = false;  // saved
    std::vector<int> conversationsThatCanFinish{0, 3, 4, 5, 6, 7};

    void OnDisable() override;
    Routine AdvanceDialog() override;
    void OnLoaded() override;

private:
    // The conversation a fresh press starts, with what it does at once.
    int Choose();
    bool PassOffered() const;
    void LearnedLavaPass();
};

}  // namespace keld
