#pragma once
// The large die that asks the dice board's challenge.
#include "frame/interactable_object.h"
#include "platform/routine.h"

namespace keld {

class DieOfGlory : public InteractableObject {
public:
    static constexpr const char* kChallenge = "Die of Glory or Death.\nAre you brave enough\nto roll the die?";

    Ref<GameObject> choices;
    Vector3 originPosition{0.0f};
    Quaternion originRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float shake_intensity = 0.3f;
    float temp_shake_intensity = 0.0f;

    void Interact() override;
    Routine Shake(float duration);
};

}  // namespace keld
