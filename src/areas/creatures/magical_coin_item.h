#pragma once
// The magical coin lying in the world: picked up into the bag as
// "MagicalCoin", shown on the map. The scene's own coin, once picked up and
// fed to the living chest, lies at a fixed place after a reload.
#include "progress/inventory/world_item.h"

namespace keld {

class MapItem;

class MagicalCoinItem : public WorldItem {
public:
    bool isPickup = false;
    Ref<MapItem> mapItem;
    Ref<InventoryController> invController;

    static inline const Vector3 kReloadPlace{12.9f, 0.27f, -9.9f};

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnLoaded() override;
    void Pickup() override;
    void EndOfMoveToPlayerInventory() override;
};

// On the bag entry's object of "MagicalCoin": the scene's own world coin.
class MagicalCoinSaver : public Behaviour {
public:
    Ref<MagicalCoinItem> MagicalCoinRef;
};

}  // namespace keld
