#pragma once
// Per-layer cull distances of the camera on the same object.
// Least form for the hub's start-up quality; the rest comes with its own step.
#include <vector>

#include "platform/scene_object.h"

namespace keld {

class CameraCullLayerDistance : public Behaviour {
public:
    std::vector<float> distances = std::vector<float>(32, 0.0f);

    void SetCameraLayerCullDistances(float finalCullDistance);
};

}  // namespace keld
