#pragma once
// Desktop test walker: "Fire1" toggles walking along the camera's forward.
#include "platform/scene_object.h"

namespace keld {

class CharacterController;

class VRAutowalk : public Behaviour {
public:
    float speed = 3.0f;
    bool moveForward = false;
    Ref<CharacterController> myCC;
    Ref<Transform> vrCamera;

    void Start() override;
    void Update() override;
};

}  // namespace keld
