/*
 * Animates two float properties of a material from a coroutine: the edge band opens, the level
 * sweeps, the band closes, and then the listeners are told. Blend and ReverseBlend differ only in
 * the direction they pass on, and Update turns the two debug flags into the same calls. Each call
 * starts its own coroutine, and they all write to the one blendingMaterial.
 */
#include "areas/creatures/model_material_blend.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

void ModelMaterialBlend::Update() {
    if (debugBeginBlend) {
        debugBeginBlend = false;
        Blend();
    }
    if (debugBeginReverseBlend) {
        debugBeginReverseBlend = false;
        ReverseBlend();
    }
}

void ModelMaterialBlend::Blend() { StartCoroutine(Blending(false)); }
void ModelMaterialBlend::ReverseBlend() { StartCoroutine(Blending(true)); }

void ModelMaterialBlend::Write(const char* property, float value) {
    // Tested at each write, so a blend without a material still runs its full time and reaches the
    // finish event.
    if (blendingMaterial) blendingMaterial->SetFloat(property, value);
}

Routine ModelMaterialBlend::Blending(bool reverse) {
    if (!blendingMaterial) Warn(*this, "no blendingMaterial; the blend shows nothing");

    // 1. The band's colours.
    if (blendingMaterial) {
        blendingMaterial->SetColor("_EdgeColour1", blendingMaterialColor1);
        blendingMaterial->SetColor("_EdgeColour2", blendingMaterialColor2);
    }

    // 2. The band widens.
    const float edgeTime = transitionTime * lineWidth;
    // With the defaults, 1 s and 0.02, the band opens in 0.02 s, about one frame. An edgeTime of
    // zero skips the loop, so the division is not reached.
    for (float f = 0.0f; f < edgeTime; f += Time::deltaTime()) {
        Write("_Edges", lineWidth * f / edgeTime);
        co_yield nullptr;
    }
    // The loop ends without writing its last value, so the exact end is set here.
    Write("_Edges", lineWidth);

    // 3. The sweep from one look to the other.
    for (float f = 0.0f; f < transitionTime; f += Time::deltaTime()) {
        // A quarter of the way through, forward writes 0.25 and reverse 0.75.
        Write("_Level", reverse ? 1.0f - f / transitionTime : f / transitionTime);
        co_yield nullptr;
    }
    Write("_Level", reverse ? 0.0f : 1.0f);

    // 4. The band narrows.
    for (float f = 0.0f; f < edgeTime; f += Time::deltaTime()) {
        Write("_Edges", lineWidth - lineWidth * f / edgeTime);
        co_yield nullptr;
    }
    Write("_Edges", 0.0f);

    // 5. Done.
    if (blendFinished.HasListeners()) blendFinished.Invoke();
}

KELD_REGISTER(ModelMaterialBlend, Behaviour)
    .Field("blendingMaterial", &ModelMaterialBlend::blendingMaterial)
    .Field("transitionTime", &ModelMaterialBlend::transitionTime)
    .Field("lineWidth", &ModelMaterialBlend::lineWidth)
    .Field("blendingMaterialColor1", &ModelMaterialBlend::blendingMaterialColor1)
    .Field("blendingMaterialColor2", &ModelMaterialBlend::blendingMaterialColor2)
    .Field("debugBeginBlend", &ModelMaterialBlend::debugBeginBlend)
    .Field("debugBeginReverseBlend", &ModelMaterialBlend::debugBeginReverseBlend)
    .Method("Blend", &ModelMaterialBlend::Blend)
    .Method("ReverseBlend", &ModelMaterialBlend::ReverseBlend);

}  // namespace keld
