#pragma once
// The colour palette of the showcase's colour sliders: 47 entries indexed by
// the slider's whole value. 0 to 35 walk once round the colour wheel in
// steps of 0.2 and then darken to black, 36 to 41 are dark tints, 42 to 46
// greys up to white.
#include <optional>

#include "platform/mathf.h"

namespace keld {

inline constexpr int kShowcasePaletteSize = 47;

// The entry for `selection` when it is exactly a whole index 0 to 46.
// `materialSlider` picks the material slider's own entry 3 (1, 0.6784314, 0).
std::optional<Color> ShowcasePaletteEntry(float selection, bool materialSlider);

}  // namespace keld
