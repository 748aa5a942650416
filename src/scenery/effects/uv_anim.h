#pragma once
// Scrolls the "_Layer1Tex" texture of its renderer's own material copy by
// `Direction` x `speed` a second.
#include "platform/render.h"
#include "platform/scene_object.h"

namespace keld {

class UVAnim : public Behaviour {
public:
    Ref<Renderer> rd;
    Vector2 dir{0.0f};  // the offset so far
    Vector2 Direction{0.0f};
    float speed = 0.0f;

    void Awake() override;
    void Update() override;
};

}  // namespace keld
