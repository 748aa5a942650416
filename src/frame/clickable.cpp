/*
 * Connects an object's event trigger to the virtual pointer handlers and registers those handlers
 * by name, so that derived classes share both.
 */
#include "frame/clickable.h"

#include "platform/pointer_events.h"
#include "platform/registry.h"

namespace keld {

void Clickable::WirePointerEvents() {
    // Each lambda makes a virtual call on this object, so an override in a derived class runs
    // without any wiring of its own beyond one call to this method.
    myTrigger = FindOrAddPointerTrigger(*this, {.enter = [this] { OnPointerEnter(); },
                                                .exit = [this] { OnPointerExit(); },
                                                .click = [this] { OnPointerClick(); },
                                                .up = [this] { OnPointerUp(); },
                                                .down = [this] { OnPointerDown(); }});
}

KELD_REGISTER(Clickable, Behaviour)
    .Field("myTrigger", &Clickable::myTrigger)
    .Method("PointerEnter", &Clickable::PointerEnter)
    .Method("PointerExit", &Clickable::PointerExit)
    .Method("OnPointerEnter", &Clickable::OnPointerEnter)
    .Method("OnPointerExit", &Clickable::OnPointerExit)
    .Method("OnPointerClick", &Clickable::OnPointerClick)
    .Method("OnPointerUp", &Clickable::OnPointerUp)
    .Method("OnPointerDown", &Clickable::OnPointerDown);

}  // namespace keld
