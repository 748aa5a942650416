#pragma once
// A mushroom on a spot of the mushroom bed: it grows to three times its size
// in 15 s and, pulled by its spot, flies into the bag as "Mushrooms".
#include "progress/inventory/world_item.h"

namespace keld {

class MushroomW : public WorldItem {
public:
    Ref<InventoryController> invController;

    void Start() override;
    void Pickup() override;
    void EndOfMoveToPlayerInventory() override;
};

}  // namespace keld
