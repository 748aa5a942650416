#pragma once
// A pooled prop that flies a computed arc: it takes the launch velocity,
// carries the arc's gravity as a constant force, spins, and goes back to its
// pool when the flight time is over, wherever it is.
#include <string>

#include "platform/physics.h"
#include "platform/scene_object.h"

namespace keld {

class ThrownObject : public Behaviour {
public:
    Ref<Rigidbody> rigidbody;
    Ref<ConstantForce> constantForce;
    float multiplier = 1.0f;       // scale of the random spin at launch
    std::string spawningPoolName;  // the key the prop returns under

    void Awake() override;
    void Throw(Vector3 fireVelocity, float gravity, float time);
    // End of the flight; only the delayed call that Throw schedules calls it.
    void ReachedTarget();
};

}  // namespace keld
