/*
 * Feeds the living chest and moves it from place to place. IGaveCoin takes the coin, throws it and
 * plays the catch; then it either lays the chest to rest for good or spits the coin back and
 * starts TravelToNextLocation. chestCollider is the lock for the whole cycle: IGaveCoin switches
 * it off, and the end of the travel switches it on again. numberOfCoinsAte decides which ending is
 * played, and currentChestLocation where the chest goes.
 */
#include "areas/creatures/living_chest_controller.h"

#include <algorithm>

#include "areas/creatures/magical_coin_item.h"
#include "areas/creatures/thrown_offering.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/pool.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

namespace {

constexpr const char* kMagicalCoin = "MagicalCoin";
constexpr float kTurnSeconds = 0.4f;

}  // namespace

void LivingChestController::Start() {
    // 1. Not opened yet: the ordinary chest stands alone.
    if (neverInteractedWith) {
        if (livingChest) livingChest->SetActive(false);
        return;
    }
    // 2. The living chest, done for good after its last coin.
    if (nonLivingChest) nonLivingChest->SetActive(false);
    // Same limit as in IGaveCoin: at the maximum the collider stays off, so LivingChest ignores
    // clicks.
    if (numberOfCoinsAte >= maxNumberOfCoinsAte && chestCollider) chestCollider->SetEnabled(false);
}

void LivingChestController::Update() {
    // Test throws use the landing target, speed and arc of a real feeding, but this call does not
    // touch the coin count.
    ThrowOffering::TestThrow(debugFire, lastThrowTime, inventoryController.get(), "MagicalThrownCoin", coinLandingTarget.get(),
                             lateralSpeed, arcHeight);
}

// Swaps the objects but leaves neverInteractedWith alone; the first click on the living chest
// clears that. Until then Start would show the ordinary chest again.
void LivingChestController::NonLivingChestClosed() {
    if (nonLivingChest) nonLivingChest->SetActive(false);
    if (livingChest) livingChest->SetActive(true);
}

// A plain call for callers that cannot start a coroutine themselves.
void LivingChestController::GaveCoin() { StartCoroutine(IGaveCoin()); }

Routine LivingChestController::IGaveCoin() {
    // 1. The coin leaves the bag and is counted at once.
    if (!inventoryController) inventoryController = FindObjectOfType<InventoryController>();
    Transform* area = inventoryController ? inventoryController->GetSelectedItemAreaTranform() : nullptr;
    // Read before the coin is used, while it is still the selected item, so the throw starts from
    // where it was held. Without an area it starts at this object, with the identity rotation (w
    // comes first).
    const Vector3 from = area ? area->position() : transform()->position();
    const Quaternion facing = area ? area->rotation() : Quaternion(1, 0, 0, 0);
    if (inventoryController) inventoryController->UseItemInWorld(kMagicalCoin, true);
    numberOfCoinsAte += 1;
    // Off from here until the chest has reached its next place; after the last coin it is not
    // switched on again.
    if (chestCollider) chestCollider->SetEnabled(false);
    // Fixed before the waits, so the clip and the ending agree. With a maximum of 3, the first two
    // coins give 1 < 3 and 2 < 3 and come back; the third gives 3 < 3, which is false, and is
    // kept.
    const bool spitsBack = numberOfCoinsAte < maxNumberOfCoinsAte;
    // A coin that comes back lies in the world from now on, as far as a save
    // is concerned: a save during the feeding never loses it, and a spat copy
    // picked up before the chest has run off stays in the bag.
    if (spitsBack && magicalCoinOri) magicalCoinOri->inInventory = false;

    // 2. The throw.
    ThrowOffering t;
    t.poolKey = "MagicalThrownCoin";
    t.start = from;
    t.rotation = facing;
    t.target = coinLandingTarget ? coinLandingTarget->position() : transform()->position();
    t.lateralSpeed = lateralSpeed;
    t.arcHeight = arcHeight;
    const float time = t.Throw().seconds;
    // The catch begins before the coin lands: a flight of 2 s waits 1.3 s and leaves 0.7 s for the
    // animation to meet it.
    co_yield WaitForSeconds(0.65f * time);

    // 3. The catch.
    if (chestAnimator) chestAnimator->SetTrigger("CatchCoin");
    if (chestAudioSource) {
        chestAudioSource->clip = spitsBack ? catchAndVomitClip : catchClip;
        chestAudioSource->Play();
    }
    co_yield WaitForSeconds(1.5f);

    // 5. The coin it keeps.
    if (!spitsBack) {
        if (chestAnimator) chestAnimator->SetTrigger("Cast Spell");
        co_yield WaitForSeconds(0.5f);
        if (chestAnimator) chestAnimator->SetBool("Rest", true);
        // Leaving here skips the travel, and with it the step that would switch the collider on
        // again.
        co_return;
    }

    // 4. Breathed out: a coin and the magical coin, then off to the next place.
    if (chestAnimator) chestAnimator->SetBool("Breath Attack", true);
    co_yield WaitForSeconds(0.4f);
    if (chestParticles) chestParticles->Play();
    co_yield WaitForSeconds(0.25f);
    // Placed at the mouth before the push, as a pooled object may still lie wherever it was last
    // used. If the pool gives none, the magical coin still follows.
    if (GameObject* coin = ObjectPool::Take("CoinItem")) {
        if (coinLandingTarget) {
            coin->transform()->SetPosition(coinLandingTarget->position());
            coin->transform()->SetRotation(coinLandingTarget->rotation());
        }
        Spit(coin);
    }
    co_yield WaitForSeconds(0.2f);
    if (magicalCoin) {
        const Vector3 at = coinLandingTarget ? coinLandingTarget->position() : transform()->position();
        const Quaternion turn = coinLandingTarget ? coinLandingTarget->rotation() : Quaternion(1, 0, 0, 0);
        GameObject* copy = Instantiate(magicalCoin.get(), at, turn);
        // A copy takes over the active state of its source, so an inactive template would
        // otherwise give an invisible coin.
        copy->SetActive(true);
        Spit(copy);
    } else {
        Warn(*this, "no magicalCoin to copy; the magical coin is not spat back");
    }
    co_yield WaitForSeconds(0.25f);
    if (chestAnimator) chestAnimator->SetBool("Breath Attack", false);
    // The breath pose is held for 0.4 + 0.25 + 0.2 + 0.25 = 1.1 s, with both coins thrown out
    // inside that time.
    if (chestParticles) chestParticles->Stop();
    co_yield WaitForSeconds(0.5f);
    StartCoroutine(TravelToNextLocation());
}

void LivingChestController::Spit(GameObject* coin) {
    Rigidbody* body = coin->GetComponent<Rigidbody>();
    if (!body) {
        Warn(*this, "the spat coin '" + coin->name + "' has no Rigidbody; it stays at the mouth");
        return;
    }
    const Vector3 ahead = chestTransform ? chestTransform->forward() : transform()->forward();
    // The draw is raised to at least 0.75, so no coin drops at the chest's feet: a draw of 0.4
    // pushes with 7.5 and one of 0.9 with 9.
    body->AddForce(ahead * 10.0f * std::clamp(Random::Engine().value(), 0.75f, 1.0f), ForceMode::Impulse);
    body->AddTorque(Random::Engine().insideUnitSphere() * 200.0f);
}

Routine LivingChestController::TravelToNextLocation() {
    if (chestLocations.empty() || !chestTransform) {
        Warn(*this, "no chest locations or no chestTransform; the chest stays");
        // IGaveCoin left the collider off, and without this a chest that cannot travel would take
        // no more coins.
        if (chestCollider) chestCollider->SetEnabled(true);
        co_return;
    }
    // 1. The next place, the agent held back while the chest jumps.
    const int next = currentChestLocation + 1 >= static_cast<int>(chestLocations.size()) ? 0 : currentChestLocation + 1;
    // The index wraps round: with three places, 0 leads to 1 and 2 leads back to 0. An empty slot
    // makes the chest's present position the destination.
    const Ref<Transform> place = chestLocations[next];
    const Vector3 destination = place ? place->position() : chestTransform->position();
    if (chestAgent) {
        // The destination is set although the agent is held, so it has a path by the time the turn
        // below reads steeringTarget.
        chestAgent->SetDestination(destination);
        chestAgent->isStopped = true;
    }
    if (chestAnimator) chestAnimator->SetTrigger("Jump");
    co_yield WaitForSeconds(0.6f);

    // 2. Turn toward the path; there is no turn when it starts where the chest stands.
    const Vector3 toward = (chestAgent ? chestAgent->steeringTarget() : destination) - chestTransform->position();
    const float length = glm::length(toward);
    // A zero vector has no direction, and dividing by its length would give no valid rotation. The
    // yield waits until the turn is complete.
    if (length > 1e-6f) co_yield StartCoroutine(TurnTo(LookRotation(toward / length, kUp)));
    co_yield WaitForSeconds(0.53f);

    // 3. Run until half a unit short.
    if (chestAgent) {
        // Released only after the turn and the jump. The loop checks the agent on each pass, since
        // it may disappear during the run.
        chestAgent->isStopped = false;
        if (chestAnimator) chestAnimator->SetBool("Run", true);
        while (chestAgent && chestAgent->remainingDistance() >= 0.5f) co_yield WaitForEndOfFrame();
    } else {
        // Without an agent there is no run; the chest is set down at the place directly.
        chestTransform->SetPosition(destination);
    }

    // 4. The landing jump; the agent finishes the last half unit.
    if (chestAnimator) {
        chestAnimator->SetBool("Run", false);
        chestAnimator->SetTrigger("Jump");
    }
    co_yield WaitForSeconds(0.35f);

    // 5. Face the way the place faces.
    if (place) co_yield StartCoroutine(TurnTo(place->rotation()));

    // 6. Ready for the next coin.
    if (chestCollider) chestCollider->SetEnabled(true);
    // Written on arrival, so during the run it still names the old place, and a travel that was
    // cut short would pick the same next place again.
    currentChestLocation = next;
}

Routine LivingChestController::TurnTo(Quaternion to) {
    // Fixed at the start, so the turn keeps an even speed; blending from the current rotation
    // would slow it toward the end.
    const Quaternion from = chestTransform->rotation();
    for (float elapsed = 0.0f; elapsed < kTurnSeconds;) {
        // Added before the blend, so the final pass reaches the full turn instead of stopping
        // short. A first frame of 0.1 s already gives 0.1 / 0.4 = 0.25.
        elapsed += Time::deltaTime();
        if (chestTransform) chestTransform->SetRotation(Slerp(from, to, elapsed / kTurnSeconds));
        co_yield WaitForEndOfFrame();
    }
}

KELD_REGISTER(LivingChestController, Behaviour)
    .Field("livingChest", &LivingChestController::livingChest)
    .Field("nonLivingChest", &LivingChestController::nonLivingChest)
    .Field("inventoryController", &LivingChestController::inventoryController)
    .Field("coinLandingTarget", &LivingChestController::coinLandingTarget)
    .Field("chestTransform", &LivingChestController::chestTransform)
    .Field("chestCollider", &LivingChestController::chestCollider)
    .Field("chestAnimator", &LivingChestController::chestAnimator)
    .Field("chestAgent", &LivingChestController::chestAgent)
    .Field("chestLocations", &LivingChestController::chestLocations)
    .Field("chestParticles", &LivingChestController::chestParticles)
    .Field("debugFire", &LivingChestController::debugFire)
    .Field("arcHeight", &LivingChestController::arcHeight)
    .Field("lateralSpeed", &LivingChestController::lateralSpeed)
    .Field("neverInteractedWith", &LivingChestController::neverInteractedWith)
    .Field("interactedWithLiveingChest", &LivingChestController::interactedWithLiveingChest)
    .Field("numberOfCoinsAte", &LivingChestController::numberOfCoinsAte)
    .Field("maxNumberOfCoinsAte", &LivingChestController::maxNumberOfCoinsAte)
    .Field("chestAudioSource", &LivingChestController::chestAudioSource)
    .Field("catchAndVomitClip", &LivingChestController::catchAndVomitClip)
    .Field("catchClip", &LivingChestController::catchClip)
    .Field("wakeClip", &LivingChestController::wakeClip)
    .Field("magicalCoin", &LivingChestController::magicalCoin)
    .Field("magicalCoinOri", &LivingChestController::magicalCoinOri)
    .Field("lastThrowTime", &LivingChestController::lastThrowTime)
    .Field("currentChestLocation", &LivingChestController::currentChestLocation)
    .Method("NonLivingChestClosed", &LivingChestController::NonLivingChestClosed)
    .Method("GaveCoin", &LivingChestController::GaveCoin)
    .Method("IGaveCoin", &LivingChestController::IGaveCoin)
    .Method("TravelToNextLocation", &LivingChestController::TravelToNextLocation);

}  // namespace keld
