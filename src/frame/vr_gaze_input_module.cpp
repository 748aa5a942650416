/*
 * Turns the centre of the view into a pointer: a ray from the camera updates what is looked at,
 * and a button press becomes a click on it. HandleLook has to run before HandleSelection, which
 * uses the pointer data and the hit it leaves behind.
 */
#include "frame/vr_gaze_input_module.h"

#include "platform/legacy_input.h"
#include "platform/registry.h"
#include "platform/render_settings.h"

namespace keld {

void VRGazeInputModule::Process() {
    HandleLook();
    HandleSelection();
}

void VRGazeInputModule::HandleLook() {
    if (!pointerEventData) pointerEventData = &GetPointerData(kMouseLeftId);
    PointerEventData& data = *pointerEventData;
    // The centre of the view is the main camera's forward ray.
    Camera* cam = Camera::main();
    if (!cam) {
        // Without a camera an empty hit is still passed on, so the last object looked at does not
        // stay the target.
        data.pointerCurrentRaycast.Clear();
        CurrentRaycast = data.pointerCurrentRaycast;
        ProcessMove(data);
        return;
    }
    data.worldRay = Ray(cam->transform()->position(), cam->transform()->forward());
    data.delta = Vector2(0.0f);
    RaycastPointer(data);
    CurrentRaycast = data.pointerCurrentRaycast;
    ProcessMove(data);
}

void VRGazeInputModule::HandleSelection() {
    PointerEventData& data = *pointerEventData;
    GameObject* gazed = data.pointerCurrentRaycast.gameObject.get();
    if (!gazed) {
        currentLookAtHandler = nullptr;
        return;
    }
    currentLookAtHandler = ExecuteEvents::GetEventHandler(gazed, EventTriggerType::PointerClick);
    if (currentLookAtHandler && Input::GetButtonDown("Fire1")) {
        // Held in a local, so the three events go to one object even if a handler changes
        // currentLookAtHandler.
        GameObject* handler = currentLookAtHandler.get();
        ExecuteEvents::Execute(handler, data, EventTriggerType::PointerDown);
        ExecuteEvents::Execute(handler, data, EventTriggerType::PointerUp);
        ExecuteEvents::Execute(handler, data, EventTriggerType::PointerClick);
    }
}

KELD_REGISTER(VRGazeInputModule, PointerInputModule).Field("currentLookAtHandler", &VRGazeInputModule::currentLookAtHandler);

}  // namespace keld
