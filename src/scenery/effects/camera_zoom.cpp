/*
 * Writes all three stored values to the local position every frame, so a slider change shows at
 * the next Update and a position set by other code does not last.
 */
#include "scenery/effects/camera_zoom.h"

#include "platform/registry.h"

namespace keld {

void CameraZoom::Update() { transform()->localPosition = Vector3(position_X, position_Y, position_Z); }

KELD_REGISTER(CameraZoom, Behaviour)
    .Field("position_X", &CameraZoom::position_X)
    .Field("position_Y", &CameraZoom::position_Y)
    .Field("position_Z", &CameraZoom::position_Z)
    .Method("AdjustPosition_X", &CameraZoom::AdjustPosition_X)
    .Method("AdjustPosition_Y", &CameraZoom::AdjustPosition_Y)
    .Method("AdjustPosition_Z", &CameraZoom::AdjustPosition_Z);

}  // namespace keld
