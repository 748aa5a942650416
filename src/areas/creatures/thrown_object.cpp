/*
 * Launches a prop, bends its path with a constant force, and returns it to its pool after a set
 * time. Throw schedules ReachedTarget by its registered name, and ReachedTarget clears the motion
 * before the prop is handed back.
 */
#include "areas/creatures/thrown_object.h"

#include "platform/log.h"
#include "platform/pool.h"
#include "platform/random.h"
#include "platform/registry.h"

namespace keld {

void ThrownObject::Awake() {
    if (!rigidbody) rigidbody = GetComponent<Rigidbody>();
    if (!constantForce) constantForce = GetComponent<ConstantForce>();
}

void ThrownObject::Throw(Vector3 fireVelocity, float gravity, float time) {
    // 1. The launch, whatever the prop weighs.
    if (rigidbody) {
        // VelocityChange ignores mass but adds to any velocity already there, so the launch
        // matches the computed arc only from rest.
        rigidbody->AddForce(fireVelocity, ForceMode::VelocityChange);
        // 2. A random spin.
        rigidbody->AddTorque(Random::Engine().insideUnitSphere() * multiplier);
    } else {
        Warn(*this, "no Rigidbody; the prop does not fly");
    }

    // 3. The arc's own gravity.
    if (constantForce)
        constantForce->force = Vector3(0.0f, -gravity, 0.0f);
    else
        Warn(*this, "no ConstantForce; the prop does not follow its arc");

    // 4. Back to the pool at the end of the flight.
    Invoke("ReachedTarget", time);
}

void ThrownObject::ReachedTarget() {
    if (rigidbody) {
        // The prop will be thrown again; leftover speed or spin would add to the next launch.
        rigidbody->velocity = Vector3(0.0f);
        rigidbody->angularVelocity = Vector3(0.0f);
    }
    ObjectPool::Return(spawningPoolName, gameObject());
}

KELD_REGISTER(ThrownObject, Behaviour)
    .Field("rigidbody", &ThrownObject::rigidbody)
    .Field("constantForce", &ThrownObject::constantForce)
    .Field("multiplier", &ThrownObject::multiplier)
    .Field("spawningPoolName", &ThrownObject::spawningPoolName)
    .Method("ReachedTarget", &ThrownObject::ReachedTarget);

}  // namespace keld
