/*
 * Steers the character controller by two axes, at a speed that ramps between walkSpeed and
 * runSpeed. Update settles the speed before it moves, so a run key acts in the same frame.
 */
#include "frame/vr_bluetooth_controller.h"

#include "platform/character_controller.h"
#include "platform/legacy_input.h"
#include "platform/registry.h"
#include "platform/render_settings.h"

namespace keld {

void VRBluetoothController::Start() {
    myCC = GetComponent<CharacterController>();
    if (Camera* cam = Camera::main()) vrCamera = cam->transform();
    currentSpeed = walkSpeed;
}

void VRBluetoothController::Update() {
    if (Input::GetKey("joystick button 8") || Input::GetKey("left shift")) {
        // The limit is tested before the step, so the speed can pass it by less than 0.5: with
        // runSpeed 5.2, 5.0 becomes 5.5 and stays there.
        if (currentSpeed < runSpeed) currentSpeed += 0.5f;
    } else if (currentSpeed > walkSpeed) {
        currentSpeed -= 0.5f;
    }
    if (!myCC || !vrCamera) return;
    const Vector3 direction =
        vrCamera->forward() * Input::GetAxis("Vertical") + vrCamera->right() * Input::GetAxis("Horizontal");
    myCC->SimpleMove(direction * currentSpeed);
}

KELD_REGISTER(VRBluetoothController, Behaviour)
    .Field("vrCamera", &VRBluetoothController::vrCamera)
    .Field("walkSpeed", &VRBluetoothController::walkSpeed)
    .Field("runSpeed", &VRBluetoothController::runSpeed)
    .Field("currentSpeed", &VRBluetoothController::currentSpeed)
    .Field("myCC", &VRBluetoothController::myCC);

}  // namespace keld
