#pragma once
// Blends a model's material from one look to the other ("_Level" 0 to 1) or
// back, with an edge band ("_Edges") that widens before the sweep and
// narrows after it; announces the end. Blends may run side by side.
#include "platform/events.h"
#include "platform/mathf.h"
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class ModelMaterialBlend : public Behaviour {
public:
    using BlendFinished = void();

    MaterialRef blendingMaterial;
    float transitionTime = 1.0f;
    float lineWidth = 0.02f;  // the widest band
    Color blendingMaterialColor1 = Color::white;
    Color blendingMaterialColor2 = Color::white;
    bool debugBeginBlend = false;         // the next frame starts a forward blend
    bool debugBeginReverseBlend = false;  // the next frame starts a reverse blend
    StaticEvent<> blendFinished;

    void Update() override;
    void Blend();
    void ReverseBlend();

private:
    Routine Blending(bool reverse);
    void Write(const char* property, float value);
};

}  // namespace keld
