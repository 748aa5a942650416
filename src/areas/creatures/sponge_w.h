#pragma once
// A sponge lying in the world: picked up into the bag, shown on the map, and
// put back where a spat-back sponge lay when the game is loaded.
#include <string>

#include "progress/inventory/world_item.h"

namespace keld {

class MapItem;

class SpongeW : public WorldItem {
public:
    Ref<InventoryController> invController;
    std::string inventoryItemName;
    bool isPickup = false;
    float spongePosX = 0.0f;
    float spongePosZ = 0.0f;
    Ref<MapItem> mapItem;

    void Awake() override;
    void Start() override;
    void Pickup() override;
    void EndOfMoveToPlayerInventory() override;
};

}  // namespace keld
