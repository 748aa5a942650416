/*
 * Turns pointer events into colour fades: the handlers each name a member of the button's
 * ColorBlock, and FadeTo reads that tint and fades the target graphic to it. A release returns to
 * the normal tint even with the pointer still over the button.
 */
#include "frame/button_transition_helper.h"

#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

void ButtonTransitionHelper::FadeTo(Color ColorBlock::*state) {
    if (!button) {
        Warn("ButtonTransitionHelper", *this, "no button set");
        return;
    }
    if (!button->targetGraphic) {
        Warn("ButtonTransitionHelper", *this, "the button has no image");
        return;
    }
    // The tint arrives as a pointer to member, so the button is read only after the null tests.
    button->targetGraphic->CrossFadeColor(button->colors.*state, button->colors.fadeDuration, true, true);
}

void ButtonTransitionHelper::OnPointerEnter() { FadeTo(&ColorBlock::highlightedColor); }
void ButtonTransitionHelper::OnPointerExit() { FadeTo(&ColorBlock::normalColor); }
void ButtonTransitionHelper::OnPointerUp() { FadeTo(&ColorBlock::normalColor); }
void ButtonTransitionHelper::OnPointerDown() { FadeTo(&ColorBlock::pressedColor); }
void ButtonTransitionHelper::DebugLog(const std::string& message) { Log(message); }

KELD_REGISTER(ButtonTransitionHelper, Clickable)
    .Field("button", &ButtonTransitionHelper::button)
    .Method("DebugLog", &ButtonTransitionHelper::DebugLog);

}  // namespace keld
