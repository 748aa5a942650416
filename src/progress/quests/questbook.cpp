/*
 * Opens and closes the quest book, and hands it over when the player enters a trigger.
 * ChangeOpenState flips between Open and Close, which work as a pair on the page canvases, the
 * other menu objects, the character texts, the world's colliders and the glide between the closed
 * pose, stored in Start, and the opened pose from the fields. QuestbookController hides the book
 * at the start unless the tutorial is finished; its trigger adds the book to the bag's menu
 * objects and shows it.
 */
#include "progress/quests/questbook.h"

#include "platform/analytics.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/local_menu_controller.h"

namespace keld {

void Questbook::Start() {
    // Has to be read before the first glide, since Close brings the book back to exactly this
    // pose. The values are local, to match the local glides.
    closedPosition = transform()->localPosition;
    closedScale = transform()->localScale;
    closedRotation = transform()->localEulerAngles();
    if (animator) animator->keepAnimatorStateOnDisable = true;
    WirePointerEvents();
    levelName = SceneManager::GetActiveScene().name();
}

void Questbook::OnPointerDown() {
    // A press only opens the book; closing goes through ChangeOpenState. The argument has no
    // effect on opening.
    if (!isOpened) ChangeOpenState(true);
}

void Questbook::ChangeOpenState(bool enableCollider) {
    if (isOpened)
        Close(enableCollider);
    else
        Open();
}

void Questbook::Open() {
    // Ends a glide still running from a close just before, which would otherwise pull the book
    // towards the closed pose at the same time.
    Tween::Stop(gameObject());
    const std::string scene = SceneManager::GetActiveScene().name();
    if (scene != "Introduction") Analytics::CustomEvent("QuestbookOpened" + scene);
    if (localMenuController) localMenuController->shouldUpdateRotation = false;
    if (leftPageCanvas) leftPageCanvas->SetActive(true);
    if (rightPageCanvas) rightPageCanvas->SetActive(true);
    if (collider) collider->SetEnabled(false);
    if (animator) animator->SetTrigger("Open");
    if (bookSource) {
        bookSource->clip = openingClip;
        bookSource->Play();
    }
    GlideTo(openedScale, openedPosition, openedRotation);
    // Sized afresh at each opening, so a list changed since cannot be read past its end.
    otherLocalMenuObjectsActiveState.assign(otherLocalMenuObjects.size(), false);
    for (std::size_t i = 0; i < otherLocalMenuObjects.size(); ++i) {
        GameObject* other = otherLocalMenuObjects[i].get();
        if (!other) continue;
        // Read before switching off, so that Close brings back only what was active: with states
        // on, off, on, the second object stays off.
        otherLocalMenuObjectsActiveState[i] = other->activeSelf();
        other->SetActive(false);
    }
    for (const auto& text : characterTexts)
        if (text) text->enabled = false;
    SetWorldInteraction(false);
    isOpened = true;
}

void Questbook::Close(bool enableCollider) {
    Tween::Stop(gameObject());
    if (localMenuController) localMenuController->shouldUpdateRotation = true;
    if (leftPageCanvas) leftPageCanvas->SetActive(false);
    if (rightPageCanvas) rightPageCanvas->SetActive(false);
    // A caller that passes false closes the book but leaves the collider as Open left it,
    // disabled, so the caller has to see to it.
    if (collider && enableCollider) collider->SetEnabled(true);
    if (animator) animator->SetTrigger("Close");
    if (bookSource) {
        bookSource->clip = closingClip;
        bookSource->Play();
    }
    GlideTo(closedScale, closedPosition, closedRotation);
    // Objects added to the list while the book was open have no stored state and are left alone.
    for (std::size_t i = 0; i < otherLocalMenuObjects.size() && i < otherLocalMenuObjectsActiveState.size(); ++i)
        if (otherLocalMenuObjects[i] && otherLocalMenuObjectsActiveState[i]) otherLocalMenuObjects[i]->SetActive(true);
    // Unlike the menu objects, the texts have no stored state: all are enabled, whatever they were
    // before opening.
    for (const auto& text : characterTexts)
        if (text) text->enabled = true;
    SetWorldInteraction(true);
    isOpened = false;
}

void Questbook::GlideTo(const Vector3& scale, const Vector3& position, const Vector3& rotation) {
    GameObject* go = gameObject();
    // Equal time and linear easing keep scale, position and rotation in step. Position and
    // rotation are local, so the book still ends in its place if its parent moves meanwhile.
    Tween::ScaleTo(go, {.to = scale, .time = kTurnTime, .easeType = "linear"});
    Tween::MoveTo(go, {.to = position, .time = kTurnTime, .easeType = "linear", .isLocal = true});
    Tween::RotateTo(go, {.to = rotation, .time = kTurnTime, .easeType = "linear", .isLocal = true});
}

void Questbook::SetWorldInteraction(bool on) {
    // Open passes false and Close true, so the world does not react while the book is open.
    // Without a bag there is nothing to switch, and the book works all the same.
    InventoryController* bag = inventoryController.get();
    if (!bag) return;
    if (bag->waypoints) bag->waypoints->SetActive(on);
    if (bag->vorrelColliders) bag->vorrelColliders->SetActive(on);
    for (const auto& c : bag->otherCollidersToDisableList)
        if (c) c->SetEnabled(on);
}

// ---- handing the book over ----

void QuestbookController::Start() {
    // Anything but the exact text "true" counts as not finished.
    if (PlayerPrefs::GetString("TutorialFinished") != "true" && questbook) questbook->SetActive(false);
}

void QuestbookController::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    if (!questbook) {
        Warn(*this, "no quest book to hand over");
        return;
    }
    // Only the menu entry needs the bag; without one the book is still shown and the cue still
    // plays.
    if (inventoryController) {
        // A new list each time: the old entries, then the book.
        std::vector<Ref<GameObject>> carried = inventoryController->localMenuObjects;
        carried.emplace_back(questbook.get());
        inventoryController->localMenuObjects = std::move(carried);
    }
    questbook->SetActive(true);
    if (questbookCollider) questbookCollider->SetEnabled(true);
    if (questbookText) questbookText->SetActive(true);
    if (questbookAudioSource && newQuestClip) questbookAudioSource->PlayOneShot(newQuestClip, 0.5f);
    if (newQuestParticles) newQuestParticles->Play();
}

KELD_REGISTER(Questbook, Clickable)
    .Field("leftPageCanvas", &Questbook::leftPageCanvas)
    .Field("rightPageCanvas", &Questbook::rightPageCanvas)
    .Field("localMenuController", &Questbook::localMenuController)
    .Field("otherLocalMenuObjects", &Questbook::otherLocalMenuObjects)
    .Field("characterTexts", &Questbook::characterTexts)
    .Field("animator", &Questbook::animator)
    .Field("bookSource", &Questbook::bookSource)
    .Field("openingClip", &Questbook::openingClip)
    .Field("closingClip", &Questbook::closingClip)
    .Field("collider", &Questbook::collider)
    .Field("inventoryController", &Questbook::inventoryController)
    .Field("openedScale", &Questbook::openedScale)
    .Field("openedPosition", &Questbook::openedPosition)
    .Field("openedRotation", &Questbook::openedRotation)
    .Field("isOpened", &Questbook::isOpened)
    .Method("ChangeOpenState", &Questbook::ChangeOpenState);

KELD_REGISTER(QuestbookController, Behaviour)
    .Field("questbook", &QuestbookController::questbook)
    .Field("questbookCollider", &QuestbookController::questbookCollider)
    .Field("questbookText", &QuestbookController::questbookText)
    .Field("questbookAudioSource", &QuestbookController::questbookAudioSource)
    .Field("newQuestClip", &QuestbookController::newQuestClip)
    .Field("newQuestParticles", &QuestbookController::newQuestParticles)
    .Field("inventoryController", &QuestbookController::inventoryController);

}  // namespace keld
