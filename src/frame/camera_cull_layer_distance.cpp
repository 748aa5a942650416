/*
 * Holds a table of 32 distances, one per layer, and copies all of it to the camera after a change,
 * so entries not assigned here keep the values they had.
 */
#include "frame/camera_cull_layer_distance.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render_settings.h"

namespace keld {

void CameraCullLayerDistance::Start() {
    // Content may supply a list of another length; 32 entries keep the fixed indices and the copy
    // loop in range.
    distances.resize(32, 0.0f);
    distances[19] = 30.0f;
    Apply();
}

void CameraCullLayerDistance::SetCameraLayerCullDistances(float finalCullDistance) {
    distances.resize(32, 0.0f);
    distances[11] = 100.0f;
    distances[12] = 100.0f;
    distances[13] = finalCullDistance;
    distances[14] = finalCullDistance;
    distances[19] = 30.0f;
    Apply();
}

void CameraCullLayerDistance::Apply() {
    auto* cam = GetComponent<Camera>();
    if (!cam) {
        Warn("CameraCullLayerDistance", *this, "no camera on the object");
        return;
    }
    for (int i = 0; i < 32; ++i) cam->layerCullDistances[i] = distances[i];
}

KELD_REGISTER(CameraCullLayerDistance, Behaviour)
    .Field("distances", &CameraCullLayerDistance::distances)
    .Method("SetCameraLayerCullDistances", &CameraCullLayerDistance::SetCameraLayerCullDistances);

}  // namespace keld
