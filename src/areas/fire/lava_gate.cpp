/*
 * Lets a tagged player through or kills them, by the inventory that Start looks up when the scene
 * has set none. A missing inventory counts as having no pass, so crossing burns.
 */
#include "areas/fire/lava_gate.h"

#include "areas/fire/lavasaurus_movement.h"
#include "frame/game_controller.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void LavaGate::Start() {
    Instance = this;
    if (!inventory) inventory = FindObjectOfType<InventoryController>();
}

void LavaGate::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    if (!inventory || !inventory->HasItem("LavaPassActive")) {
        // The rig's hub, also when what crossed is a part of the rig.
        if (auto* hub = other->gameObject()->GetComponentInParent<GameController>())
            hub->KillPlayer("It was too hot.");
        else
            Warn(*this, "no GameController on '" + other->gameObject()->name + "' or above it; nobody burns");
        // A burnt crossing leaves the side unflipped and the lavasaurus untold.
        return;
    }
    // A toggle, not a position test: the first crossing gives true, the second false.
    isPlayerInsideLavaGate = !isPlayerInsideLavaGate;
    if (LavasaurusMovement* creature = LavasaurusMovement::Instance.get())
        creature->OnEnterExitLavaGate(isPlayerInsideLavaGate);
}

KELD_REGISTER(LavaGate, Behaviour)
    .Field("inventory", &LavaGate::inventory)
    .Field("isPlayerInsideLavaGate", &LavaGate::isPlayerInsideLavaGate);

}  // namespace keld
