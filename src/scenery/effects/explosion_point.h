#pragma once
// When flagged (by an animation or by hand), pushes every rigid body within
// `blastRadius` on `explodableLayers` away with an explosion impulse, once
// per collider found.
#include <vector>

#include "platform/physics.h"
#include "platform/scene_object.h"

namespace keld {

class ExplosionPoint : public Behaviour {
public:
    float blastRadius = 0.0f;
    float explosionForce = 0.0f;
    int explodableLayers = Physics::AllLayers;  // a layer mask
    bool doExplosion = false;
    std::vector<Ref<Collider>> hitColliders;  // found by the last explosion

    void Update() override;
    void Explode();
    // Editor drawing only.
    void OnDrawGizmosSelected() {}
};

}  // namespace keld
