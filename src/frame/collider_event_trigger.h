#pragma once
// Passes the pointer entries of its object's event trigger on to scene events.
#include "platform/events.h"
#include "platform/scene_object.h"

namespace keld {

class EventTrigger;

class ColliderEventTrigger : public Behaviour {
public:
    Ref<EventTrigger> myTrigger;
    SceneEvent onPointerEnter;
    SceneEvent onPointerExit;
    SceneEvent onPointerUp;
    SceneEvent onPointerDown;
    SceneEvent onPointerClick;

    void OnPointerEnter();
    void OnPointerExit();
    void OnPointerUp();
    void OnPointerDown();
    void OnPointerClick();
};

}  // namespace keld
