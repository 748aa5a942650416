/*
 * Fires cannonballs on click and keeps the muzzle on the pointer's ray. Update decides whether a
 * click may fire and moves nextFire on, then InstantiateCannonBall makes the ball, pushes it and
 * starts the reload display. CannonAim works separately, placing its own object on the ray in each
 * LateUpdate, and the ball takes its position and direction from SpwnPoint.
 */
#include "areas/fire/cannon_manager.h"

#include "frame/pointer_ray_module.h"
#include "platform/legacy_input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace keld {

void CannonManager::Start() { Instance = this; }

void CannonManager::Update() {
    // 5. Clicks before the next shot is due are dropped, not queued.
    if (!Input::GetMouseButtonDown(0)) return;
    const float now = Time::time();
    // The exact due time still counts as too early. With fireRate 1, a shot at 10.0 s drops clicks
    // up to and including 11.0 s.
    if (now <= nextFire) return;
    nextFire = now + fireRate;
    InstantiateCannonBall();
}

// Does not look at nextFire itself: the rate limit is Update's, so a direct call fires at once.
void CannonManager::InstantiateCannonBall() {
    // 6. One shot.
    if (!CannonBall || !SpwnPoint) {
        WarnOnce(*this, "ball", "no CannonBall or SpwnPoint set; the cannon cannot fire");
        return;
    }
    if (aud) aud->Play();
    // The fill runs for the same fireRate that delays the next shot, so the indicator and the gun
    // stay in step.
    StartCoroutine(StartFillingImage(fireRate));
    GameObject* ball = Instantiate(CannonBall.get(), SpwnPoint->position(), kIdentityRotation);
    CannonBallClone = ball;
    CannonBallRb = ball->GetComponent<Rigidbody>();
    if (CannonBallRb)
        CannonBallRb->AddForce(SpwnPoint->forward() * cannonBallForce, ForceMode::Impulse);
    else
        WarnOnce(*this, "body", "the CannonBall has no Rigidbody; the balls do not fly");
    ball->transform()->SetParent(ConnonBallHolder.get());
    if (SpwnParticle)
        if (auto* flash = SpwnParticle->GetComponent<ParticleSystem>()) flash->Play();
    // Each ball is timed through its own pointer, as CannonBallClone names only the latest. With
    // the defaults of 5 s of life and 1 s between shots, about five can exist at once.
    Destroy(ball, cannonBallDestoryTime);
}

Routine CannonManager::StartFillingImage(float duration) {
    // 7. The reload on the indicator.
    if (duration <= 0.0f) {
        // Returning here also keeps the division by `duration` below away from zero.
        if (FireRateIndicator) FireRateIndicator->fillAmount = 1.0f;
        co_return;
    }
    for (float t = 0.0f; t <= duration; t += Time::deltaTime()) {
        // The fill starts and ends slowly: a quarter of the way through, it shows about 0.16.
        if (FireRateIndicator) FireRateIndicator->fillAmount = Mathf::SmoothStep(0.0f, 1.0f, t / duration);
        co_yield nullptr;
    }
}

void CannonAim::LateUpdate() {
    auto* pointer = FindObjectOfType<PointerRayModule>();
    if (!pointer) return;
    const Ray& ray = pointer->GetPointerData().worldRay;
    // A zero direction gives no heading to look along, so the muzzle keeps its last pose.
    if (ray.direction == Vector3(0.0f)) return;
    transform()->SetPosition(ray.origin);
    transform()->SetRotation(LookRotation(ray.direction));
}

KELD_REGISTER(CannonManager, Behaviour)
    .Field("CannonBall", &CannonManager::CannonBall)
    .Field("CannonBallClone", &CannonManager::CannonBallClone)
    .Field("SpwnParticle", &CannonManager::SpwnParticle)
    .Field("ConnonBallHolder", &CannonManager::ConnonBallHolder)
    .Field("SpwnPoint", &CannonManager::SpwnPoint)
    .Field("fireRate", &CannonManager::fireRate)
    .Field("cannonBallForce", &CannonManager::cannonBallForce)
    .Field("cannonBallDestoryTime", &CannonManager::cannonBallDestoryTime)
    .Field("nextFire", &CannonManager::nextFire)
    .Field("FireRateIndicator", &CannonManager::FireRateIndicator)
    .Field("CannonBallRb", &CannonManager::CannonBallRb)
    .Field("aud", &CannonManager::aud)
    .Method("InstantiateCannonBall", &CannonManager::InstantiateCannonBall)
    .Method("StartFillingImage", &CannonManager::StartFillingImage);

KELD_REGISTER(CannonAim, Behaviour);

}  // namespace keld
