#pragma once
// Desktop test walker: walks by the "Vertical" and "Horizontal" axes
// relative to the camera, speeding up toward a run while a run key is held.
#include "platform/scene_object.h"

namespace keld {

class CharacterController;

class VRBluetoothController : public Behaviour {
public:
    Ref<Transform> vrCamera;
    float walkSpeed = 0.0f;
    float runSpeed = 0.0f;
    float currentSpeed = 0.0f;
    Ref<CharacterController> myCC;

    void Start() override;
    void Update() override;
};

}  // namespace keld
