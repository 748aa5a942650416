/*
 * Turns a click on the chest into waking, feeding, a refusal or a hint. OnPointerClick first
 * checks the collider and the distance, then decides from the controller's flags, the animator's
 * "Rest" bool and the item in hand. Feeding runs as a coroutine on LivingChestController and the
 * refusal as one here; both switch a collider off while they run, which is how further clicks are
 * held back. The sound methods share one audio source.
 */
#include "areas/creatures/living_chest.h"

#include "areas/creatures/living_chest_controller.h"
#include "frame/game_controller.h"
#include "platform/log.h"
#include "platform/pointer_events.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void LivingChest::Start() {
    // A player set beforehand is kept; the tag search fills in a missing one.
    if (!player)
        if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    if (!gameController) gameController = FindObjectOfType<GameController>();
    if (!inventoryController) inventoryController = FindObjectOfType<InventoryController>();
    WirePointerEvents();
    // Woken before the save: awake again.
    if (livingChestController && livingChestController->interactedWithLiveingChest && animator &&
        animator->GetBool("Rest"))
        animator->SetBool("Rest", false);
}

void LivingChest::OnPointerClick() {
    LivingChestController* chest = livingChestController.get();
    if (!chest || !player) {
        WarnOnce(*this, "setup", "no livingChestController or player; the click is ignored");
        return;
    }
    if (collider && !collider->enabled()) return;  // feeding, running or done for good
    // A click from exactly 15 units is already too far, and it is dropped without a message.
    if (Distance(transform()->position(), player->position()) >= kReach) return;

    // 1. Shown without the ordinary chest having been opened: it only wakes.
    if (chest->neverInteractedWith) {
        if (animator) animator->SetBool("Rest", false);
        // With the flag cleared, the next click goes on to step 2. LivingChestController::Start
        // also reads it, and from then on shows the living chest instead of the ordinary one.
        chest->neverInteractedWith = false;
        return;
    }

    // 2. Awake or woken.
    chest->interactedWithLiveingChest = true;
    InventoryController* bag = inventoryController.get();
    // Waking takes the whole click, even with the coin in hand; feeding needs another one. A
    // missing bag falls through to the hint.
    if (animator && animator->GetBool("Rest")) {
        animator->SetBool("Rest", false);
        if (chestAudioSource) {
            chestAudioSource->clip = chest->wakeClip;
            chestAudioSource->Play();
        }
    } else if (bag && bag->HasItemSelected("MagicalCoin")) {
        // The coin has to be tested before the general case below, since it is a selected item too
        // and would be refused there. The coroutine is started on the controller and belongs to
        // it.
        chest->StartCoroutine(chest->IGaveCoin());
    } else if (bag && bag->currentlySelectedItem) {
        StartCoroutine(ITriedToGiveIncorrectItem());
    } else {
        Say("Seems to be waiting for something");
    }
}

Routine LivingChest::ITriedToGiveIncorrectItem() {
    // Off for the one second of the defending pose, so OnPointerClick returns early and a second
    // refusal cannot overlap this one.
    if (collider) collider->SetEnabled(false);
    Say("It won't take that");
    if (animator) animator->SetBool("Defend", true);
    co_yield WaitForSeconds(1.0f);
    if (animator) animator->SetBool("Defend", false);
    if (collider) collider->SetEnabled(true);
}

void LivingChest::JumpTurn() {
    if (!chestAudioSource) return;
    // Replaces the source's clip, so it cuts off a wake or feeding sound still playing there; the
    // one-shot sounds below play over it instead.
    chestAudioSource->clip = jumpTurnClip;
    chestAudioSource->Play();
}

void LivingChest::Breath() {
    if (chestAudioSource) chestAudioSource->PlayOneShot(breathClip, 0.15f);
}

void LivingChest::Footstep() {
    // An empty list must leave here, because there is no index to draw from it.
    if (!chestAudioSource || footstepClips.empty()) return;
    // The size is passed as the upper bound, which relies on Range leaving that bound out: four
    // clips need an index from 0 to 3. The cast gives Range signed integers.
    chestAudioSource->PlayOneShot(footstepClips[Random::Engine().Range(0, static_cast<int>(footstepClips.size()))], 0.3f);
}

void LivingChest::LaughClose() {
    if (chestAudioSource) chestAudioSource->PlayOneShot(laughCloseClip, 1.0f);
}

void LivingChest::Say(const std::string& text) {
    if (gameController)
        gameController->ShowMessage(text);
    else
        Warn(*this, "no GameController; \"" + text + "\" is not shown");
}

KELD_REGISTER(LivingChest, Clickable)
    .Field("gameController", &LivingChest::gameController)
    .Field("player", &LivingChest::player)
    .Field("animator", &LivingChest::animator)
    .Field("collider", &LivingChest::collider)
    .Field("inventoryController", &LivingChest::inventoryController)
    .Field("livingChestController", &LivingChest::livingChestController)
    .Field("chestAudioSource", &LivingChest::chestAudioSource)
    .Field("jumpTurnClip", &LivingChest::jumpTurnClip)
    .Field("breathClip", &LivingChest::breathClip)
    .Field("laughCloseClip", &LivingChest::laughCloseClip)
    .Field("footstepClips", &LivingChest::footstepClips)
    .Method("ITriedToGiveIncorrectItem", &LivingChest::ITriedToGiveIncorrectItem)
    .Method("JumpTurn", &LivingChest::JumpTurn)
    .Method("Breath", &LivingChest::Breath)
    .Method("Footstep", &LivingChest::Footstep)
    .Method("LaughClose", &LivingChest::LaughClose);

}  // namespace keld
