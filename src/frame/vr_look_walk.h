#pragma once
// Desktop test walker: walks forward while the camera looks down far enough.
#include "platform/scene_object.h"

namespace keld {

class CharacterController;

class VRLookWalk : public Behaviour {
public:
    float toggleAngle = 30.0f;
    float speed = 3.0f;
    bool moveForward = false;
    Ref<Transform> vrCamera;
    Ref<CharacterController> myCC;

    void Update() override;
};

}  // namespace keld
