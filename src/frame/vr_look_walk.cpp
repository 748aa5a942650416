/*
 * Walks the character controller along the camera's forward while the pitch lies within a window,
 * tested afresh each frame.
 */
#include "frame/vr_look_walk.h"

#include "platform/character_controller.h"
#include "platform/registry.h"

namespace keld {

void VRLookWalk::Update() {
    if (!vrCamera) return;
    const float pitch = vrCamera->eulerAngles().x;
    // With toggleAngle 30, a pitch of 45 walks, while 20 and 350 stop.
    if (pitch >= toggleAngle && pitch < 90.0f) {
        moveForward = true;
        if (myCC) myCC->SimpleMove(vrCamera->forward() * speed);
    } else {
        moveForward = false;
    }
}

KELD_REGISTER(VRLookWalk, Behaviour)
    .Field("toggleAngle", &VRLookWalk::toggleAngle)
    .Field("speed", &VRLookWalk::speed)
    .Field("moveForward", &VRLookWalk::moveForward)
    .Field("vrCamera", &VRLookWalk::vrCamera)
    .Field("myCC", &VRLookWalk::myCC);

}  // namespace keld
