/*
 * Runs a dropping through its timed life: slide, cool down, wait to be taken, shrink away. `Start`
 * schedules `Cooldown`, which schedules `DisappearingDroping`, so the two times add up. `taken_`
 * links the press to that chain: once set, it blocks both a second press and the shrinking.
 */
#include "areas/fire/lavasaurus_dropping.h"

#include "areas/fire/lavasaurus_movement.h"
#include "frame/game_controller.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace keld {

void LavasaurusDropping::Start() {
    WorldItem::Start();
    gameScript = FindObjectOfType<GameController>();
    if (LavasaurusMovement* creature = LavasaurusMovement::Instance.get(); creature && creature->DropingDestinationPoint)
        Tween::MoveTo(gameObject(),
                      {.to = creature->DropingDestinationPoint->position(), .time = 1.0f, .easeType = "linear"});
    // With the defaults the dropping can be taken after 10 seconds and starts to shrink 20 seconds
    // later, 30 after its start.
    Invoke("Cooldown", static_cast<float>(cooldowntime));
}

void LavasaurusDropping::Cooldown() {
    canPickUP = true;
    if (Transform* heat = transform()->GetChild(0)) heat->gameObject()->SetActive(false);
    Invoke("DisappearingDroping", static_cast<float>(disppeartime));
}

void LavasaurusDropping::DisappearingDroping() {
    if (taken_) return;  // already on its way into the bag
    Tween::ScaleTo(gameObject(), {.to = Vector3(0.0f), .time = 0.25f});
    // The delay is a little longer than the 0.25 second tween, so the shrinking is finished before
    // the object goes.
    keld::Destroy(gameObject(), 0.3f);
}

void LavasaurusDropping::OnPointerDown() {
    if (!player) SetVariables();
    if (!player || taken_ || Distance(transform()->position(), player->position()) > kReach) return;
    if (canPickUP) {
        // Leaves before `taken_` is set, so without a bag the dropping can still be pressed again
        // and still times out.
        if (!SceneBag()) return;
        taken_ = true;
        ShowMessage("");
        FlyIntoBag("LavasaurusDroppings", false);
    } else if (gameScript) {
        gameScript->ShowMessage("Too Hot, Wait for sometime", 1.5f);
    }
}

void LavasaurusDropping::EndOfMoveToPlayerInventory() { keld::Destroy(gameObject()); }

KELD_REGISTER(LavasaurusDropping, WorldItem)
    .Field("canPickUP", &LavasaurusDropping::canPickUP)
    .Field("disppeartime", &LavasaurusDropping::disppeartime)
    .Field("cooldowntime", &LavasaurusDropping::cooldowntime)
    .Field("Hintobj", &LavasaurusDropping::Hintobj)
    .Field("gameScript", &LavasaurusDropping::gameScript)
    .Method("Cooldown", &LavasaurusDropping::Cooldown)
    .Method("DisappearingDroping", &LavasaurusDropping::DisappearingDroping);

}  // namespace keld
