#pragma once
// A colour slider's target: a whole selection 0 to 46 picks a palette entry
// for the emission colour ("_EmissionColor") of its renderer's own material; any other value keeps the last colour.
#include "platform/scene_object.h"

namespace keld {

class EmisionColorSlider : public Behaviour {
public:
    float Color_R = 1.0f;
    float Color_G = 0.0f;
    float Color_B = 0.0f;
    float ColorSelection = 0.0f;

    void AdjustColor(float newColorSelection) { ColorSelection = newColorSelection; }
    void Update() override;
};

}  // namespace keld
