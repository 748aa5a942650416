/*
 * Forwards each pointer handler to the scene event of the matching name. It does no wiring itself:
 * the handlers run when called directly or through the names registered with the base.
 */
#include "frame/collider_event_trigger.h"

#include "platform/pointer_events.h"
#include "platform/registry.h"

namespace keld {

// This replaces the base handler, so PointerEnter is not called for this class.
void ColliderEventTrigger::OnPointerEnter() { onPointerEnter.Invoke(); }
void ColliderEventTrigger::OnPointerExit() { onPointerExit.Invoke(); }
void ColliderEventTrigger::OnPointerUp() { onPointerUp.Invoke(); }
void ColliderEventTrigger::OnPointerDown() { onPointerDown.Invoke(); }
void ColliderEventTrigger::OnPointerClick() { onPointerClick.Invoke(); }

KELD_REGISTER(ColliderEventTrigger, Clickable)
    .Field("onPointerEnter", &ColliderEventTrigger::onPointerEnter)
    .Field("onPointerExit", &ColliderEventTrigger::onPointerExit)
    .Field("onPointerUp", &ColliderEventTrigger::onPointerUp)
    .Field("onPointerDown", &ColliderEventTrigger::onPointerDown)
    .Field("onPointerClick", &ColliderEventTrigger::onPointerClick);

}  // namespace keld
