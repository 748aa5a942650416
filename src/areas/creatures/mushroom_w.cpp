/*
 * Grows a mushroom with a linear scale tween; Pickup then adds the item to the bag and starts the
 * flight, and the object is destroyed when that ends.
 */
#include "areas/creatures/mushroom_w.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void MushroomW::Start() {
    // The spot takes the presses: no pointer events of its own.
    SetVariables();
    invController = FindObjectOfType<InventoryController>();
    TweenArgs grow;
    grow.to = Vector3(3.0f);
    grow.time = 15.0f;
    grow.easeType = "linear";
    Tween::ScaleTo(gameObject(), grow);
}

void MushroomW::Pickup() {
    // Looked up again in case Start has not run yet or found none.
    if (!invController) invController = FindObjectOfType<InventoryController>();
    if (!invController) {
        Warn(*this, "no InventoryController; the mushroom stays");
        return;
    }
    if (transform()->childCount() > 2) transform()->GetChild(2)->gameObject()->SetActive(false);
    ShowMessage("");
    StartCoroutine(MoveToPlayerInventory());
    invController->AddItem("Mushrooms", 1, false);
}

// The flight is a coroutine of this object, so destroying it any sooner would cut the flight
// short.
void MushroomW::EndOfMoveToPlayerInventory() { Destroy(gameObject()); }

KELD_REGISTER(MushroomW, WorldItem).Field("invController", &MushroomW::invController);

}  // namespace keld
