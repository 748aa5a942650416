#pragma once
// Per-layer cull distances of the camera on the same object: layer 19 is
// culled beyond 30 units from the start; the hub's device row then passes the
// far distance for layers 13 and 14 (11 and 12 at 100). 0 is the far plane.
#include <vector>

#include "platform/scene_object.h"

namespace keld {

class CameraCullLayerDistance : public Behaviour {
public:
    std::vector<float> distances = std::vector<float>(32, 0.0f);

    void Start() override;
    void SetCameraLayerCullDistances(float finalCullDistance);

private:
    void Apply();
};

}  // namespace keld
