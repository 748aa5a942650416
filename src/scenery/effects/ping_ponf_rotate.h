#pragma once
// Rocks back and forth: each local Euler angle ping-pongs between 0 and
// Rotate_* degrees at Speed_* degrees a second.
#include "platform/scene_object.h"

namespace keld {

class PingPonf_Rotate : public Behaviour {
public:
    float Rotate_X = 1.0f;
    float Speed_X = 0.0f;
    float Rotate_Y = 1.0f;
    float Speed_Y = 0.0f;
    float Rotate_Z = 1.0f;
    float Speed_Z = 0.0f;

    void Update() override;
};

}  // namespace keld
