#pragma once
// An alarm light: with `alarmOn` its intensity pulses between the low and
// the high value (the target flips once the light comes within
// `changeMargin` of it); without, it fades out.
#include "platform/light.h"
#include "platform/scene_object.h"

namespace keld {

class LightDimer : public Behaviour {
public:
    float fadeSpeed = 2.0f;
    float highIntensity = 2.0f;
    float lowIntensity = 0.5f;
    float changeMargin = 0.2f;
    bool alarmOn = false;
    float targetIntensity = 0.0f;

    void Awake() override;
    void Update() override;

private:
    Ref<Light> light_;
};

}  // namespace keld
