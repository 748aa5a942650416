#pragma once
// A colour slider's target: a whole selection 0 to 46 picks a palette entry
// for the emission colour ("_EmissionColor") of its renderer's own material; any other value keeps the last colour.
#include "scenery/effects/color_slider_target.h"

namespace keld {

class EmisionColorSlider : public ColorSliderTarget {
public:
    void Update() override;
};

}  // namespace keld
