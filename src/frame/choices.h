#pragma once
// The yes/no prompt: a panel in the world with two answer buttons. The
// waypoints hide while it is open.
//
// An asker opens it with Ask, naming itself and what to do with the answer:
// the answer then goes to that asker alone, so askers elsewhere in the scene
// never act on a question they did not ask. A prompt opened by activating its
// object, without Ask, answers through the static OnChoiseSelected as
// before: every listener hears it, and with no listener the prompt stays open.
#include <functional>

#include "frame/interactable_object.h"
#include "platform/events.h"
#include "platform/scene_object.h"

namespace keld {

class Choices : public Behaviour {
public:
    using OnChoiseSelectedAction = void(bool isYes);
    static StaticEvent<bool> OnChoiseSelected;

    Ref<GameObject> Waypoints;  // the waypoint markers' holder

    // What the runner reads: how many answers this prompt gave, and the last.
    int answersGiven = 0;
    bool lastAnswer = false;

    void OnEnable() override;
    void OnDisable() override;

    // Opens the prompt for `asker`; `onAnswer` gets the answer while the
    // asker lives. A question still open for another asker is replaced
    // (logged): its asker gets no answer.
    void Ask(Object* asker, std::function<void(bool isYes)> onAnswer);
    // The question open now is `asker`'s.
    bool IsAsking(const Object* asker) const;
    // Takes back `asker`'s question, if it is the one open, and closes the prompt.
    void Withdraw(const Object* asker);

    void ChoiceSelected(bool isYes);

private:
    void SetWaypointsShown(bool shown);

    bool asked_ = false;
    Ref<Object> asker_;
    std::function<void(bool)> onAnswer_;
};

// One answer button of a prompt.
class Choice : public InteractableObject {
public:
    Ref<Choices> choice;
    bool isYes = false;

    void Interact() override;
};

}  // namespace keld
