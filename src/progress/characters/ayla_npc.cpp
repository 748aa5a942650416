#include "progress/characters/ayla_npc.h"

#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

Routine AylaNPC::AdvanceDialog() {
    // The first matching row chooses.
    if (saveConversation.empty()) {
        const bool coins = inventoryScript && inventoryScript->HasItem("Coins", kCoinsAskedFor);
        if (!ConversationFinished(0))
            saveConversationNumber = 0;
        else if (!ConversationFinished(1) && coins)
            saveConversationNumber = 1;
        else if (!ConversationFinished(1))
            saveConversationNumber = 2;
        else
            saveConversationNumber = 3;
    }
    const int number = saveConversationNumber;
    co_yield HandleConversation(number);
    FinishIfAllowed(conversationsThatCanFinish, number);
    talking = false;
}

void AylaNPC::OnLoaded() {
    // She stays after a load, whatever was said: her quest goes on.
    SetCursorOpaque();
}

KELD_REGISTER(AylaNPC, NPC).Field("conversationsThatCanFinish", &AylaNPC::conversationsThatCanFinish);

}  // namespace keld
