#pragma once
// What the two colour sliders' targets share: the colour they last took, the
// selection the slider sets, and the palette step. A whole selection 0 to 46
// picks a palette entry; any other value keeps the last colour.
#include "platform/scene_object.h"
#include "platform/render.h"

namespace keld {

class ColorSliderTarget : public Behaviour {
public:
    float Color_R = 1.0f;
    float Color_G = 0.0f;
    float Color_B = 0.0f;
    float ColorSelection = 0.0f;

    void AdjustColor(float newColorSelection) { ColorSelection = newColorSelection; }

protected:
    // Takes the selected palette entry (of the material palette or the
    // emission one) and returns the colour to show.
    Color TakeSelectedColor(bool materialPalette);
};

}  // namespace keld
