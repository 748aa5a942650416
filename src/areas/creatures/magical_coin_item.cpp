#include "areas/creatures/magical_coin_item.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/inventory_item.h"
#include "progress/quests/map.h"
#include "progress/quests/map_item.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

namespace {

constexpr const char* kMagicalCoin = "MagicalCoin";

}  // namespace

void MagicalCoinItem::Awake() {
    if (!mapItem) return;
    mapItem->map = FindObjectOfType<Map>(true);
    const Vector3 at = transform()->position();
    if (mapItem->map) mapItem->parentMapPiece = mapItem->map->ParentRectBaseOnpositions(Vector2(at.x, at.z));
}

void MagicalCoinItem::Start() {
    WorldItem::Start();
    invController = FindObjectOfType<InventoryController>();
    // Fed to the chest before the save: it lies where the chest first spat it.
    // A copy has no parent, so then the coin itself moves.
    if (isPickup && !inInventory) {
        Transform* holder = transform()->parent() ? transform()->parent() : transform();
        holder->SetPosition(kReloadPlace);
    }
}

void MagicalCoinItem::OnEnable() {
    KeldSaveManager::OnKeldLoaded.Add(static_cast<WorldItem*>(this), &WorldItem::OnLoaded);  // the base disable step removes it
    if (inInventory) gameObject()->SetActive(false);
}

void MagicalCoinItem::OnLoaded() {
    if (inInventory) gameObject()->SetActive(false);
}

void MagicalCoinItem::Pickup() {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    isPickup = true;
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->isKinematic = true;
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem(kMagicalCoin, false);

    // Whichever coin was picked up, the scene's own one counts as in the bag.
    InventoryItem* entry = bag->GetItemProperties(kMagicalCoin);
    MagicalCoinSaver* saver = entry && entry->itemSceneObject ? entry->itemSceneObject->GetComponent<MagicalCoinSaver>() : nullptr;
    if (saver && saver->MagicalCoinRef)
        saver->MagicalCoinRef->inInventory = true;
    else
        Warn(*this, "no MagicalCoinSaver with its world coin on the \"MagicalCoin\" entry");
}

void MagicalCoinItem::EndOfMoveToPlayerInventory() { PutAwayHolderOrCopy(); }

KELD_REGISTER(MagicalCoinItem, WorldItem)
    .Field("isPickup", &MagicalCoinItem::isPickup)
    .Field("mapItem", &MagicalCoinItem::mapItem)
    .Field("invController", &MagicalCoinItem::invController);

KELD_REGISTER(MagicalCoinSaver, Behaviour).Field("MagicalCoinRef", &MagicalCoinSaver::MagicalCoinRef);

}  // namespace keld
