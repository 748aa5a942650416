#include "progress/inventory/metal_rope_w.h"

#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void MetalRopeW::Pickup() {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem("MetalRope", false);
}

KELD_REGISTER(MetalRopeW, WorldItem);

}  // namespace keld
