#include "progress/inventory/world_item_lod_controller.h"

#include <string>

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/world_item.h"

namespace keld {

void WorldItemLODController::Start() { Mirror(false); }

void WorldItemLODController::OnEnable() { Mirror(true); }

void WorldItemLODController::Mirror(bool enabling) {
    WorldItem* item = script.get();
    if (!item) {
        Warn(*this, "WorldItemLODController has no item to mirror");
        return;
    }

    // 1. A taken item: its copy's holder goes away (the copy itself at the root).
    if (item->inInventory) {
        Transform* parent = transform()->parent();
        GameObject* holder = parent ? parent->gameObject() : gameObject();
        if (Collider* col = holder->GetComponent<Collider>()) col->SetEnabled(false);
        holder->SetActive(false);
        if (enabling) gameObject()->SetActive(false);
        return;
    }

    // 2. An orb fragment's copy shows while the magnet is in the bag.
    if (item->gameObject()->name.find("OrbFrag") == std::string::npos) return;
    InventoryController* bag = item->inventoryController.get();
    if (!bag) bag = FindObjectOfType<InventoryController>();
    if (bag && bag->HasItem("OrbMagnet"))
        if (MeshRenderer* mesh = GetComponent<MeshRenderer>()) mesh->enabled = true;
}

KELD_REGISTER(WorldItemLODController, Behaviour).Field("script", &WorldItemLODController::script);

}  // namespace keld
