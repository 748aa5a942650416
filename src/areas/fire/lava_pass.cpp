/*
 * Turns the enabling of the pass object into either a countdown or an immediate swap back to the
 * inactive item. `LavaPass::OnEnable` checks that nothing is running, measures the distance to the
 * gate, and then calls `StartTimer` or `ResetLavaPass(true)` on the controller. The controller
 * owns the state, `running_` and the countdown text, and its `Timer` coroutine ends in
 * `ResetLavaPass(false)`, so both ways out go through the same item swap.
 */
#include "areas/fire/lava_pass.h"

#include "frame/game_controller.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {

// Enabling is the trigger, so showing the object again during a countdown comes through here too
// and must leave that countdown alone.
void LavaPass::OnEnable() {
    LavaPassController* controller = lavaPassController.get();
    if (!controller) {
        WarnOnce(*this, "controller", "no LavaPassController in `lavaPassController`; the pass does nothing");
        return;
    }
    // One pass at a time: a countdown under way (its text showing) keeps its timer.
    if (controller->running() || (controller->timerText && !controller->timerText->text.empty())) return;
    if (!player || !lavaGate) {
        WarnOnce(*this, "places", "no `player` or `lavaGate`; the pass cannot tell how far the gate is");
        return;
    }
    if (Distance(player->position(), lavaGate->position()) <= kReach) {
        // The first child is what gets selected in the bag; a pass without children hands over its
        // own object.
        Transform* held = transform()->GetChild(0);
        controller->StartTimer(held ? held->gameObject() : gameObject());
        if (QuestManager* quests = FindObjectOfType<QuestManager>())
            quests->CallTrigger("LavapassUsed");
        else
            Warn(*this, "no QuestManager; \"LavapassUsed\" is not recorded");
    } else {
        controller->ResetLavaPass(true);
    }
}

void LavaPassController::StartTimer(GameObject* lavaPass) {
    // Set before the coroutine starts, so a second `OnEnable` is turned away from this moment on.
    running_ = true;
    StartCoroutine(Timer());
    if (!inventory) inventory = FindObjectOfType<InventoryController>();
    if (inventory) {
        inventory->SelectedItem(lavaPass);
        inventory->ShowInventory(false);
    }
}

Routine LavaPassController::Timer() {
    if (candleFlame) {
        candleFlame->startLifetime = secondsActive;
        candleFlame->Play();
    }
    // Shows the value first and then waits a second: 60 shows 60 down to 1 over 60 waits, and 2.5
    // would show 2.5, 1.5 and 0.5 over three waits.
    for (float i = secondsActive; i > 0.0f; i -= 1.0f) {
        if (timerText) timerText->text = FloatToText(i);
        co_yield WaitForSeconds(1.0f);
    }
    // The text and `running_` are both tested by `LavaPass::OnEnable`, so both have to be cleared
    // before another pass can start.
    if (timerText) timerText->text.clear();
    running_ = false;
    ResetLavaPass(false);
}

void LavaPassController::ResetLavaPass(bool tooFar) {
    if (!inventory) inventory = FindObjectOfType<InventoryController>();
    if (!inventory) {
        Warn(*this, "no InventoryController; the pass stays as it is");
        return;
    }
    inventory->RemoveItem("LavaPassActive");
    inventory->AddItem("LavaPassInactive", false);
    // The items are already swapped by now; without a hub only the message is lost.
    GameController* hub = gameScript ? gameScript.get() : FindObjectOfType<GameController>();
    if (!hub) return;
    if (!tooFar)
        hub->ShowMessage("LavaPass deactivated.", 2.0f);
    else if (inventory->inventoryOpen)
        hub->ShowMessage("Too far from\nLava Gate\nto activate.", 5.0f);
}

KELD_REGISTER(LavaPass, Behaviour)
    .Field("player", &LavaPass::player)
    .Field("lavaGate", &LavaPass::lavaGate)
    .Field("lavaPassController", &LavaPass::lavaPassController);

KELD_REGISTER(LavaPassController, Behaviour)
    .Field("inventory", &LavaPassController::inventory)
    .Field("secondsActive", &LavaPassController::secondsActive)
    .Field("candleFlame", &LavaPassController::candleFlame)
    .Field("gameScript", &LavaPassController::gameScript)
    .Field("timerText", &LavaPassController::timerText)
    .Method("StartTimer", &LavaPassController::StartTimer)
    .Method("ResetLavaPass", &LavaPassController::ResetLavaPass)
    .Method("Timer", &LavaPassController::Timer);

}  // namespace keld
