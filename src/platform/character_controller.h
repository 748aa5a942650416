#pragma once
// A walking body without a physics solver: SimpleMove walks it horizontally
// at a speed and lets it fall under gravity until it stands on a collider
// below it (found with a ray from its feet, within `stepOffset` plus the
// fall of this step). Move displaces it by exactly the given amount.
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

class CharacterController : public Behaviour {
public:
    float height = 2.0f;
    float radius = 0.5f;
    float stepOffset = 0.3f;
    Vector3 center{0.0f, 1.0f, 0.0f};

    // Units per second along x and z; y of `speed` is ignored. True when grounded afterwards.
    bool SimpleMove(const Vector3& speed);
    void Move(const Vector3& motion);
    bool isGrounded() const { return grounded_; }
    Vector3 velocity() const { return velocity_; }

private:
    bool grounded_ = false;
    float fallSpeed_ = 0.0f;
    Vector3 velocity_{0.0f};
};

}  // namespace keld
