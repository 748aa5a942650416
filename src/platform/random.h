#pragma once
// The engine's one seedable random generator. Integer ranges exclude the top,
// float ranges include both ends. Tests can script the next draws.
#include <cstdint>
#include <deque>

#include "platform/mathf.h"

namespace keld {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { InitState(seed); }
    void InitState(std::uint64_t seed);

    // Draws in [0, 1): from the script when one is queued, else the generator.
    float Unit();
    int Range(int minInclusive, int maxExclusive);
    float Range(float minInclusive, float maxInclusive);
    float value() { return Range(0.0f, 1.0f); }
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    Vector2 insideUnitCircle();

    // Queues unit values in [0, 1) that the next draws use in order.
    void Script(std::initializer_list<float> units) { script_.insert(script_.end(), units); }
    void ClearScript() { script_.clear(); }

    // Draws from the current engine's generator.
    static Random& Engine();

private:
    std::uint64_t next();
    std::uint64_t state_[2]{};
    std::deque<float> script_;
};

}  // namespace keld
