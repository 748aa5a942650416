/*
 * While enabled, two coroutines animate the same material independently: one its colours, the
 * other its outline width.
 */
#include "scenery/effects/relic_text_gradient.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/registry.h"

namespace keld {

void RelicTextGradient::OnEnable() {
    // Checked once per enabling: a material assigned later is picked up only at the next OnEnable.
    if (!textMat) {
        Warn(gameObject()->name, "no textMat; the text stays as it is");
        return;
    }
    color_ = StartCoroutine(ChangeColor());
    outline_ = StartCoroutine(ChangeOutline());
}

void RelicTextGradient::OnDisable() {
    StopCoroutine(color_);
    StopCoroutine(outline_);
}

Routine RelicTextGradient::ChangeColor() {
    bool toBright = Random::Engine().value() > 0.5f;
    // Random direction and phase keep several texts from pulsing in step.
    float t = Random::Engine().value();
    while (true) {
        const Color c = toBright ? Color::Lerp(dark, bright, t) : Color::Lerp(bright, dark, t);
        if (textMat) {
            textMat->SetColor("_OutlineColor", c);
            textMat->SetColor("_FaceColor", c);
        }
        co_yield WaitForEndOfFrame();
        t += Time::deltaTime();
        if (t >= 1.0f) {
            // Restarting at 0 with the ends swapped continues from the colour just reached, so
            // each one-second fade joins the next.
            t = 0.0f;
            toBright = !toBright;
        }
    }
}

Routine RelicTextGradient::ChangeOutline() {
    float t = 0.0f;
    bool growing = true;
    while (true) {
        // As t runs from 0 to 2 and back, the width goes from 0 to 1 and back in about four
        // seconds.
        if (textMat) textMat->SetFloat("_OutlineWidth", t / 2.0f);
        co_yield WaitForEndOfFrame();
        if (growing) {
            t += Time::deltaTime();
            if (t >= 2.0f) {
                t = 2.0f;
                growing = false;
            }
        } else {
            t -= Time::deltaTime();
            if (t <= 0.0f) {
                t = 0.0f;
                growing = true;
            }
        }
    }
}

KELD_REGISTER(RelicTextGradient, Behaviour)
    .Field("textMat", &RelicTextGradient::textMat)
    .Field("bright", &RelicTextGradient::bright)
    .Field("dark", &RelicTextGradient::dark)
    .Method("ChangeColor", &RelicTextGradient::ChangeColor)
    .Method("ChangeOutline", &RelicTextGradient::ChangeOutline);

}  // namespace keld
