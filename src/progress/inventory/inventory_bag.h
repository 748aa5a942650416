#pragma once
// The bag carried beside the player: a press on it opens the bag.
#include "platform/scene_object.h"

namespace keld {

class EventTrigger;
class InventoryController;

class InventoryBag : public Behaviour {
public:
    Ref<EventTrigger> myTrigger;
    Ref<InventoryController> inventoryController;

    void Start() override;
    void OnPointerDown();
};

}  // namespace keld
