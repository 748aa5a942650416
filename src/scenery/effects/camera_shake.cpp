/*
 * Each frame of a shake puts the transform at a random offset from the rest position taken on
 * enable, so offsets do not add up, and moves made by other code are overwritten while this is
 * enabled.
 */
#include "scenery/effects/camera_shake.h"

#include "platform/engine.h"
#include "platform/random.h"
#include "platform/registry.h"

namespace keld {

void CameraShake::Awake() {
    // Has to happen before OnEnable, which reads the rest position through it.
    if (!camTransform) camTransform = transform();
}

void CameraShake::OnEnable() {
    if (camTransform) originalPos = camTransform->localPosition;
}

void CameraShake::Update() {
    if (!camTransform) return;
    if (shake > 0.0f) {
        camTransform->localPosition = originalPos + Random::Engine().insideUnitSphere() * shakeAmount;
        // A shake of 1 with a decreaseFactor of 2 lasts about 0.5 s.
        shake -= Time::deltaTime() * decreaseFactor;
    } else {
        shake = 0.0f;
        camTransform->localPosition = originalPos;
    }
}

void CameraShake::OnDisable() {
    if (camTransform) camTransform->localPosition = originalPos;
}

KELD_REGISTER(CameraShake, Behaviour)
    .Field("camTransform", &CameraShake::camTransform)
    .Field("shake", &CameraShake::shake)
    .Field("shakeAmount", &CameraShake::shakeAmount)
    .Field("decreaseFactor", &CameraShake::decreaseFactor)
    .Field("originalPos", &CameraShake::originalPos);

}  // namespace keld
