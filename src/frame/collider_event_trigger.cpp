#include "frame/collider_event_trigger.h"

#include "platform/pointer_events.h"
#include "platform/registry.h"

namespace keld {

void ColliderEventTrigger::OnPointerEnter() { onPointerEnter.Invoke(); }
void ColliderEventTrigger::OnPointerExit() { onPointerExit.Invoke(); }
void ColliderEventTrigger::OnPointerUp() { onPointerUp.Invoke(); }
void ColliderEventTrigger::OnPointerDown() { onPointerDown.Invoke(); }
void ColliderEventTrigger::OnPointerClick() { onPointerClick.Invoke(); }

KELD_REGISTER(ColliderEventTrigger, Behaviour)
    .Field("myTrigger", &ColliderEventTrigger::myTrigger)
    .Field("onPointerEnter", &ColliderEventTrigger::onPointerEnter)
    .Field("onPointerExit", &ColliderEventTrigger::onPointerExit)
    .Field("onPointerUp", &ColliderEventTrigger::onPointerUp)
    .Field("onPointerDown", &ColliderEventTrigger::onPointerDown)
    .Field("onPointerClick", &ColliderEventTrigger::onPointerClick)
    .Method("OnPointerEnter", &ColliderEventTrigger::OnPointerEnter)
    .Method("OnPointerExit", &ColliderEventTrigger::OnPointerExit)
    .Method("OnPointerUp", &ColliderEventTrigger::OnPointerUp)
    .Method("OnPointerDown", &ColliderEventTrigger::OnPointerDown)
    .Method("OnPointerClick", &ColliderEventTrigger::OnPointerClick);

}  // namespace keld
