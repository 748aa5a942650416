/*
 * Drops pooled meteors on one zone in an endless loop and decides at each landing whether the
 * player dies. `SpawnMeteorites` takes a meteor, resets what its last fall left behind and starts
 * two tweens; the end of the move tween calls `MeteoriteHitGround`. That shows the explosion,
 * schedules the return to the pool and runs `DeathCheck`, which reads the `playerInZone` flag kept
 * by the trigger methods. Random choices and the kill rule come from `MeteoriteManager`.
 */
#include "areas/fire/meteorite_hit_zone_controller.h"

#include "areas/fire/meteorite_manager.h"
#include "frame/game_controller.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pool.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

namespace {
constexpr float kFirstWaitUpTo = 2.0f;
constexpr float kGrownScale = 2.0f;

// The list must not be empty, which `SpawnMeteorites` checks before its loop. An unset entry gives
// the world origin.
Vector3 Drawn(const std::vector<Ref<Transform>>& points) {
    const Transform* point = points[static_cast<std::size_t>(MeteoriteManager::Draws().Range(0, static_cast<int>(points.size())))].get();
    return point ? point->position() : Vector3(0.0f);
}
}  // namespace

void MeteoriteHitZoneController::Start() {
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    if (!invScript) invScript = FindObjectOfType<InventoryController>();
    StartCoroutine(SpawnMeteorites());
}

Routine MeteoriteHitZoneController::SpawnMeteorites() {
    // 11. A random first wait, then a meteor every `spawningTimeInSeconds`.
    if (meteoriteSpawnPositions.empty() || meteoriteHitPositions.empty()) {
        Warn(*this, "no meteoriteSpawnPositions or meteoriteHitPositions; no meteors fall here");
        co_return;
    }
    // The random start keeps several zones from falling in step: a draw of 0.25 waits half a
    // second.
    co_yield WaitForSeconds(kFirstWaitUpTo * MeteoriteManager::Draws().value());
    for (;;) {
        // When the pool gives nothing, this turn is skipped and the next one comes after the usual
        // wait.
        if (GameObject* meteor = ObjectPool::Take(kMeteorPool)) {
            meteor->transform()->SetPosition(Drawn(meteoriteSpawnPositions));
            // A pooled meteor still has the scale of its last fall, so it goes back to zero before
            // it grows again.
            meteor->transform()->localScale = Vector3(0.0f);
            auto* aud = meteor->GetComponent<AudioSource>();
            if (aud) {
                aud->clip = movingClip;
                aud->loop = true;
                aud->Play();
            }
            auto* renderer = meteor->GetComponent<MeshRenderer>();
            // The landing switches the renderer off, so a reused meteor would stay invisible
            // without this.
            if (renderer) renderer->enabled = true;
            const SpawnedMeteoriteParams params(meteor, renderer, aud);
            // The tween ends later, when the zone may be gone; the callback holds a `Ref` and
            // tests it instead of relying on `this`.
            const Ref<MeteoriteHitZoneController> zone(this);
            Tween::ScaleTo(meteor, {.to = Vector3(kGrownScale), .time = 1.0f, .easeType = "linear"});
            Tween::MoveTo(meteor, {.to = Drawn(meteoriteHitPositions), .time = timeToHitGround, .easeType = "easeinsine",
                                   .onCompleteAction = [zone, params] {
                                       if (zone) zone->MeteoriteHitGround(params);
                                   }});
        }
        // Counted from the spawn and not from the landing, so falls can overlap: with a wait of 1
        // second and a fall of 3, about three meteors are in the air.
        co_yield WaitForSeconds(spawningTimeInSeconds);
    }
}

void MeteoriteHitZoneController::MeteoriteHitGround(const SpawnedMeteoriteParams& meteoriteParams) {
    // 12. The landing: an explosion, the meteor back in its pool later, the death check.
    GameObject* meteor = meteoriteParams.meteorite.get();
    // A meteor destroyed during its fall has no landing: no explosion and no death check.
    if (!meteor) return;
    ObjectPool::Take(kExplosionPool, meteor->transform()->position(), kIdentityRotation);
    // The meteor stays out of the pool for a while after landing, because its own audio source
    // plays the explosion clip while its renderer is off.
    StartCoroutine(ReturnToCache(kBackToPoolAfter, meteoriteParams.meteorite));
    if (AudioSource* aud = meteoriteParams.meteoriteAud.get()) {
        aud->clip = explosionClip;
        aud->loop = false;
        aud->Play();
    }
    if (MeshRenderer* renderer = meteoriteParams.meteoriteRenderer.get()) renderer->enabled = false;
    DeathCheck();
}

// The `Ref` is taken by value, so the coroutine keeps its own copy across the wait and can test
// afterwards whether the meteor still exists.
Routine MeteoriteHitZoneController::ReturnToCache(float timeToWait, Ref<GameObject> meteorite) {
    co_yield WaitForSeconds(timeToWait);
    if (meteorite) ObjectPool::Return(kMeteorPool, meteorite.get());
}

// The flag is read at the moment of landing, so a player who leaves the zone during the fall
// survives.
void MeteoriteHitZoneController::DeathCheck() {
    MeteoriteManager::KillUnlessShelled(playerInZone, invScript.get(), gameScript.get(), *this);
}

void MeteoriteHitZoneController::OnTriggerEnter(Collider* other) {
    if (other && other->gameObject()->CompareTag("Player")) playerInZone = true;
}

void MeteoriteHitZoneController::OnTriggerExit(Collider* other) {
    if (other && other->gameObject()->CompareTag("Player")) playerInZone = false;
}

KELD_REGISTER(MeteoriteHitZoneController, Behaviour)
    .Field("spawningTimeInSeconds", &MeteoriteHitZoneController::spawningTimeInSeconds)
    .Field("timeToHitGround", &MeteoriteHitZoneController::timeToHitGround)
    .Field("meteoriteSpawnPositions", &MeteoriteHitZoneController::meteoriteSpawnPositions)
    .Field("meteoriteHitPositions", &MeteoriteHitZoneController::meteoriteHitPositions)
    .Field("playerInZone", &MeteoriteHitZoneController::playerInZone)
    .Field("gameScript", &MeteoriteHitZoneController::gameScript)
    .Field("invScript", &MeteoriteHitZoneController::invScript)
    .Field("movingClip", &MeteoriteHitZoneController::movingClip)
    .Field("explosionClip", &MeteoriteHitZoneController::explosionClip)
    .Method("SpawnMeteorites", &MeteoriteHitZoneController::SpawnMeteorites)
    .Method("DeathCheck", &MeteoriteHitZoneController::DeathCheck);

}  // namespace keld
