#pragma once
// Gives the quality levels 2, 1 and 0 the level-of-detail limits 0, 1 and 2
// when enabled, leaving the engine at level 0.
#include "platform/scene_object.h"

namespace keld {

class Lowest_Quality_At_Start : public Behaviour {
public:
    void OnEnable() override;
};

}  // namespace keld
