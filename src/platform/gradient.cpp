/*
 * Evaluates a gradient by running its colour keys and its alpha keys separately through one
 * blending routine, then joining the two results. It also compares gradients and registers their
 * fields by name. Keys may be stored in any order, since the blend sorts a copy and leaves the
 * gradient itself untouched.
 */
#include "platform/gradient.h"

#include <algorithm>

namespace keld {

namespace {

// The keys sorted by time, blended at t: the nearest key outside them.
template <class Key, class Value, class Get>
Value Blend(std::vector<Key> keys, float t, Value none, Get get) {
    if (keys.empty()) return none;
    // Stability matters for keys that share a time, which form a hard step: with keys at 0, 0.5,
    // 0.5 and 1, t = 0.5 yields the first of the pair, while t = 0.6 blends from the second with f
    // = 0.2.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    if (t <= keys.front().time) return get(keys.front());
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (t > keys[i].time) continue;
        const float span = keys[i].time - keys[i - 1].time;
        // Here t is above the previous key and not above this one: between keys at 0.2 and 0.6, t
        // = 0.3 gives f = 0.25.
        const float f = span > 0.0f ? (t - keys[i - 1].time) / span : 1.0f;
        const Value a = get(keys[i - 1]), b = get(keys[i]);
        return a + (b - a) * f;
    }
    return get(keys.back());
}

}  // namespace

Color Gradient::Evaluate(float time) const {
    // The alpha inside a colour key is ignored; only the alpha keys decide opacity.
    const glm::vec3 rgb = Blend(colorKeys, time, glm::vec3(1.0f),
                                [](const GradientColorKey& k) { return glm::vec3(k.color.r, k.color.g, k.color.b); });
    const float a = Blend(alphaKeys, time, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.x, rgb.y, rgb.z, a};
}

// Compares the lists as stored, so the same keys in another order count as different.
bool operator==(const Gradient& a, const Gradient& b) {
    auto sameColors = std::equal(a.colorKeys.begin(), a.colorKeys.end(), b.colorKeys.begin(), b.colorKeys.end(),
                                 [](const GradientColorKey& x, const GradientColorKey& y) {
                                     return x.color == y.color && x.time == y.time;
                                 });
    auto sameAlphas = std::equal(a.alphaKeys.begin(), a.alphaKeys.end(), b.alphaKeys.begin(), b.alphaKeys.end(),
                                 [](const GradientAlphaKey& x, const GradientAlphaKey& y) {
                                     return x.alpha == y.alpha && x.time == y.time;
                                 });
    return sameColors && sameAlphas;
}

KELD_REGISTER(GradientColorKey, void).Field("color", &GradientColorKey::color).Field("time", &GradientColorKey::time);
KELD_REGISTER(GradientAlphaKey, void).Field("alpha", &GradientAlphaKey::alpha).Field("time", &GradientAlphaKey::time);
KELD_REGISTER(Gradient, void).Field("colorKeys", &Gradient::colorKeys).Field("alphaKeys", &Gradient::alphaKeys);

}  // namespace keld
