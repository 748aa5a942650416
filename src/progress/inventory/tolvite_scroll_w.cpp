/*
 * Makes the rigid body kinematic before the flight starts, so that forces and gravity do not work
 * against the tweens. Without a bag it returns first, leaving body and scroll as they were.
 */
#include "progress/inventory/tolvite_scroll_w.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void TolviteScrollW::Pickup() {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    if (Rigidbody* body = GetComponentInParent<Rigidbody>())
        body->isKinematic = true;
    else
        Warn(*this, "scroll without a Rigidbody on itself or a parent");
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem("TolviteScroll", false);
}

KELD_REGISTER(TolviteScrollW, WorldItem);

}  // namespace keld
