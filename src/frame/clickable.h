#pragma once
// The base of the objects the pointer presses. It declares the seven pointer
// handlers and registers them by name once, for every clickable:
// "PointerEnter" and "PointerExit" (what the object does when the pointer
// comes onto it and leaves it), and "OnPointerEnter", "OnPointerExit",
// "OnPointerClick", "OnPointerUp", "OnPointerDown" (the pointer's events).
// By default the pointer's enter and exit call PointerEnter and PointerExit,
// and the other handlers do nothing; a clickable replaces those it needs.
//
// A clickable wires its event trigger with WirePointerEvents in its start
// step, and registers with this as its base:
//   KELD_REGISTER(Chest, Clickable)
//       .Field("isOpened", &Chest::isOpened) ...
#include "frame/press_budget.h"
#include "platform/scene_object.h"

namespace keld {

class EventTrigger;

class Clickable : public Behaviour {
public:
    Ref<EventTrigger> myTrigger;  // the trigger the pointer's events come through

    virtual void PointerEnter() {}
    virtual void PointerExit() {}
    virtual void OnPointerEnter() { PointerEnter(); }
    virtual void OnPointerExit() { PointerExit(); }
    virtual void OnPointerClick() {}
    virtual void OnPointerUp() {}
    virtual void OnPointerDown() {}

protected:
    // Passes the pointer's enter, exit, click, up and down on the object's
    // event trigger to the handlers above, into `myTrigger`. A trigger set up
    // in the scene is kept as it is and decides alone what the object
    // receives (see FindOrAddPointerTrigger).
    void WirePointerEvents();
};

}  // namespace keld
