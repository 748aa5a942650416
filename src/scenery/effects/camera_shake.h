#pragma once
// Shakes a transform while `shake` (seconds) lasts, then puts it back
// exactly where it was when the component was enabled.
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

class CameraShake : public Behaviour {
public:
    Ref<Transform> camTransform;  // its own when not set
    float shake = 0.0f;
    float shakeAmount = 0.7f;
    float decreaseFactor = 1.0f;
    Vector3 originalPos{0.0f};

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    // Switched off mid-shake, the transform goes back, so the next enable
    // does not take the shaken place for the rest place.
    void OnDisable() override;
};

}  // namespace keld
