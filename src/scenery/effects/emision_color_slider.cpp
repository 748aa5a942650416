#include "scenery/effects/emision_color_slider.h"

#include "platform/registry.h"
#include "platform/render.h"
#include "scenery/effects/showcase_palette.h"

namespace keld {

void EmisionColorSlider::Update() {
    if (auto c = ShowcasePaletteEntry(ColorSelection, false)) {
        Color_R = c->r;
        Color_G = c->g;
        Color_B = c->b;
    }
    if (Renderer* r = GetComponent<Renderer>())
        if (MaterialRef m = r->material()) m->SetColor("_EmissionColor", Color{Color_R, Color_G, Color_B, 1.0f});
}

KELD_REGISTER(EmisionColorSlider, Behaviour)
    .Field("Color_R", &EmisionColorSlider::Color_R)
    .Field("Color_G", &EmisionColorSlider::Color_G)
    .Field("Color_B", &EmisionColorSlider::Color_B)
    .Field("ColorSelection", &EmisionColorSlider::ColorSelection)
    .Method("AdjustColor", &EmisionColorSlider::AdjustColor);

}  // namespace keld
