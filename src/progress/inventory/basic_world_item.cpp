#include "progress/inventory/basic_world_item.h"

#include "platform/physics.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void BasicWorldItem::Pickup() {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    // Physics must not pull at the item while it flies.
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->isKinematic = true;
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem(itemName, false);
}

KELD_REGISTER(BasicWorldItem, WorldItem).Field("itemName", &BasicWorldItem::itemName);

}  // namespace keld
