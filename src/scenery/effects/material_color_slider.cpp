/*
 * Every frame the colour from TakeSelectedColor is written to the material of the object's own
 * renderer, if present.
 */
#include "scenery/effects/material_color_slider.h"

#include "platform/registry.h"

namespace keld {

void MaterialColorSlider::Update() {
    const Color shown = TakeSelectedColor(true);
    if (Renderer* r = GetComponent<Renderer>())
        if (MaterialRef m = r->material()) m->color = shown;
}

KELD_REGISTER(MaterialColorSlider, ColorSliderTarget);

}  // namespace keld
