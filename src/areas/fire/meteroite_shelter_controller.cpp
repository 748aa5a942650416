/*
 * Sells entry through a number lock. Interact hooks EnterPressed to the pad's shared event;
 * EnterPressed unhooks itself, then either ends in Fail or takes the coins and starts Open, which
 * plays the lever and then the jaw. The open flag turns away later clicks and answers, and
 * KeldSaveManager_OnKeldLoaded turns it back into the finished pose.
 */
#include "areas/fire/meteroite_shelter_controller.h"

#include "frame/game_controller.h"
#include "frame/num_pad_controller.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

namespace {
constexpr float kRiddleSeconds = 15.0f;
// Open and the load handler share these two angles, so a restored shelter stands exactly where the
// animation would have left it.
constexpr float kLeverAngle = 20.0f;
constexpr float kJawAngle = -7.2f;

void Trigger(const char* name) {
    if (QuestManager* quests = QuestManager::instance.get()) quests->CallTrigger(name);
}
}  // namespace

void MeteroiteShelterController::Start() {
    InteractableObject::Start();
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    if (!inventory) inventory = FindObjectOfType<InventoryController>();
    // Covers a flag that is already set when the object starts, without waiting for a load event.
    KeldSaveManager_OnKeldLoaded();
}

void MeteroiteShelterController::OnEnable() {
    KeldSaveManager::OnKeldLoaded.Add(this, &MeteroiteShelterController::KeldSaveManager_OnKeldLoaded);
}

void MeteroiteShelterController::OnDisable() {
    KeldSaveManager::OnKeldLoaded.Remove(this, &MeteroiteShelterController::KeldSaveManager_OnKeldLoaded);
}

void MeteroiteShelterController::Interact() {
    // 1. Nothing while the player travels between waypoints, or once open.
    if ((inventory && inventory->playerMoving) || open) return;
    if (gameScript) gameScript->ShowMessage(kRiddle, kRiddleSeconds);
    // 2. One listener, however often the shelter is clicked before Enter.
    if (!waitingForNumber_) {
        NumPadController::OnEnterPressed.Add(this, &MeteroiteShelterController::EnterPressed);
        waitingForNumber_ = true;
    }
    if (numPad) numPad->SetActive(true);
    Trigger("ClickedSnakeHeadLever");
}

void MeteroiteShelterController::StopListening() {
    if (!waitingForNumber_) return;
    NumPadController::OnEnterPressed.Remove(this, &MeteroiteShelterController::EnterPressed);
    waitingForNumber_ = false;
}

void MeteroiteShelterController::EnterPressed(int numberEntered) {
    // Unhooks before judging the number, so a wrong answer also uses up the click and the pad is
    // heard again only after another Interact.
    StopListening();
    if (open) return;
    // The number is judged before the purse. With the default 280, entering 279 gives "Incorrect"
    // whatever the player owns, while 280 without the coins gives "Not Enough Coins" and takes
    // nothing.
    if (numberEntered != correctNumber) {
        Fail("Incorrect");
    } else if (inventory && inventory->HasItem("Coins", kPrice)) {
        inventory->RemoveItem("Coins", kPrice);
        StartCoroutine(Open());
    } else {
        Fail("Not Enough Coins");
    }
}

void MeteroiteShelterController::Fail(const std::string& message) {
    // The riddle stays: the next click starts over.
    if (aud && failClip) aud->PlayOneShot(failClip);
    if (gameScript) gameScript->ShowMessage(message);
}

Routine MeteroiteShelterController::Open() {
    Trigger("SnakeHeadOpened");
    // Set before the first wait, so clicks and answers that come while the lever and jaw still
    // move are already refused.
    open = true;
    if (gameScript) gameScript->StopMessage();
    if (Collider* col = GetComponent<Collider>()) col->SetEnabled(false);
    if (aud) aud->Play();
    if (lever)
        Tween::RotateTo(lever.get(), {.to = Vector3(kLeverAngle, 0.0f, 0.0f), .time = 1.0f,
                                      .easeType = "easeinoutcubic", .isLocal = true});
    // Matches the lever's one-second turn, so the jaw starts when the lever has come to rest. The
    // jaw's two-second turn runs on after this routine has ended.
    co_yield WaitForSeconds(1.0f);
    if (jawAud) jawAud->Play();
    if (jaw)
        Tween::RotateTo(jaw.get(), {.to = Vector3(kJawAngle, 0.0f, 0.0f), .time = 2.0f,
                                    .easeType = "easeoutbounce", .isLocal = true});
}

// Sets the end angles directly instead of tweening them, and does nothing while the shelter is
// closed.
void MeteroiteShelterController::KeldSaveManager_OnKeldLoaded() {
    if (!open) return;
    if (Collider* col = GetComponent<Collider>()) col->SetEnabled(false);
    if (lever) lever->transform()->SetLocalEulerAngles(Vector3(kLeverAngle, 0.0f, 0.0f));
    if (jaw) jaw->transform()->SetLocalEulerAngles(Vector3(kJawAngle, 0.0f, 0.0f));
}

KELD_REGISTER(MeteroiteShelterController, InteractableObject)
    .Field("gameScript", &MeteroiteShelterController::gameScript)
    .Field("inventory", &MeteroiteShelterController::inventory)
    .Field("jawAud", &MeteroiteShelterController::jawAud)
    .Field("failClip", &MeteroiteShelterController::failClip)
    .Field("correctNumber", &MeteroiteShelterController::correctNumber)
    .Field("numPad", &MeteroiteShelterController::numPad)
    .Field("lever", &MeteroiteShelterController::lever)
    .Field("jaw", &MeteroiteShelterController::jaw)
    .Field("open", &MeteroiteShelterController::open)
    .Method("EnterPressed", &MeteroiteShelterController::EnterPressed)
    .Method("KeldSaveManager_OnKeldLoaded", &MeteroiteShelterController::KeldSaveManager_OnKeldLoaded)
    .Method("Open", &MeteroiteShelterController::Open);

}  // namespace keld
