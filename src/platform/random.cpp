/*
 * Turns a seed into floats, ints and points through xorshift128+. The public draws all go through
 * Unit(), which takes queued script values before generated ones, so a script steers ranges and
 * points too. Equal seeds give equal sequences as long as the calls come in the same order.
 */
#include "platform/random.h"

#include <cmath>

#include "platform/engine.h"

namespace keld {

void Random::InitState(std::uint64_t seed) {
    // splitmix64 to spread the seed over the xorshift128+ state
    auto mix = [&seed] {
        // Each call advances the captured seed, and the mixing is one-to-one, so the two state
        // words differ and cannot both be zero, a state that xorshift could not leave.
        std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    state_[0] = mix();
    state_[1] = mix();
    script_.clear();
}

std::uint64_t Random::next() {
    std::uint64_t s1 = state_[0];
    const std::uint64_t s0 = state_[1];
    state_[0] = s0;
    s1 ^= s1 << 23;
    state_[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return state_[1] + s0;
}

float Random::Unit() {
    if (!script_.empty()) {
        float u = script_.front();
        script_.pop_front();
        // A scripted 1.0 becomes the largest float below 1, so Range(0, 10) then gives 9, not 10.
        return u < 0.0f ? 0.0f : (u >= 1.0f ? std::nextafter(1.0f, 0.0f) : u);
    }
    // The top 24 bits fit a float exactly, so the quotient cannot round up to 1.
    return static_cast<float>(next() >> 40) / static_cast<float>(1u << 24);
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // 64 bits, because max minus min can overflow an int.
    const auto span = static_cast<std::int64_t>(maxExclusive) - minInclusive;
    auto pick = static_cast<std::int64_t>(static_cast<double>(Unit()) * static_cast<double>(span));
    if (pick >= span) pick = span - 1;
    return static_cast<int>(minInclusive + pick);
}

float Random::Range(float minInclusive, float maxInclusive) {
    // A unit draw of [0, 1) stretched so that the top is reachable.
    const float u = Unit() * (1.0f + 1.0f / static_cast<float>(1u << 24));
    const float t = u > 1.0f ? 1.0f : u;
    return minInclusive + (maxInclusive - minInclusive) * t;
}

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 p(Unit() * 2.0f - 1.0f, Unit() * 2.0f - 1.0f, Unit() * 2.0f - 1.0f);
        // Keeps the points evenly spread; about 52% of the cube passes, so the number of draws per
        // call varies.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector3 Random::onUnitSphere() {
    for (;;) {
        Vector3 p = insideUnitSphere();
        float len = glm::length(p);
        if (len > 1e-4f) return p / len;
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 p(Unit() * 2.0f - 1.0f, Unit() * 2.0f - 1.0f);
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Random& Random::Engine() { return keld::Engine::Current().random(); }

}  // namespace keld
