#pragma once
// Pointer wiring of a bag icon. Selecting the icon is bound in the scene to
// the bag's item selection, so none of these handlers acts.
#include "platform/scene_object.h"

namespace keld {

class EventTrigger;

class InventoryItemInteraction : public Behaviour {
public:
    Ref<EventTrigger> myTrigger;

    void Start() override;
    void OnPointerEnter();
    void OnPointerExit();
    void OnPointerClick();
    void OnPointerUp();
    void OnPointerDown();
};

}  // namespace keld
