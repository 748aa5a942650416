#pragma once
// A bag of coins: adds `goldAmount` "Coins" to its own bag (`invController`).
#include "progress/inventory/world_item.h"

namespace keld {

class InventoryController;

class GoldBag : public WorldItem {
public:
    int goldAmount = 0;
    Ref<InventoryController> invController;

    void Start() override;
    void Pickup() override;
};

}  // namespace keld
