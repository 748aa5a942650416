/*
 * Puts the challenge to the player when the die is pressed, and can shake the die with a sound.
 * Interact only asks: it shows the text and leaves the answer to PathOfNoReturnController through
 * SubscribeToChoices.
 */
#include "areas/fire/die_of_glory.h"

#include "areas/fire/path_of_no_return_controller.h"
#include "areas/fire/wall_die.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void DieOfGlory::Interact() {
    PathOfNoReturnController* rules = PathOfNoReturnController::instance.get();
    if (!rules || !rules->TakesClicks() || rules->hasBegun) return;
    // An inventoryScript of another type, or none, does not block the press; only a bag that
    // reports movement does.
    if (auto* bag = dynamic_cast<InventoryController*>(inventoryScript.get()); bag && bag->playerMoving) return;
    // A prompt that is already open must not be asked, or subscribed to, a second time.
    if (choices && choices->activeSelf()) return;
    if (!rules->choices && choices) rules->choices = choices;
    // The controller opens the prompt as its own question.
    if (auto* hint = dynamic_cast<HintObject*>(hintScript.get()))
        hint->ShowMessage("", kChallenge, 6.0f);
    else if (hintScript)
        hintScript->ShowMessage("", kChallenge);
    rules->SubscribeToChoices();
}

Routine DieOfGlory::Shake(float duration) {
    if (aud) aud->Play();
    co_yield ShakeDie(transform(), duration, shake_intensity, temp_shake_intensity, originPosition, originRotation);
}

KELD_REGISTER(DieOfGlory, InteractableObject)
    .Field("choices", &DieOfGlory::choices)
    .Field("shake_intensity", &DieOfGlory::shake_intensity);

}  // namespace keld
