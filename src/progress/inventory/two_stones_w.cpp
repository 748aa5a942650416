#include "progress/inventory/two_stones_w.h"

#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void TwoStonesW::Pickup() {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem("TwoStones", true);
}

KELD_REGISTER(TwoStonesW, WorldItem);

}  // namespace keld
