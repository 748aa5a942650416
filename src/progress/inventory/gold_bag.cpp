/*
 * Adds a fixed number of coins to the bag set on the object, or, with a warning, to the scene's
 * bag when none is set. If neither exists, the pickup ends before the flight starts.
 */
#include "progress/inventory/gold_bag.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void GoldBag::Start() {
    WorldItem::Start();
    goldAmountW = goldAmount;
}

void GoldBag::Pickup() {
    InventoryController* bag = invController.get();
    if (!bag) {
        Warn(*this, "no invController set on the gold bag; the player's bag takes the coins");
        bag = SceneBag();
        if (!bag) return;
    }
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem("Coins", goldAmount, false);
}

KELD_REGISTER(GoldBag, WorldItem)
    .Field("goldAmount", &GoldBag::goldAmount)
    .Field("invController", &GoldBag::invController);

}  // namespace keld
