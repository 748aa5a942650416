/*
 * Puts the orb magnet and its fragments into the bag and ties a fragment's visibility to the
 * magnet. Start and OnEnable both look into the bag, and HasMagnet does the switching; a pickup
 * sends the fragment off and then gives its bag name to the pointer.
 */
#include "areas/creatures/orb_fragment.h"

#include "areas/creatures/orb_magent_direction.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "progress/quests/map_item.h"

namespace keld {

// ---------------------------------------------------------------- the magnet

void OrbMagentW::Pickup() { FlyIntoBag(kMagnet, true); }

void OrbMagentW::EndOfMoveToPlayerInventory() { gameObject()->SetActive(false); }

// ---------------------------------------------------------------- a fragment

void OrbFragment::Start() {
    WorldItem::Start();
    ShowIfMagnetHeld();
}

void OrbFragment::OnEnable() { ShowIfMagnetHeld(); }

void OrbFragment::ShowIfMagnetHeld() {
    InventoryController* bag = inventoryController.get();
    // The member may still be empty when the enable step runs, so the scene is searched then; the
    // result is not stored.
    if (!bag) bag = FindObjectOfType<InventoryController>();
    if (bag && bag->HasItem(OrbMagentW::kMagnet)) HasMagnet(true);
}

void OrbFragment::HasMagnet(bool hasMagnet) {
    if (auto* mesh = GetComponent<MeshRenderer>()) mesh->enabled = hasMagnet;
    if (auto* col = GetComponent<Collider>()) col->SetEnabled(hasMagnet);
}

void OrbFragment::Pickup() {
    if (!SceneBag()) return;
    // One name serves both the bag and the pointer, so the two agree on which fragment was taken.
    const std::string name = BagName();
    FlyIntoBag(name, true);
    if (orbMagentDirection)
        orbMagentDirection->ChangeDirection(name);
    else
        WarnOnce(*this, "direction", "no orbMagentDirection set; the pointer does not hear of " + name);
}

KELD_REGISTER(OrbMagentW, WorldItem);

KELD_REGISTER(OrbFragment, WorldItem)
    .Field("mapItem", &OrbFragment::mapItem)
    .Field("orbMagentDirection", &OrbFragment::orbMagentDirection)
    .Method("HasMagnet", &OrbFragment::HasMagnet);

}  // namespace keld
