/*
 * Starts the effects of a landing and schedules the object's removal; collisions play no part, as
 * their handler is empty.
 */
#include "areas/fire/regular_meteorite_movement.h"

#include "platform/registry.h"

namespace keld {

void RegularMeteoriteMovement::ReachedLand() {
    if (aud) {
        aud->clip = explosionClip;
        aud->Play();
    }
    // The delayed Destroy only schedules the removal, so the effect below is still switched on.
    Destroy(gameObject(), 2.0f);
    if (Expolosion) Expolosion->SetActive(true);
}

void RegularMeteoriteMovement::OnCollisionEnter(const Collision& /*collision*/) {}

KELD_REGISTER(RegularMeteoriteMovement, Behaviour)
    .Field("Expolosion", &RegularMeteoriteMovement::Expolosion)
    .Field("aud", &RegularMeteoriteMovement::aud)
    .Field("explosionClip", &RegularMeteoriteMovement::explosionClip)
    .Method("ReachedLand", &RegularMeteoriteMovement::ReachedLand);

}  // namespace keld
