#pragma once
// Content asset "FootstepList": the footstep clips the hub plays while gliding.
#include <vector>

#include "platform/audio.h"
#include "platform/registry.h"

namespace keld {

struct FootstepList {
    KELD_RECORD;
    std::vector<AudioClipRef> footsteps;
};

}  // namespace keld
