#pragma once
// Tuning tool: the headset pad's up and down step the render scale by 0.1.
#include "platform/scene_object.h"

namespace keld {

class GameController;

class RenderScaleTarget : public Behaviour {
public:
    Ref<GameController> gameScript;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};

}  // namespace keld
