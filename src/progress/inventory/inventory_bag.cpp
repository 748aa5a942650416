#include "progress/inventory/inventory_bag.h"

#include "platform/log.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void InventoryBag::Start() {
    // An event trigger set up in the scene decides alone what the bag receives.
    WirePointerEvents();
}

void InventoryBag::OnPointerDown() {
    if (!inventoryController) {
        Warn("InventoryBag", *this, "no InventoryController set; the bag does not open");
        return;
    }
    inventoryController->ShowInventory(true);
}

KELD_REGISTER(InventoryBag, Clickable)
    .Field("inventoryController", &InventoryBag::inventoryController);

}  // namespace keld
