#include "scenery/effects/material_color_slider.h"

#include "platform/registry.h"
#include "platform/render.h"
#include "scenery/effects/showcase_palette.h"

namespace keld {

void MaterialColorSlider::Update() {
    if (auto c = ShowcasePaletteEntry(ColorSelection, true)) {
        Color_R = c->r;
        Color_G = c->g;
        Color_B = c->b;
    }
    if (Renderer* r = GetComponent<Renderer>())
        if (MaterialRef m = r->material()) m->color = Color{Color_R, Color_G, Color_B, 1.0f};
}

KELD_REGISTER(MaterialColorSlider, Behaviour)
    .Field("Color_R", &MaterialColorSlider::Color_R)
    .Field("Color_G", &MaterialColorSlider::Color_G)
    .Field("Color_B", &MaterialColorSlider::Color_B)
    .Field("ColorSelection", &MaterialColorSlider::ColorSelection)
    .Method("AdjustColor", &MaterialColorSlider::AdjustColor);

}  // namespace keld
