/*
 * Moves a body by setting its transform directly, with a single downward ray as the ground test.
 * Fall speed builds up from one SimpleMove to the next until ground is found, so it is meant to be
 * called once per frame.
 */
#include "platform/character_controller.h"

#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace keld {

bool CharacterController::SimpleMove(const Vector3& speed) {
    const float dt = Time::deltaTime();
    const Vector3 start = transform()->position();
    Vector3 next = start + Vector3(speed.x, 0.0f, speed.z) * dt;

    fallSpeed_ += Physics::gravity().y * dt;
    const float fall = -fallSpeed_ * dt;  // positive downward
    // The feet: the bottom of the capsule.
    const Vector3 feet = next + center - Vector3(0.0f, height * 0.5f, 0.0f);
    // Starting above the feet lets the ray find ground up to stepOffset higher. With a stepOffset
    // of 0.3 and a fall of 0.1 it reaches 0.1 below the feet, plus a sliver for rounding.
    const Vector3 probe = feet + Vector3(0.0f, stepOffset, 0.0f);
    RaycastHit hit;
    const bool ground = Physics::Raycast(probe, kDown, hit, stepOffset + std::max(fall, 0.0f) + 1e-4f,
                                         Physics::DefaultRaycastLayers, false) &&
                        hit.collider && !hit.collider->transform()->IsChildOf(transform());
    if (ground) {
        // Puts the feet exactly on the hit, up a step or down to the floor.
        next.y += hit.point.y - feet.y;
        fallSpeed_ = 0.0f;
        grounded_ = true;
    } else {
        next.y -= fall;
        grounded_ = false;
    }
    transform()->SetPosition(next);
    velocity_ = dt > 0.0f ? (next - start) / dt : Vector3(0.0f);
    return grounded_;
}

// Casts no ray, and leaves the grounded state and fall speed as the last SimpleMove set them.
void CharacterController::Move(const Vector3& motion) {
    const float dt = Time::deltaTime();
    transform()->SetPosition(transform()->position() + motion);
    velocity_ = dt > 0.0f ? motion / dt : Vector3(0.0f);
}

KELD_REGISTER(CharacterController, Behaviour)
    .Field("height", &CharacterController::height)
    .Field("radius", &CharacterController::radius)
    .Field("stepOffset", &CharacterController::stepOffset)
    .Field("center", &CharacterController::center);

}  // namespace keld
