/*
 * Turns the slider's selection into a colour and remembers it in the three channel fields it
 * shares with its subclasses.
 */
#include "scenery/effects/color_slider_target.h"

#include "platform/registry.h"
#include "scenery/effects/showcase_palette.h"

namespace keld {

Color ColorSliderTarget::TakeSelectedColor(bool materialPalette) {
    // Without a palette entry the fields stay untouched, so the previous colour is returned, with
    // alpha 1.
    if (auto c = ShowcasePaletteEntry(ColorSelection, materialPalette)) {
        Color_R = c->r;
        Color_G = c->g;
        Color_B = c->b;
    }
    return Color{Color_R, Color_G, Color_B, 1.0f};
}

KELD_REGISTER(ColorSliderTarget, Behaviour)
    .Field("Color_R", &ColorSliderTarget::Color_R)
    .Field("Color_G", &ColorSliderTarget::Color_G)
    .Field("Color_B", &ColorSliderTarget::Color_B)
    .Field("ColorSelection", &ColorSliderTarget::ColorSelection)
    .Method("AdjustColor", &ColorSliderTarget::AdjustColor);

}  // namespace keld
