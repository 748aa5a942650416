#include "progress/inventory/piece_of_wood_w.h"

#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void PieceOfWoodW::Pickup() {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem("PieceOfWood", false);
}

KELD_REGISTER(PieceOfWoodW, WorldItem);

}  // namespace keld
