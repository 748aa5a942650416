#pragma once
// A signpost of the demo world. Clicked, it puts its question on the yes/no
// prompt (asking for itself, so no other asker takes the answer) and records
// the answer as the quest trigger `yesTrigger` or `noTrigger`; a sign with a
// number pad instead opens the pad and records `numberTrigger` when a number
// is entered. Empty trigger names record nothing.
#include <string>

#include "frame/choices.h"
#include "frame/interactable_object.h"
#include "frame/num_pad_controller.h"

namespace keld {

class DemoSign : public InteractableObject {
public:
    Ref<Choices> choices;
    std::string yesTrigger;
    std::string noTrigger;
    Ref<NumPadController> numPad;
    std::string numberTrigger;

    void Interact() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Answered(bool isYes);
    void NumberEntered(int number);
    void StopListening();
    static void Record(const std::string& trigger);

    bool listening_ = false;
};

}  // namespace keld
