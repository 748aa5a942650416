#pragma once
// Scrolls the main texture of its child "Mesh" along v at 0.1 a second
// (whatever `animSpeed` the object held).
#include "platform/render.h"
#include "platform/scene_object.h"

namespace keld {

class SimpleOffsetAnim : public Behaviour {
public:
    float animSpeed = 0.0f;
    Ref<Transform> objWithMat;
    Vector2 _texOffset{0.0f};

    void Start() override;
    void Update() override;

private:
    MaterialRef mat_;
};

}  // namespace keld
