/*
 * Refreshes the material's emission colour each frame from the emission palette, which the false
 * argument selects in TakeSelectedColor.
 */
#include "scenery/effects/emision_color_slider.h"

#include "platform/registry.h"

namespace keld {

void EmisionColorSlider::Update() {
    const Color shown = TakeSelectedColor(false);
    if (Renderer* r = GetComponent<Renderer>())
        if (MaterialRef m = r->material()) m->SetColor("_EmissionColor", shown);
}

KELD_REGISTER(EmisionColorSlider, ColorSliderTarget);

}  // namespace keld
