/*
 * Runs a wall die's throw as a coroutine: a click passes the board controller's tests, the throw
 * is closed to further clicks, the die shakes, and RolledDie is called once its pose is back.
 * ShakeDie writes the resting pose and the current strength into the die's own fields through
 * references, so a shake should start from rest.
 */
#include "areas/fire/wall_die.h"

#include "areas/fire/path_of_no_return_controller.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/registry.h"

namespace keld {

Routine ShakeDie(Transform* die, float duration, float intensity, float& temp, Vector3& originPosition,
                 Quaternion& originRotation) {
    // The Ref shows after a yield whether the die was destroyed meanwhile, which the raw pointer
    // cannot.
    const Ref<Transform> self(die);
    originPosition = die->localPosition;
    originRotation = die->rotation();
    temp = intensity;
    // A duration of 0 or less ends the shake at once.
    const float fall = duration > 0.0f ? intensity / duration : intensity * 1e9f;
    while (temp > 0.0f) {
        Random& random = Random::Engine();
        die->localPosition = originPosition + random.insideUnitSphere() * temp;
        Quaternion q = originRotation;
        q.x += random.Range(-temp, temp) * 0.2f;
        q.y += random.Range(-temp, temp) * 0.2f;
        q.z += random.Range(-temp, temp) * 0.2f;
        q.w += random.Range(-temp, temp) * 0.2f;
        // Four jittered components make no rotation until normalised.
        die->SetRotation(glm::normalize(q));
        // With intensity 0.3 over 1 s, a frame of 0.02 s takes off 0.006, so the shake lasts about
        // 50 frames.
        temp -= fall * Time::deltaTime();
        co_yield nullptr;
        if (!self) co_return;
    }
    die->localPosition = originPosition;
    die->SetRotation(originRotation);
}

void WallDie::Interact() {
    PathOfNoReturnController* rules = PathOfNoReturnController::instance.get();
    if (!rules || !rules->TakesClicks() || !rules->canRollDice) return;
    StartCoroutine(Shake(1.0f, true));
}

Routine WallDie::Shake(float duration, bool handleController) {
    if (handleController) {
        // Cleared before the shake, so clicks during it fail the test in Interact.
        if (PathOfNoReturnController* rules = PathOfNoReturnController::instance.get()) rules->canRollDice = false;
        if (aud) {
            aud->transform()->SetPosition(transform()->position());
            aud->pitch = static_cast<float>(Random::Engine().Range(90, 110)) / 100.0f;
            aud->Play();
        }
    }
    co_yield ShakeDie(transform(), duration, shake_intensity, temp_shake_intensity, originPosition, originRotation);
    // Looked up afresh, since the controller may have gone during the shake.
    if (handleController)
        if (PathOfNoReturnController* rules = PathOfNoReturnController::instance.get()) rules->RolledDie();
}

KELD_REGISTER(WallDie, InteractableObject).Field("shake_intensity", &WallDie::shake_intensity);

}  // namespace keld
