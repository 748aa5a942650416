/*
 * Copies only the camera's yaw each frame.
 */
#include "frame/rotation_check.h"

#include "platform/registry.h"

namespace keld {

void RotationCheck::Update() {
    if (!CameraTranformRef) return;
    // Local yaw is read and written, so turns of either parent are not carried over.
    const float yaw = EulerAngles(CameraTranformRef->localRotation).y;
    transform()->localRotation = Euler(0.0f, yaw, 0.0f);
}

KELD_REGISTER(RotationCheck, Behaviour).Field("CameraTranformRef", &RotationCheck::CameraTranformRef);

}  // namespace keld
