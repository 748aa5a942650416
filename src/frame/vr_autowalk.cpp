/*
 * Moves the character controller along the main camera's forward while a toggle is on. Start looks
 * both up once, and Update moves nothing until it has both.
 */
#include "frame/vr_autowalk.h"

#include "platform/character_controller.h"
#include "platform/legacy_input.h"
#include "platform/registry.h"
#include "platform/render_settings.h"

namespace keld {

void VRAutowalk::Start() {
    myCC = GetComponent<CharacterController>();
    if (Camera* cam = Camera::main()) vrCamera = cam->transform();
}

void VRAutowalk::Update() {
    if (Input::GetButtonDown("Fire1")) moveForward = !moveForward;
    // The toggle above flips even when the controller or camera is missing.
    if (moveForward && myCC && vrCamera) myCC->SimpleMove(vrCamera->forward() * speed);
}

KELD_REGISTER(VRAutowalk, Behaviour)
    .Field("speed", &VRAutowalk::speed)
    .Field("moveForward", &VRAutowalk::moveForward)
    .Field("myCC", &VRAutowalk::myCC)
    .Field("vrCamera", &VRAutowalk::vrCamera);

}  // namespace keld
