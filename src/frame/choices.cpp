/*
 * Runs a yes/no prompt whose open state is its object's active state: enabling it hides the
 * waypoints and disabling it brings them back. Ask stores one pending question, ChoiceSelected or
 * Withdraw clears it, and a Choice button passes its own isYes into ChoiceSelected. The answer
 * goes to the stored callback while the asker lives, and otherwise to the static event.
 */
#include "frame/choices.h"

#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

StaticEvent<bool> Choices::OnChoiseSelected;

void Choices::OnEnable() { SetWaypointsShown(false); }

void Choices::OnDisable() { SetWaypointsShown(true); }

void Choices::SetWaypointsShown(bool shown) {
    if (Waypoints) Waypoints->SetActive(shown);
}

void Choices::Ask(Object* asker, std::function<void(bool isYes)> onAnswer) {
    // The same asker may ask again without a warning; its newer callback replaces the older one.
    if (asked_ && asker_ && asker_.get() != asker)
        Warn(gameObject()->name, "a new question replaces one still open; its asker gets no answer");
    asked_ = true;
    asker_ = Ref<Object>(asker);
    onAnswer_ = std::move(onAnswer);
    gameObject()->SetActive(true);
}

bool Choices::IsAsking(const Object* asker) const { return asked_ && asker_ && asker_.get() == asker; }

void Choices::Withdraw(const Object* asker) {
    if (!IsAsking(asker)) return;
    asked_ = false;
    asker_ = Ref<Object>();
    onAnswer_ = nullptr;
    gameObject()->SetActive(false);
}

void Choices::ChoiceSelected(bool isYes) {
    // A question asked through Ask: its asker alone hears the answer.
    if (asked_ && asker_) {
        // The callback is moved out and the question cleared before the call, so a callback that
        // asks again keeps its new question and its open panel.
        std::function<void(bool)> answer = std::move(onAnswer_);
        asked_ = false;
        asker_ = Ref<Object>();
        onAnswer_ = nullptr;
        ++answersGiven;
        lastAnswer = isYes;
        gameObject()->SetActive(false);
        if (answer) answer(isYes);
        return;
    }
    // An asker that is gone leaves a plain prompt behind.
    asked_ = false;
    onAnswer_ = nullptr;

    // Opened by activation: the static event, when anyone listens; else the
    // prompt stays open.
    if (!OnChoiseSelected.HasListeners()) return;
    // Counted only past the listener check, so a press nobody hears leaves both fields unchanged.
    ++answersGiven;
    lastAnswer = isYes;
    OnChoiseSelected.Invoke(isYes);
    gameObject()->SetActive(false);
}

void Choice::Interact() {
    if (choice)
        choice->ChoiceSelected(isYes);
    else
        Warn(gameObject()->name, "no prompt set; the answer goes nowhere");
    if (hintScript) hintScript->HideMessage();
}

KELD_REGISTER(Choices, Behaviour)
    .Field("Waypoints", &Choices::Waypoints)
    .Method("ChoiceSelected", &Choices::ChoiceSelected);

KELD_REGISTER(Choice, InteractableObject).Field("choice", &Choice::choice).Field("isYes", &Choice::isYes);

}  // namespace keld
