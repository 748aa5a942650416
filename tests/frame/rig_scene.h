#pragma once
// The parts of the player rig that the frame fixtures build alike: the rig
// "VRMain" (tagged "Player", with its audio source), its child 0 the tracking
// space with the head, the fade's canvas on the head with a 4 x 4 image 0.3
// in front of the eyes; and the event system with the pointer module casting
// from the head.
#include "frame/game_controller.h"
#include "frame/pointer_ray_module.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/ui.h"

namespace keld::test {

struct RigParts {
    GameObject* rig = nullptr;
    GameObject* tracking = nullptr;
    GameObject* head = nullptr;
    GameObject* fadeCanvas = nullptr;
    Image* fadeImage = nullptr;
};

inline RigParts MakeRigWithFadeCanvas() {
    RigParts parts;
    parts.rig = GameObject::Create("VRMain");
    parts.rig->tag = "Player";
    parts.rig->AddComponent<AudioSource>();
    parts.tracking = GameObject::Create("TrackingSpace", parts.rig->transform());
    parts.head = GameObject::Create("CenterEyeAnchor", parts.tracking->transform());
    parts.fadeCanvas = GameObject::Create("FadeCanvas", parts.head->transform());
    parts.fadeCanvas->AddComponent<GraphicRaycaster>();
    auto* imageObj = GameObject::Create("FadeImage", parts.fadeCanvas->transform());
    imageObj->transform()->localPosition = Vector3(0.0f, 0.0f, 0.3f);
    parts.fadeImage = imageObj->AddComponent<Image>();
    parts.fadeImage->size = Vector2(4.0f, 4.0f);
    return parts;
}

// "EventSystem" with its pointer module, ray from the head, and a physics
// raycaster; the hub and the module know each other's parts.
inline PointerRayModule* MakePointerEventSystem(const RigParts& parts, GameController* hub) {
    auto* es = GameObject::Create("EventSystem");
    auto* eventSystem = es->AddComponent<EventSystem>();
    auto* module = es->AddComponent<PointerRayModule>();
    es->AddComponent<PhysicsRaycaster>();
    module->rayTransform = parts.head->transform();
    module->trackingSpace = parts.tracking->transform();
    module->gamecontroller = hub;
    hub->eventSystem = eventSystem;
    return module;
}

}  // namespace keld::test
