#pragma once
// An animation curve as content sets it on a component: its keys, in time order.
#include <vector>

#include "platform/registry.h"

namespace keld {

struct Keyframe {
    KELD_RECORD;
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

struct AnimationCurve {
    KELD_RECORD;
    std::vector<Keyframe> keys;
};

}  // namespace keld
