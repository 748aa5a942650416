#pragma once
// Cross-fades a world-space button's image to the tint of its state as the
// pointer enters, leaves, presses and releases it.
#include <string>

#include "platform/scene_object.h"
#include "platform/ui.h"

namespace keld {

class ButtonTransitionHelper : public Behaviour {
public:
    Ref<Button> button;

    void OnPointerEnter();
    void OnPointerExit();
    void OnPointerUp();
    void OnPointerDown();
    void DebugLog(const std::string& message);

private:
    void FadeTo(Color ColorBlock::*state);
};

}  // namespace keld
