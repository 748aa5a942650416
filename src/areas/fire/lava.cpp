/*
 * Handles the click on the lava by trading one bag item for another. Start collects the
 * references, and OnPointerDown checks the distance, swaps the lamp and shows the matching
 * message.
 */
#include "areas/fire/lava.h"

#include "platform/log.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void Lava::Start() {
    aud = GetComponent<AudioSource>();
    if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    hintScript = hintObj ? hintObj->GetComponent<HintObject>() : FindObjectOfType<HintObject>();
    WirePointerEvents();
}

void Lava::OnPointerDown() {
    if (!player || Distance(transform()->position(), player->position()) > kReach) return;
    InventoryController* bag = FindObjectOfType<InventoryController>();
    // The filled lamp is added only after the bag has accepted the use of the empty one; a refused
    // use falls through to the hot-lava hint.
    if (bag && bag->UseItemInWorld("MagicLamp")) {
        bag->AddItem("LavaLamp", false);
        // Without a source or a clip the lamp is still filled, just silently.
        if (aud && lampFilled) {
            aud->clip = lampFilled;
            aud->Play();
        }
        if (hintScript) hintScript->ShowMessage("Lamp Filled", "Magic Lamp\nfilled with lava.");
        return;
    }
    if (hintScript) hintScript->ShowMessage("Lava", "It's hot.");
}

KELD_REGISTER(Lava, Clickable)
    .Field("hintObj", &Lava::hintObj)
    .Field("hintScript", &Lava::hintScript)
    .Field("player", &Lava::player)
    .Field("aud", &Lava::aud)
    .Field("lampFilled", &Lava::lampFilled);

}  // namespace keld
