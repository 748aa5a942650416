/*
 * Awake darkens the light and aims it at highIntensity; Update then eases it every frame, and
 * alarmOn picks pulsing or fading.
 */
#include "scenery/effects/light_dimer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

void LightDimer::Awake() {
    light_ = GetComponent<Light>();
    if (!light_) {
        Warn(gameObject()->name, "no Light to dim");
        return;
    }
    light_->intensity = 0.0f;
    targetIntensity = highIntensity;
}

void LightDimer::Update() {
    if (!light_) return;
    // The cap at 1 stops a long frame from overshooting: speed 2 over 0.02 s covers 0.04 of the
    // gap.
    const float blend = std::min(1.0f, fadeSpeed * Time::deltaTime());
    float& intensity = light_->intensity;
    if (alarmOn) {
        intensity += (targetIntensity - intensity) * blend;
        // With the defaults it turns above 1.8 going up and below 0.7 coming down, since easing
        // alone only creeps towards the target.
        if (std::fabs(targetIntensity - intensity) < changeMargin)
            targetIntensity = targetIntensity == highIntensity ? lowIntensity : highIntensity;
    } else {
        intensity += (0.0f - intensity) * blend;
    }
}

KELD_REGISTER(LightDimer, Behaviour)
    .Field("fadeSpeed", &LightDimer::fadeSpeed)
    .Field("highIntensity", &LightDimer::highIntensity)
    .Field("lowIntensity", &LightDimer::lowIntensity)
    .Field("changeMargin", &LightDimer::changeMargin)
    .Field("alarmOn", &LightDimer::alarmOn)
    .Field("targetIntensity", &LightDimer::targetIntensity);

}  // namespace keld
