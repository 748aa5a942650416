#pragma once
// A die set into the dice board's wall: clicked while a throw is allowed it
// shakes for 1 s and reports the throw; the board's motion shakes it quietly.
#include "frame/interactable_object.h"
#include "platform/routine.h"

namespace keld {

// The shake both kinds of dice share: for `duration` seconds the die jitters
// around its pose with a strength falling linearly from `intensity` to 0,
// then stands exactly where it stood.
Routine ShakeDie(Transform* die, float duration, float intensity, float& temp, Vector3& originPosition,
                 Quaternion& originRotation);

class WallDie : public InteractableObject {
public:
    Vector3 originPosition{0.0f};
    Quaternion originRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float shake_intensity = 0.3f;
    float temp_shake_intensity = 0.0f;

    void Interact() override;
    Routine Shake(float duration, bool handleController);
};

}  // namespace keld
