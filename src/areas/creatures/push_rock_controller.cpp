/*
 * Asks the player whether to push a rock and plays its fall on a yes. Interact opens the prompt
 * with a callback, the answer sets hasFallen and starts the director, and OnLoaded replays the end
 * of the fall for a rock already down. The prompt is withdrawn when the rock is disabled or
 * destroyed.
 */
#include "areas/creatures/push_rock_controller.h"

#include "frame/choices.h"
#include "frame/game_controller.h"
#include "platform/director.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

void PushRockController::Start() {
    InteractableObject::Start();
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    if (!inventoryController) inventoryController = FindObjectOfType<InventoryController>();
    // The save manager may have restored the rock before this object's enable step listened.
    OnLoaded();
}

void PushRockController::OnEnable() {
    loaded_.Subscribe(this);
}

void PushRockController::OnDisable() {
    loaded_.Unsubscribe(this);
    StopAsking();
}

void PushRockController::OnDestroy() { StopAsking(); }

Choices* PushRockController::Prompt() const { return choices ? choices->GetComponent<Choices>() : nullptr; }

void PushRockController::Interact() {
    // 1.
    if (inventoryController && inventoryController->playerMoving) return;
    if (hasFallen) return;
    // An open prompt may be waiting on another question, so this press does not replace it.
    if (choices && choices->activeSelf()) return;
    Choices* prompt = Prompt();
    if (!prompt) {
        WarnOnce(*this, "choices", "PushRockController has no yes/no prompt; the press is ignored");
        return;
    }
    // 2. The answer goes to this rock alone.
    choices->SetActive(true);
    prompt->Ask(this, [this](bool isYes) { Choices_OnChoiseSelected(isYes); });
    if (gameScript) gameScript->ShowMessage("Push?", kPromptSeconds);
}

void PushRockController::Choices_OnChoiseSelected(bool isYes) {
    // 3.
    if (!isYes) return;
    // Set before the director is tried, so the rock counts as fallen and asks no more even when no
    // sequence can play.
    hasFallen = true;
    if (director)
        director->Play();
    else
        Warn(*this, "PushRockController has no director; the rock does not fall");
}

void PushRockController::StopAsking() {
    if (Choices* prompt = Prompt()) prompt->Withdraw(this);
}

void PushRockController::OnLoaded() {
    if (!hasFallen || !director) return;
    // The time goes in before Play, so the sequence starts at 3 s; a second call only starts it
    // there again.
    director->time = kFallenTime;
    director->Play();
}

KELD_REGISTER(PushRockController, InteractableObject)
    .Field("hasFallen", &PushRockController::hasFallen)
    .Field("director", &PushRockController::director)
    .Field("choices", &PushRockController::choices)
    .Field("gameScript", &PushRockController::gameScript)
    .Field("inventoryController", &PushRockController::inventoryController)
    .Method("Choices_OnChoiseSelected", &PushRockController::Choices_OnChoiseSelected)
    .Method("OnLoaded", &PushRockController::OnLoaded);

}  // namespace keld
