/*
 * Registers a bag entry's fields under their own names, as a record without a base class; there is
 * no logic here.
 */
#include "progress/inventory/inventory_item.h"

namespace keld {

KELD_REGISTER(InventoryItem, void)
    .Field("itemName", &InventoryItem::itemName)
    .Field("itemDescription", &InventoryItem::itemDescription)
    .Field("hasItem", &InventoryItem::hasItem)
    .Field("numberOfItems", &InventoryItem::numberOfItems)
    .Field("itemSceneObject", &InventoryItem::itemSceneObject)
    .Field("itemSceneObjectName", &InventoryItem::itemSceneObjectName);

}  // namespace keld
