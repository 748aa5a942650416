/*
 * Resolves a stored index against the bag's current list at each access: index 4 in a list of 4
 * gives null, as does the default -1.
 */
#include "progress/inventory/inventory_item_ref.h"

#include "progress/inventory/inventory_controller.h"

namespace keld {

InventoryItemRef::InventoryItemRef(InventoryController* bag, int index) : bag_(bag), index_(index) {}

InventoryItem* InventoryItemRef::get() const {
    InventoryController* bag = bag_.get();
    if (!bag || index_ < 0 || index_ >= static_cast<int>(bag->inventoryItems.size())) return nullptr;
    return &bag->inventoryItems[static_cast<std::size_t>(index_)];
}

}  // namespace keld
