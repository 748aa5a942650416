#pragma once
// Scrolls a material's main texture: offset = speed x time since the game
// started, set every 0.03 s (so it does not restart with the scene).
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class SimpleMaterialAnimation : public Behaviour {
public:
    MaterialRef mat;
    float xSpeed = 0.0f;
    float ySpeed = 0.0f;
    Vector2 offset{0.0f};

    void Start() override;
    Routine MaterialAnimation();
};

}  // namespace keld
