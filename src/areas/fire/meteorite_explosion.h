#pragma once
// A pooled explosion: back in its pool 2.2 s after each time it is taken.
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class MeteoriteExplosion : public Behaviour {
public:
    static constexpr float kShownFor = 2.2f;

    void OnEnable() override;
    Routine WaitDisable();
};

}  // namespace keld
