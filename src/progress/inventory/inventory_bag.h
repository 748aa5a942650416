#pragma once
// The bag carried beside the player: a press on it opens the bag.
#include "frame/clickable.h"
#include "platform/scene_object.h"

namespace keld {

class InventoryController;

class InventoryBag : public Clickable {
public:
    Ref<InventoryController> inventoryController;

    void Start() override;
    void OnPointerDown() override;
};

}  // namespace keld
