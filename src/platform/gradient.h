#pragma once
// A colour gradient: colour keys and alpha keys at times 0..1, blended
// linearly between them. Before the first key and after the last one the
// nearest key holds; no keys give opaque white.
//
// Content: {"colorKeys": [{"color": [1, 0, 0], "time": 0}, {"color": [0, 0, 1], "time": 1}],
//           "alphaKeys": [{"alpha": 1, "time": 0}]}
#include <vector>

#include "platform/mathf.h"
#include "platform/registry.h"

namespace keld {

struct GradientColorKey {
    KELD_RECORD;
    Color color = Color::white;
    float time = 0.0f;
};

struct GradientAlphaKey {
    KELD_RECORD;
    float alpha = 1.0f;
    float time = 0.0f;
};

struct Gradient {
    KELD_RECORD;
    std::vector<GradientColorKey> colorKeys{};
    std::vector<GradientAlphaKey> alphaKeys{};

    Color Evaluate(float time) const;
    friend bool operator==(const Gradient& a, const Gradient& b);
};

}  // namespace keld
