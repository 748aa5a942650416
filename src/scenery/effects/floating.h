#pragma once
// Bobs about its start height: y = start + amplitude x sin(speed x t), with
// t the time since the game started; x and z stay.
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

class Floating : public Behaviour {
public:
    float amplitude = 0.0f;
    float speed = 0.0f;
    float tempVal = 0.0f;  // the start height
    Vector3 tempPos{0.0f};  // the position written each frame

    void Start() override;
    void Update() override;
};

}  // namespace keld
