/*
 * Leads the player through a riddle whose answer comes from a number pad. Conversations 1 and 4
 * end in AskForNumber(), which shows the pad and sets waitingForNumber; EnterPressed() then stores
 * the number and presses the ghost itself, so AdvanceDialog() can judge the answer. A right one
 * leads to conversation 3 and Disappear(). ApplyState() brings back the results of saved flags on
 * enabling and after a load.
 */
#include "progress/characters/ghost_npc.h"

#include "frame/num_pad_controller.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "progress/quests/map.h"
#include "progress/quests/quest_manager.h"

namespace keld {

void GhostNPC::Trigger(const char* name) {
    if (QuestManager* quests = QuestManager::instance.get())
        quests->CallTrigger(name);
    else
        Warn(*this, std::string("no QuestManager; \"") + name + "\" is not recorded");
}

void GhostNPC::ApplyState() {
    // Filling in the right number makes the next choice after conversation 1 the farewell,
    // conversation 3.
    if (answeredCorrectNumber) numberEntered = correctNumber;
    if (!disappeared) return;
    // The trigger and the icon come 3 s after `disappeared` is set; a save
    // in between would lose them, so a vanished ghost records them again
    // (the trigger counts once).
    Trigger(kDisappeared);
    if (QuestManager* quests = QuestManager::instance.get(); quests && quests->map)
        quests->map->ChangeImageActiveState(kMapIcon, false);
    StayOrLeave(true);
}

void GhostNPC::OnEnable() {
    NPC::OnEnable();
    // The flag keeps one subscription however often this runs; a doubled handler would take the
    // same entry twice.
    if (!padSubscribed_) {
        NumPadController::OnEnterPressed.Add(this, &GhostNPC::EnterPressed);
        padSubscribed_ = true;
    }
    ApplyState();
}

void GhostNPC::OnDisable() {
    NPC::OnDisable();
    if (padSubscribed_) NumPadController::OnEnterPressed.Remove(this, &GhostNPC::EnterPressed);
    padSubscribed_ = false;
}

void GhostNPC::OnDestroy() {
    NPC::OnDestroy();
    // If OnDisable() has already removed the handler, the flag is clear and nothing is removed a
    // second time.
    if (padSubscribed_) NumPadController::OnEnterPressed.Remove(this, &GhostNPC::EnterPressed);
    padSubscribed_ = false;
}

void GhostNPC::OnLoaded() { ApplyState(); }

void GhostNPC::AskForNumber() {
    if (numPad)
        numPad->SetActive(true);
    else
        Warn(*this, "no numPad; the riddle cannot be answered");
    waitingForNumber = true;
}

Routine GhostNPC::AdvanceDialog() {
    // A resumed talk gets no follow-up here; the next press chooses anew. After a resumed riddle
    // that is conversation 4, which brings up the pad, or 3 if the stored number is already right.
    if (!saveConversation.empty()) {
        const int number = saveConversationNumber;
        co_yield HandleConversation(number);
        talking = false;
        FinishIfAllowed(conversationsThatCanFinish, number);
        co_return;
    }
    int number = 2;
    if (waitingForNumber) {
        // OnPointerDown() has just set this flag. Clearing it lets a later press start a new talk
        // instead of counting as a click in this one.
        talking = false;
        co_return;
    }
    // With both 0 and 1 finished and 1357 as the answer, an entry of 1357 gives conversation 3 and
    // 1234 gives 4. Before the riddle, a press without the shell keeps the default, 2.
    if (!ConversationFinished(0))
        number = 0;
    else if (ConversationFinished(1) && numberEntered == correctNumber)
        number = 3;
    else if (ConversationFinished(1))
        number = 4;
    else if (selectedItem == kShell) {
        Trigger("ShowedSingingShell");
        number = 1;
    }
    saveConversationNumber = number;
    co_yield HandleConversation(number);
    talking = false;
    if (!ConversationCompleted()) co_return;
    // Conversations 2, 3 and 4 are not marked here, so the riddle can be asked again after each
    // wrong number.
    if (number == 0 || number == 1) FinishConversation(number);
    if (number == 1 || number == 4) AskForNumber();
    if (number == 3) StartCoroutine(Disappear());
}

void GhostNPC::EnterPressed(int number) {
    // Only the answer the ghost waits for; other pads raise the same event.
    if (!waitingForNumber) return;
    numberEntered = number;
    // Cleared before the press below, since AdvanceDialog() returns at once while it is set. If
    // the player is out of reach, that press does nothing, but the stored number still counts at
    // the next one.
    waitingForNumber = false;
    OnPointerDown();
}

Routine GhostNPC::Disappear() {
    if (col) col->SetEnabled(false);
    disappeared = true;
    // The ghost fades out over 2 s; it leaves 3 s after it began.
    std::vector<MaterialRef> materials;
    for (Renderer* renderer : GetComponentsInChildren<Renderer>(true))
        if (MaterialRef m = renderer->material()) materials.push_back(m);
    float elapsed = 0.0f;
    while (elapsed < kVanishSeconds) {
        co_yield NextFrame();
        elapsed += Time::deltaTime();
        // Falls in a straight line: 0.5 after 1 s and 0 after 2 s, then it stays at 0 until the
        // loop ends at 3 s.
        const float alpha = elapsed >= kFadeSeconds ? 0.0f : 1.0f - elapsed / kFadeSeconds;
        for (const MaterialRef& m : materials) m->color.a = alpha;
    }
    Trigger(kDisappeared);
    if (QuestManager* quests = QuestManager::instance.get(); quests && quests->map)
        quests->map->ChangeImageActiveState(kMapIcon, false);
    StayOrLeave(true);
}

void GhostLODController::OnEnable() {
    // Read whenever the copy is enabled, so a copy switched on after the ghost has gone hides
    // itself again, through its parent if it has one.
    if (!ghost || !ghost->disappeared) return;
    if (Transform* parent = transform()->parent())
        parent->gameObject()->SetActive(false);
    else
        gameObject()->SetActive(false);
}

KELD_REGISTER(GhostNPC, NPC)
    .Field("numPad", &GhostNPC::numPad)
    .Field("correctNumber", &GhostNPC::correctNumber)
    .Field("numberEntered", &GhostNPC::numberEntered)
    .Field("disappeared", &GhostNPC::disappeared)
    .Field("waitingForNumber", &GhostNPC::waitingForNumber)
    .Field("answeredCorrectNumber", &GhostNPC::answeredCorrectNumber)
    .Field("col", &GhostNPC::col)
    .Field("conversationsThatCanFinish", &GhostNPC::conversationsThatCanFinish)
    .Method("EnterPressed", &GhostNPC::EnterPressed)
    .Method("Disappear", &GhostNPC::Disappear);

KELD_REGISTER(GhostLODController, Behaviour).Field("ghost", &GhostLODController::ghost);

}  // namespace keld
