/*
 * Maps the offered item and the finished flags to a conversation, and keeps the lava pass on or
 * off the list of items that can be offered. Choose() already changes the bag and that list, so
 * AdvanceDialog() calls it for a fresh talk and not for a resumed one. After conversation 3 has
 * run through, LearnedLavaPass() records the result for the quests; OnDisable() undoes the early
 * changes if that talk was left midway.
 */
#include "progress/characters/engilava_npc.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {

namespace {
constexpr const char* kShells[] = {"MagmaShell", "DropperedShell", "MagnoShell"};  // conversations 4, 5, 6
}  // namespace

bool EngilavaNPC::PassOffered() const {
    return selectedItem == kLavaPass &&
           std::find(conversationItems.begin(), conversationItems.end(), kLavaPass) != conversationItems.end();
}

int EngilavaNPC::Choose() {
    // The greeting comes first, and a shell offered before it stays in the bag. An offered pass
    // that is still listed skips ahead to conversation 3.
    if (!ConversationFinished(0) && !PassOffered()) return 0;
    if (selectedItem == kLavaPass && !ConversationFinished(3)) {
        conversationItems.erase(std::remove(conversationItems.begin(), conversationItems.end(), kLavaPass),
                                conversationItems.end());
        lavaPassTalkedAbout = true;
        return 3;
    }
    for (int i = 0; i < 3; ++i) {
        if (selectedItem != kShells[i]) continue;
        // The shell's place in kShells gives the number: "DropperedShell" is at index 1, so one is
        // removed and conversation 5 starts.
        if (inventoryScript) inventoryScript->RemoveItem(kShells[i], 1);
        return 4 + i;
    }
    if (!selectedItem.empty()) return 1;
    const bool shells = ConversationFinished(4) && ConversationFinished(5) && ConversationFinished(6);
    if (shells && !ConversationFinished(7)) return 7;
    if (shells) return 8;
    return 2;
}

void EngilavaNPC::LearnedLavaPass() {
    // Also when the talk was resumed: the disable step put the pass back.
    conversationItems.erase(std::remove(conversationItems.begin(), conversationItems.end(), kLavaPass),
                            conversationItems.end());
    lavaPassTalkedAbout = true;
    if (QuestManager* quests = QuestManager::instance.get())
        quests->CallTrigger("LavapassLearned");
    else
        Warn(*this, "no QuestManager; \"LavapassLearned\" is not recorded");
}

Routine EngilavaNPC::AdvanceDialog() {
    const bool resumed = !saveConversation.empty();
    // Calling Choose() again on a resume could take a second shell for the same talk.
    const int number = resumed ? saveConversationNumber : Choose();
    saveConversationNumber = number;
    co_yield HandleConversation(number);
    talking = false;
    selectedItem.clear();
    if (!FinishIfAllowed(conversationsThatCanFinish, number)) co_return;
    // A lava-pass talk resumed after a reload ends as a fresh one does.
    if (number == 3) LearnedLavaPass();
}

void EngilavaNPC::OnDisable() {
    // Left in the middle of the lava-pass talk, the pass can be offered again.
    if (static_cast<int>(saveConversation.size()) == kLavaPassExchanges) {
        // Looked up first, so that leaving the talk repeatedly does not list the pass twice.
        if (std::find(conversationItems.begin(), conversationItems.end(), kLavaPass) == conversationItems.end())
            conversationItems.emplace_back(kLavaPass);
        lavaPassTalkedAbout = false;
    }
    advanceDialog = true;
    // Comes last because the base step saves the scene, which must already hold the restored list
    // and flag.
    NPC::OnDisable();
}

void EngilavaNPC::OnLoaded() {
    if (lavaPassTalkedAbout)
        conversationItems.erase(std::remove(conversationItems.begin(), conversationItems.end(), kLavaPass),
                                conversationItems.end());
}

KELD_REGISTER(EngilavaNPC, NPC)
    .Field("lavaPassTalkedAbout", &EngilavaNPC::lavaPassTalkedAbout)
    .Field("conversationsThatCanFinish", &EngilavaNPC::conversationsThatCanFinish);

}  // namespace keld
