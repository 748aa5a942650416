#include "progress/inventory/inventory_item_interaction.h"

#include "platform/pointer_events.h"
#include "platform/registry.h"

namespace keld {

void InventoryItemInteraction::Start() {
    // An event trigger set up in the scene decides alone what the icon receives.
    WirePointerEvents();
}

KELD_REGISTER(InventoryItemInteraction, Clickable);

}  // namespace keld
