#pragma once
// Turns to the camera's yaw (or its opposite) after every frame, keeping
// its own pitch and roll from `angle`.
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

class Billboard : public Behaviour {
public:
    Ref<Transform> playerCam;
    Vector3 angle{0.0f};  // x and z as set; y is overwritten every frame
    bool doBackwards = false;

    void LateUpdate() override;
};

}  // namespace keld
