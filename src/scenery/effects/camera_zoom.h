#pragma once
// Puts the object at the local position its three sliders set.
#include "platform/scene_object.h"

namespace keld {

class CameraZoom : public Behaviour {
public:
    float position_X = 1.0f;
    float position_Y = 1.0f;
    float position_Z = 1.0f;

    void AdjustPosition_X(float v) { position_X = v; }
    void AdjustPosition_Y(float v) { position_Y = v; }
    void AdjustPosition_Z(float v) { position_Z = v; }
    void Update() override;
};

}  // namespace keld
