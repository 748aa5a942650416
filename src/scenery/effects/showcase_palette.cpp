/*
 * Turns a slider value into a colour by a checked lookup in a fixed table, with one entry replaced
 * for the material slider. A value that names no entry gives an empty result, so callers must test
 * for it.
 */
#include "scenery/effects/showcase_palette.h"

#include <array>
#include <cmath>

namespace keld {

namespace {

constexpr std::array<Color, kShowcasePaletteSize> kPalette{{
    {1, 0, 0},       {1, 0.2f, 0},    {1, 0.4f, 0},    {1, 0.6f, 0},    {1, 0.8f, 0},    {1, 1, 0},
    {0.8f, 1, 0},    {0.6f, 1, 0},    {0.4f, 1, 0},    {0.2f, 1, 0},    {0, 1, 0},       {0, 1, 0.2f},
    {0, 1, 0.4f},    {0, 1, 0.6f},    {0, 1, 0.8f},    {0, 1, 1},       {0, 0.8f, 1},    {0, 0.6f, 1},
    {0, 0.4f, 1},    {0, 0.2f, 1},    {0, 0, 1},       {0.2f, 0, 1},    {0.4f, 0, 1},    {0.6f, 0, 1},
    {0.8f, 0, 1},    {1, 0, 1},       {1, 0, 0.8f},    {1, 0, 0.6f},    {1, 0, 0.4f},    {1, 0, 0.2f},
    {1, 0, 0},       {0.8f, 0, 0},    {0.6f, 0, 0},    {0.4f, 0, 0},    {0.2f, 0, 0},    {0, 0, 0},
    {0.4f, 0.2f, 0.2f}, {0.2f, 0.4f, 0.2f}, {0.2f, 0.2f, 0.4f}, {0.4f, 0.2f, 0.4f}, {0.4f, 0.4f, 0.2f},
    {0.2f, 0.4f, 0.4f}, {0.2f, 0.2f, 0.2f}, {0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f}, {0.8f, 0.8f, 0.8f},
    {1, 1, 1},
}};

}  // namespace

// The negated comparison also turns away NaN, which would pass a plain `selection < 0` test.
std::optional<Color> ShowcasePaletteEntry(float selection, bool materialSlider) {
    // Exact comparisons: 3.5 or -1 is no entry.
    if (!(selection >= 0.0f) || selection > static_cast<float>(kShowcasePaletteSize - 1) ||
        std::floor(selection) != selection)
        return std::nullopt;
    // Only whole numbers from 0 to 46 get here, so the cast loses nothing and the index stays
    // inside the table.
    const int i = static_cast<int>(selection);
    // The table's own entry 3 has green 0.6.
    if (materialSlider && i == 3) return Color{1.0f, 0.6784314f, 0.0f, 1.0f};
    return kPalette[static_cast<std::size_t>(i)];
}

}  // namespace keld
