/*
 * Polls a flag, clears it and fires one blast: colliders in the sphere are gathered into
 * hitColliders, then their rigid bodies are pushed.
 */
#include "scenery/effects/explosion_point.h"

#include "platform/registry.h"

namespace keld {

void ExplosionPoint::Update() {
    if (!doExplosion) return;
    doExplosion = false;
    Explode();
}

void ExplosionPoint::Explode() {
    const Vector3 at = transform()->position();
    hitColliders.clear();
    for (Collider* c : Physics::OverlapSphere(at, blastRadius, explodableLayers)) hitColliders.emplace_back(c);
    // An object with two colliders in range is listed twice and gets the impulse twice; a collider
    // without a Rigidbody on its own object is passed over.
    for (const Ref<Collider>& c : hitColliders)
        if (c)
            if (auto* body = c->gameObject()->GetComponent<Rigidbody>())
                body->AddExplosionForce(explosionForce, at, blastRadius, 1.0f, ForceMode::Impulse);
}

KELD_REGISTER(ExplosionPoint, Behaviour)
    .Field("blastRadius", &ExplosionPoint::blastRadius)
    .Field("explosionForce", &ExplosionPoint::explosionForce)
    .Field("explodableLayers", &ExplosionPoint::explodableLayers)
    .Field("doExplosion", &ExplosionPoint::doExplosion)
    .Field("hitColliders", &ExplosionPoint::hitColliders)
    .Method("Explode", &ExplosionPoint::Explode);

}  // namespace keld
