/*
 * Registers the UI components and records under string names, so that their listed members can be
 * reached by name. Text and Image give Graphic as their base and list just what they add to it.
 * The toggle's setter is the one piece of behaviour here, and it is registered as a method beside
 * the toggle's fields.
 */
#include "platform/ui.h"

namespace keld {

KELD_REGISTER(Graphic, Behaviour)
    .Field("color", &Graphic::color)
    .Field("raycastTarget", &Graphic::raycastTarget)
    .Field("size", &Graphic::size);
KELD_REGISTER(TextMesh, Component)
    .Field("text", &TextMesh::text)
    .Field("color", &TextMesh::color)
    .Field("characterSize", &TextMesh::characterSize)
    .Field("fontSize", &TextMesh::fontSize);
// Sprite has no base class, so void takes the base's place; ColorBlock does the same.
KELD_REGISTER(Sprite, void).Field("name", &Sprite::name);
KELD_REGISTER(Text, Graphic).Field("text", &Text::text).Field("fontSize", &Text::fontSize);
KELD_REGISTER(Image, Graphic).Field("sprite", &Image::sprite).Field("fillAmount", &Image::fillAmount);
KELD_REGISTER(CanvasGroup, Component)
    .Field("alpha", &CanvasGroup::alpha)
    .Field("interactable", &CanvasGroup::interactable)
    .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
KELD_REGISTER(Canvas, Behaviour).Field("sortingOrder", &Canvas::sortingOrder);
KELD_REGISTER(ColorBlock, void)
    .Field("normalColor", &ColorBlock::normalColor)
    .Field("highlightedColor", &ColorBlock::highlightedColor)
    .Field("pressedColor", &ColorBlock::pressedColor)
    .Field("disabledColor", &ColorBlock::disabledColor)
    .Field("colorMultiplier", &ColorBlock::colorMultiplier)
    .Field("fadeDuration", &ColorBlock::fadeDuration);
void Toggle::SetIsOn(bool on) {
    // The state is stored before the event goes out, so a listener reading isOn sees the new
    // value, and one that calls SetIsOn again with that value returns here instead of recursing.
    if (on == isOn) return;
    isOn = on;
    onValueChanged.Invoke(MethodArg(on));
}

KELD_REGISTER(Toggle, Behaviour)
    .Field("isOn", &Toggle::isOn)
    .Field("interactable", &Toggle::interactable)
    .Field("onValueChanged", &Toggle::onValueChanged)
    .Method("SetIsOn", &Toggle::SetIsOn);

KELD_REGISTER(Button, Behaviour)
    .Field("interactable", &Button::interactable)
    .Field("onClick", &Button::onClick)
    .Field("targetGraphic", &Button::targetGraphic)
    .Field("colors", &Button::colors);

}  // namespace keld
