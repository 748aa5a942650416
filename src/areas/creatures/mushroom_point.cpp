/*
 * Runs the pull and regrow cycle of one spot. A press hands the grown mushroom to its own Pickup,
 * puts a clone of the template under the spot and closes the spot until the wait is over.
 * isPickable is the gate: Interact clears it and Startwaiting sets it again.
 */
#include "areas/creatures/mushroom_point.h"

#include "areas/creatures/mushroom_w.h"
#include "frame/game_controller.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

void MushroomPoint::Start() {
    InteractableObject::Start();
    gameScript = FindObjectOfType<GameController>();
}

void MushroomPoint::Interact() {
    // 1. Still growing.
    if (!isPickable) {
        if (gameScript)
            gameScript->ShowMessage("Pulling the other mushrooms out is impossible! \nThey feel like strong rubber!", 3.0f);
        return;
    }

    // 2. The spot's mushroom (its second child) goes into the bag, a new one starts.
    Transform* t = transform();
    MushroomW* mushroom = t->childCount() > 1 ? t->GetChild(1)->gameObject()->GetComponent<MushroomW>() : nullptr;
    // Both checks stand before Pickup, so a press that fails one leaves the spot as it was.
    if (!mushroom) {
        Warn(*this, "no MushroomW on the spot's second child; nothing to pull");
        return;
    }
    if (!mushroomObj) {
        Warn(*this, "no mushroomObj; the spot cannot regrow, so its mushroom stays");
        return;
    }
    mushroom->Pickup();
    GameObject* clone = Instantiate(mushroomObj.get(), t);
    clone->SetActive(true);
    mushroomClone = clone;
    StartCoroutine(Startwaiting());
    // Startwaiting sets the flag only after its wait, so clearing it here holds for all of
    // waitTime.
    isPickable = false;
}

Routine MushroomPoint::Startwaiting() {
    co_yield WaitForSeconds(waitTime);
    // MushroomW::Pickup switches this same third child off; here it comes on as the clone becomes
    // ready.
    if (mushroomClone && mushroomClone->transform()->childCount() > 2)
        mushroomClone->transform()->GetChild(2)->gameObject()->SetActive(true);
    isPickable = true;
}

KELD_REGISTER(MushroomPoint, InteractableObject)
    .Field("waitTime", &MushroomPoint::waitTime)
    .Field("mushroomObj", &MushroomPoint::mushroomObj)
    .Field("mushroomClone", &MushroomPoint::mushroomClone)
    .Field("gameScript", &MushroomPoint::gameScript)
    .Field("isPickable", &MushroomPoint::isPickable)
    .Method("Interact", &MushroomPoint::Interact)
    .Method("Startwaiting", &MushroomPoint::Startwaiting);

}  // namespace keld
