/*
 * Copies the camera's yaw in LateUpdate; doBackwards adds half a turn, so a yaw of 30 becomes 210.
 */
#include "scenery/effects/billboard.h"

#include "platform/registry.h"

namespace keld {

void Billboard::LateUpdate() {
    if (!playerCam) return;
    angle.y = playerCam->eulerAngles().y + (doBackwards ? 180.0f : 0.0f);
    transform()->SetEulerAngles(angle);
}

KELD_REGISTER(Billboard, Behaviour)
    .Field("playerCam", &Billboard::playerCam)
    .Field("angle", &Billboard::angle)
    .Field("doBackwards", &Billboard::doBackwards);

}  // namespace keld
