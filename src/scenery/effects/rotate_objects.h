#pragma once
// Turns about its own axes at the given degrees a second.
#include "platform/scene_object.h"

namespace keld {

class RotateObjects : public Behaviour {
public:
    float speedX = 0.0f;
    float speedY = 0.0f;
    float speedZ = 0.0f;

    void Update() override;
};

// Turns about its own vertical axis at `speed` degrees a second.
class RotatePerFrame : public Behaviour {
public:
    float speed = 10.0f;

    void AdjustSpeed(float newSpeed) { speed = newSpeed; }
    void Update() override;
};

// Its world Euler angles are the three values its sliders set.
class RotatePerPoint : public Behaviour {
public:
    float point_x = 0.0f;
    float point_y = 0.0f;
    float point_z = 0.0f;

    void AdjustPoint_x(float v) { point_x = v; }
    void AdjustPoint_y(float v) { point_y = v; }
    void AdjustPoint_z(float v) { point_z = v; }
    void Update() override;
};

// One whole turn about its own vertical axis at `rotationspeed` degrees a
// second, started by setting `finished` to 0; it ends facing as it began.
class RotateOnce : public Behaviour {
public:
    float rotationleft = 360.0f;
    float rotationspeed = 500.0f;
    float finished = 1.0f;

    void Adjustfinished(float newfinished) { finished = newfinished; }
    void Update() override;
};

}  // namespace keld
