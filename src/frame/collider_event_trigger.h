#pragma once
// Passes the pointer entries of its object's event trigger on to scene events.
#include "frame/clickable.h"
#include "platform/events.h"
#include "platform/scene_object.h"

namespace keld {

class EventTrigger;

class ColliderEventTrigger : public Clickable {
public:
    SceneEvent onPointerEnter;
    SceneEvent onPointerExit;
    SceneEvent onPointerUp;
    SceneEvent onPointerDown;
    SceneEvent onPointerClick;

    void OnPointerEnter() override;
    void OnPointerExit() override;
    void OnPointerUp() override;
    void OnPointerDown() override;
    void OnPointerClick() override;
};

}  // namespace keld
