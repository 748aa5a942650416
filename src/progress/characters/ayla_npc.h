#pragma once
// Ayla, who asks the player for 200 coins. Her first conversation greets
// the player; the second, which takes the coins, runs once they hold at
// least 200; until then a reminder, and afterwards a thank-you.
#include <vector>

#include "progress/characters/npc.h"

namespace keld {

class AylaNPC : public NPC {
public:
    static constexpr int kCoinsAskedFor = 200;
    std::vector<int> conversationsThatCanFinish{0, 1};

    Routine AdvanceDialog() override;
    void OnLoaded() override;
};

}  // namespace keld
