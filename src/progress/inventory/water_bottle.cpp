#include "progress/inventory/water_bottle.h"

#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void WaterBottle::Pickup() {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem("EmptyBottle", true);
}

KELD_REGISTER(WaterBottle, WorldItem);

}  // namespace keld
