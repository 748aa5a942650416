#pragma once
// Keeps its own object turned like the camera about the vertical axis only.
#include "platform/scene_object.h"

namespace keld {

class RotationCheck : public Behaviour {
public:
    Ref<Transform> CameraTranformRef;

    void Update() override;
};

}  // namespace keld
