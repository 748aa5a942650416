/*
 * Runs the scene's own click listeners, then opens the player's bag through ShowInventory. The
 * world bag is destroyed in either case, even when no controller was there to open.
 */
#include "progress/inventory/bag_controller.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void BagController::Interact() {
    if (clickedEvent.GetPersistentEventCount() > 0) clickedEvent.Invoke();
    if (bagText) bagText->SetActive(false);
    if (inventoryScript)
        inventoryScript->ShowInventory(true);
    else
        Warn("BagController", *this, "no InventoryController in the scene; the bag does not open");
    Destroy(gameObject());
}

KELD_REGISTER(BagController, InteractableObject)
    .Field("bagText", &BagController::bagText)
    .Field("clickedEvent", &BagController::clickedEvent);

}  // namespace keld
