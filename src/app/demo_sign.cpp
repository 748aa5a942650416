/*
 * Carries a sign's question to a quest trigger in two stages: Interact opens the prompt, or the
 * pad if there is no prompt, and returns, and the reply arrives later through Answered or
 * NumberEntered, with `listening_` keeping the pad subscription single until a number, disabling
 * or destruction ends it.
 */
#include "app/demo_sign.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "progress/quests/quest_manager.h"

namespace keld {

void DemoSign::Interact() {
    if (choices) {
        if (choices->IsAsking(this)) return;
        // The answer may come after this sign is gone; the Ref then tests false, where a bare
        // `this` would dangle.
        const Ref<DemoSign> self(this);
        choices->Ask(this, [self](bool isYes) {
            if (self) self->Answered(isYes);
        });
        return;
    }
    if (numPad) {
        if (numPad->gameObject()->activeSelf()) return;
        // If the pad was closed without a number, the sign is still subscribed and must not
        // subscribe again.
        if (!listening_) NumPadController::OnEnterPressed.Add(this, &DemoSign::NumberEntered);
        listening_ = true;
        numPad->gameObject()->SetActive(true);
        return;
    }
    Warn(gameObject()->name, "a sign with neither a prompt nor a pad");
}

void DemoSign::Answered(bool isYes) { Record(isYes ? yesTrigger : noTrigger); }

void DemoSign::NumberEntered(int /*number*/) {
    StopListening();
    Record(numberTrigger);
}

void DemoSign::StopListening() {
    if (listening_) NumPadController::OnEnterPressed.Remove(this, &DemoSign::NumberEntered);
    listening_ = false;
}

void DemoSign::OnDisable() {
    StopListening();
    if (choices) choices->Withdraw(this);
}

void DemoSign::OnDestroy() { StopListening(); }

void DemoSign::Record(const std::string& trigger) {
    if (trigger.empty()) return;
    if (QuestManager* quests = QuestManager::instance.get()) quests->CallTrigger(trigger);
}

KELD_REGISTER(DemoSign, InteractableObject)
    .Field("choices", &DemoSign::choices)
    .Field("yesTrigger", &DemoSign::yesTrigger)
    .Field("noTrigger", &DemoSign::noTrigger)
    .Field("numPad", &DemoSign::numPad)
    .Field("numberTrigger", &DemoSign::numberTrigger);

}  // namespace keld
