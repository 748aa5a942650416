/*
 * Starts a timer whenever the explosion is enabled and then returns it to the pool named by the
 * hit zone controller, which takes its explosions from there.
 */
#include "areas/fire/meteorite_explosion.h"

#include "areas/fire/meteorite_hit_zone_controller.h"
#include "platform/pool.h"
#include "platform/registry.h"

namespace keld {

void MeteoriteExplosion::OnEnable() { StartCoroutine(WaitDisable()); }

Routine MeteoriteExplosion::WaitDisable() {
    co_yield WaitForSeconds(kShownFor);
    ObjectPool::Return(MeteoriteHitZoneController::kExplosionPool, gameObject());
}

KELD_REGISTER(MeteoriteExplosion, Behaviour).Method("WaitDisable", &MeteoriteExplosion::WaitDisable);

}  // namespace keld
