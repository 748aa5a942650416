#pragma once
// Cross-fades a world-space button's image to the tint of its state as the
// pointer enters, leaves, presses and releases it.
#include <string>

#include "frame/clickable.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace keld {

class ButtonTransitionHelper : public Clickable {
public:
    Ref<Button> button;

    void OnPointerEnter() override;
    void OnPointerExit() override;
    void OnPointerUp() override;
    void OnPointerDown() override;
    void DebugLog(const std::string& message);

private:
    void FadeTo(Color ColorBlock::*state);
};

}  // namespace keld
