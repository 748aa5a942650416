#include "progress/inventory/sand_pile.h"

#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void SandPile::Pickup() {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem("Sand", false);
}

KELD_REGISTER(SandPile, WorldItem);

}  // namespace keld
