/*
 * Picks up one coin: without a bag in the scene nothing happens, otherwise the coin is counted as
 * its flight starts, not when it ends.
 */
#include "progress/inventory/coin_item.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void CoinItem::Start() {
    WorldItem::Start();
    goldAmountW = 1;
}

void CoinItem::Pickup() {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    if (Rigidbody* body = GetComponent<Rigidbody>())
        body->isKinematic = true;
    else
        Warn(*this, "coin without a Rigidbody");
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem("Coins", false);
}

// Left empty so that the base's own ending does not run.
void CoinItem::EndOfMoveToPlayerInventory() {}

KELD_REGISTER(CoinItem, WorldItem);

}  // namespace keld
