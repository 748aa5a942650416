/*
 * Handles picking the dynamite up and taking it back when the player dies. Both sides meet in
 * inInventory: Pickup refuses while it is set, and DeathCheck clears it so that the dynamite can
 * be picked up again.
 */
#include "areas/fire/dynamite_w.h"

#include "areas/fire/empty_shell.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void DynamiteW::Start() {
    if (GameObject* rig = GameObject::FindWithTag("Player")) Player = rig->transform();
    WorldItem::Start();
}

void DynamiteW::Update() { WorldItem::Update(); }

void DynamiteW::Pickup() {
    // Exactly kReach units away still counts as within reach; without a player nothing is picked
    // up.
    if (inInventory || !Player || Distance(transform()->position(), Player->position()) > kReach) return;
    FlyIntoBag("Dynamite", false);
}

void DynamiteDeathCheck::DeathCheck() {
    // Once the shell is filled, a death leaves the dynamite where it is. With no shell set, the
    // check goes on as if it were unfilled.
    if (emptyShell && emptyShell->isEggFill) return;
    if (!inventoryController) inventoryController = FindObjectOfType<InventoryController>();
    if (inventoryController && inventoryController->HasItem("Dynamite")) inventoryController->RemoveItem("Dynamite");
    // The save taken right after shows the dynamite lying in the world again.
    if (dynamite) dynamite->inInventory = false;
}

KELD_REGISTER(DynamiteW, WorldItem).Field("Player", &DynamiteW::Player);

KELD_REGISTER(DynamiteDeathCheck, Behaviour)
    .Field("inventoryController", &DynamiteDeathCheck::inventoryController)
    .Field("emptyShell", &DynamiteDeathCheck::emptyShell)
    .Field("dynamite", &DynamiteDeathCheck::dynamite)
    .Method("DeathCheck", &DynamiteDeathCheck::DeathCheck);

}  // namespace keld
