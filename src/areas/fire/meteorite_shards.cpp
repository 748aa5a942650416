/*
 * Gives the player one inventory item for the heap, lowers the field's count and destroys the heap
 * once its move to the player has ended.
 */
#include "areas/fire/meteorite_shards.h"

#include "areas/fire/meteorite_manager.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void MeteoriteShards::Start() { WorldItem::Start(); }
void MeteoriteShards::Update() { WorldItem::Update(); }

void MeteoriteShards::Pickup() {
    InventoryController* bag = SceneBag();
    // Without an inventory the heap and the count stay as they are.
    if (!bag) return;
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem(kItem, false);
    if (MeteoriteManager* field = MeteoriteManager::Instance.get()) field->shardsOnGround -= 1;
}

void MeteoriteShards::EndOfMoveToPlayerInventory() { Destroy(gameObject()); }

KELD_REGISTER(MeteoriteShards, WorldItem);

}  // namespace keld
