/*
 * Picks which conversation Dirazed holds from what is finished and what the player carries, and
 * sends him away once conversation 1 is finished. The dialog routine stores its choice in
 * saveConversationNumber, so that a conversation under way resumes with the same number. Leaving
 * is tested at the start, after a load and after a dialog, through one shared check.
 */
#include "progress/characters/dirazed_npc_quarnel.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "progress/characters/dirazed_teleport.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {

namespace {
constexpr const char* kFragments[] = {"LeftOrbFragment", "CenterOrbFragment", "RightOrbFragment",
                                      "LeftCenterDefectiveOrb", "RightCenterDefectiveOrb"};
}  // namespace

// One fragment of the five is enough; without an inventory the answer is no.
bool DirazedNPCQuarnel::CheckForOrbFragments() const {
    if (!inventoryScript) return false;
    for (const char* fragment : kFragments)
        if (inventoryScript->HasItem(fragment)) return true;
    return false;
}

void DirazedNPCQuarnel::Start() {
    NPC::Start();
    LeaveIfDue();
}

void DirazedNPCQuarnel::OnEnable() {
    NPC::OnEnable();
    StayOrLeave(teleported);
}

void DirazedNPCQuarnel::OnLoaded() {
    StayOrLeave(teleported);
    LeaveIfDue();
}

void DirazedNPCQuarnel::LeaveIfDue() {
    // An inactive Dirazed does not leave; the check has to be made again once he is active.
    if (teleported || !ConversationFinished(1) || !gameObject()->activeInHierarchy()) return;
    if (dirazedTeleport)
        dirazedTeleport->Teleport();
    else
        WarnOnce(*this, "teleport", "no dirazedTeleport; Dirazed cannot leave");
}

Routine DirazedNPCQuarnel::AdvanceDialog() {
    // A conversation under way goes on; it ends as the list lets it.
    if (!saveConversation.empty()) {
        const int number = saveConversationNumber;
        co_yield HandleConversation(number);
        FinishIfAllowed(conversationsThatCanFinish, number);
        talking = false;
        LeaveIfDue();
        co_return;
    }

    // Otherwise the first matching row chooses.
    const bool orb = inventoryScript && inventoryScript->HasItem(kOrb);
    // Order matters: the orb outranks fragments, and fragments outrank the plain reminder, 3. With
    // 0 and 1 finished and no fragments held, the number stays -1 and the dialog ends without a
    // word.
    int number = -1;
    if (!ConversationFinished(0))
        number = 0;
    else if (orb && !ConversationFinished(1))
        number = 1;
    else if (CheckForOrbFragments())
        number = 2;
    else if (!ConversationFinished(1))
        number = 3;
    if (number < 0) {
        talking = false;
        co_return;
    }
    saveConversationNumber = number;
    co_yield HandleConversation(number);
    talking = false;
    // A conversation that is not completed finishes nothing and sends no trigger.
    if (!ConversationCompleted()) co_return;
    // Conversations 2 and 3 are not finished here, so they can be chosen again.
    if (number == 0 || number == 1) FinishConversation(number);
    // This has to follow FinishConversation, because LeaveIfDue does nothing until conversation 1
    // counts as finished.
    if (number == 1) LeaveIfDue();
    if (number == 2) {
        if (QuestManager* quests = QuestManager::instance.get())
            quests->CallTrigger("HasFragments");
        else
            Warn(*this, "no QuestManager; \"HasFragments\" is not recorded");
    }
}

KELD_REGISTER(DirazedNPCQuarnel, NPC)
    .Field("dirazedTeleport", &DirazedNPCQuarnel::dirazedTeleport)
    .Field("teleported", &DirazedNPCQuarnel::teleported)
    .Field("conversationsThatCanFinish", &DirazedNPCQuarnel::conversationsThatCanFinish);

}  // namespace keld
