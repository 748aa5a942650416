#include "progress/inventory/wrench_w.h"

#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void WrenchW::Pickup() {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem("Wrench", false);
}

KELD_REGISTER(WrenchW, WorldItem);

}  // namespace keld
