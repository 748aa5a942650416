/*
 * Moves a sponge from the world into the bag and puts one that has left the bag back at its stored
 * spot. Awake ties the map icon to the map, Start does the placing, and Pickup starts the move and
 * tells the world sponge behind the bag entry that it is carried. The flags isPickup and
 * inInventory together decide whether Start moves anything.
 */
#include "areas/creatures/sponge_w.h"

#include "areas/creatures/spong_saver.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/inventory_item.h"
#include "progress/quests/map.h"
#include "progress/quests/map_item.h"

namespace keld {

namespace {

// The map is flat: a sponge at (3, 0.27, 7) is looked up as (3, 7), its height dropped.
void PlaceIcon(MapItem* item, const Vector3& at) {
    if (item && item->map) item->parentMapPiece = item->map->ParentRectBaseOnpositions(Vector2(at.x, at.z));
}

}  // namespace

void SpongeW::Awake() {
    if (!mapItem) return;
    mapItem->map = FindObjectOfType<Map>(true);
    PlaceIcon(mapItem.get(), transform()->position());
}

void SpongeW::Start() {
    WorldItem::Start();
    invController = FindObjectOfType<InventoryController>();
    // A sponge spat back before the save lies where it landed.
    if (isPickup && !inInventory) {
        // The parent is moved when there is one, so the sponge keeps its offset below it.
        Transform* holder = transform()->parent() ? transform()->parent() : transform();
        holder->SetPosition(Vector3(spongePosX, 0.27f, spongePosZ));
        PlaceIcon(mapItem.get(), holder->position());
    }
}

void SpongeW::Pickup() {
    if (!invController) invController = FindObjectOfType<InventoryController>();
    // Tested before isPickup changes, so a failed pickup leaves the sponge's state as it was.
    if (!invController) {
        Warn(*this, "no InventoryController; the sponge stays");
        return;
    }
    isPickup = true;
    StartCoroutine(MoveToPlayerInventory());
    transform()->localScale = Vector3(0.5f);
    invController->AddItem(inventoryItemName, 1, false);

    // The scene's own sponge of that name is the one in the bag now.
    InventoryItem* entry = invController->GetItemProperties(inventoryItemName);
    SpongSaver* saver = SpongSaver::Of(entry);
    // That sponge may be another object than this one; with its flag set, Start does not place it
    // in the world.
    if (saver && saver->spongeScript)
        saver->spongeScript->inInventory = true;
    else
        Warn(*this, "no SpongSaver with its world sponge for \"" + inventoryItemName + "\"");
}

void SpongeW::EndOfMoveToPlayerInventory() { PutAwayHolderOrCopy(); }

KELD_REGISTER(SpongeW, WorldItem)
    .Field("invController", &SpongeW::invController)
    .Field("inventoryItemName", &SpongeW::inventoryItemName)
    .Field("isPickup", &SpongeW::isPickup)
    .Field("spongePosX", &SpongeW::spongePosX)
    .Field("spongePosZ", &SpongeW::spongePosZ)
    .Field("mapItem", &SpongeW::mapItem);

}  // namespace keld
