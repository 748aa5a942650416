/*
 * Runs the objects of the tutorial, from breaking bottles and collecting key parts to opening the
 * face with the finished key. Each object answers a press by firing its event and switching on the
 * texts or markers of the next step. KeyParts and FaceMouth also report to the scene controller,
 * which shows the bag and the menu. The stored "TutorialFinished" decides at the start whether the
 * face is already open, and using the key sets it.
 */
#include "progress/intro/intro_tutorial.h"

#include "progress/intro/intro_scene_controller.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

namespace {

bool TutorialFinished() { return PlayerPrefs::GetString("TutorialFinished") == "true"; }

}  // namespace

// ---- bottles ----

void Bottles::Interact() {
    if (introText) introText->SetActive(false);
    brokenEvent.Invoke();
    if (anim) anim->SetTrigger(animTrigger);
    // With its collider off the bottle can no longer be hit by a press, so it breaks once.
    if (Collider* own = GetComponent<Collider>()) own->SetEnabled(false);
    if (aud) aud->Play();
    if (keyPartText) keyPartText->SetActive(true);
}

// ---- key parts ----

void KeyParts::Pickup() {
    pickedUpEvent.Invoke();
    if (keyPartText) keyPartText->SetActive(false);
    FlyIntoBag(itemName, false);
    // The controller counts these reports to decide when the bag appears, so each part must report
    // once.
    if (introController) introController->PickedUpKeyParts(itemName);
    else Warn(*this, "no introduction controller to report the key part to");
}

// ---- exit marker ----

void KeyExitController::Start() {
    // This override replaces the base Start, so the base set-up has to be called explicitly.
    InteractableObject::Start();
    if (exitObject) exitObject->SetActive(true);
    keyCreatedEvent.Invoke();
}

void KeyExitController::Interact() {
    bagClosedEvent.Invoke();
    if (InventoryController* bag = FindObjectOfType<InventoryController>()) bag->ShowInventory(false);
    if (nextWaypoint) nextWaypoint->SetActive(true);
    // Done last: the bag is closed and the next waypoint is active before this marker disappears.
    gameObject()->SetActive(false);
}

// ---- the face ----

void FaceKeyController::OnTriggerEnter(Collider* other) {
    // Other objects entering the trigger are ignored, and once the tutorial is finished the face's
    // text and collider are left alone.
    if (!other || !other->gameObject()->CompareTag("Player") || TutorialFinished()) return;
    if (text) text->SetActive(true);
    if (faceCollider) faceCollider->SetEnabled(true);
}

void FaceMouth::SetOwnCollider(bool on) {
    if (Collider* own = GetComponent<Collider>()) own->SetEnabled(on);
}

void FaceMouth::Start() {
    InteractableObject::Start();
    // A finished tutorial brings the face up in the state that a used key leaves: open, not
    // pressable, and twitching towards closed.
    if (TutorialFinished()) {
        if (anim) anim->SetTrigger("StartOpen");
        SetOwnCollider(false);
        isOpen = true;
        StartCoroutine(ISlightlyCloseLoop());
    } else {
        StartCoroutine(ISlightlyOpenLoop());
    }
    // The handle is kept because Interact stops this loop and starts it afresh.
    idleSounds_ = StartCoroutine(IIdleSounds());
}

void FaceMouth::Interact() {
    auto* bag = dynamic_cast<InventoryController*>(inventoryScript.get());
    // An unset or different inventory object makes bag null and leads to the same answer as a
    // missing key.
    if (bag && bag->UseItemInWorld("Key")) {
        hasKeyEvent.Invoke();
        if (introController) introController->MouthOpened();
        if (anim) anim->SetBool("Open", true);
        PlayerPrefs::SetString("TutorialFinished", "true");
        SetOwnCollider(false);
        // Set before the closing loop starts, since that loop runs while isOpen holds; it also
        // ends the opening loop at its next check.
        isOpen = true;
        StartCoroutine(ISlightlyCloseLoop());
        if (text) text->gameObject()->SetActive(false);
        // Restarting the loop brings back its opening pause of at least 2 s, which keeps a mutter
        // from following at once on the opening sound.
        StopCoroutine(idleSounds_);
        idleSounds_ = StartCoroutine(IIdleSounds());
        if (!faceSounds.empty()) StartCoroutine(IPlayClip(faceSounds[0]));
        return;
    }
    needsKeyEvent.Invoke();
    if (anim) anim->SetTrigger("NoKey");
    if (text) text->text = kNeedsKeyText;
    // Sound 1 is the answer without a key, so a list with one sound stays silent here.
    if (faceSounds.size() > 1) StartCoroutine(IPlayClip(faceSounds[1]));
}

Routine FaceMouth::ISlightlyOpenLoop() {
    while (!isOpen) {
        co_yield WaitForSeconds(static_cast<float>(Random::Engine().Range(5, 12)));
        if (anim) anim->SetTrigger("SlightlyOpen");
    }
}

Routine FaceMouth::ISlightlyCloseLoop() {
    while (isOpen) {
        co_yield WaitForSeconds(static_cast<float>(Random::Engine().Range(5, 12)));
        if (anim) anim->SetTrigger("SlightlyClose");
    }
}

// Has no end of its own; it runs until it is stopped through idleSounds_ or its object goes.
Routine FaceMouth::IIdleSounds() {
    co_yield WaitForSeconds(static_cast<float>(Random::Engine().Range(2, 4)));
    for (;;) {
        // Fewer than three sounds leave nothing to mutter.
        if (aud && !aud->isPlaying() && faceSounds.size() > 2) {
            // Sounds 0 and 1 are Interact's answers, so the random pick begins at 2.
            aud->clip = faceSounds[static_cast<std::size_t>(Random::Engine().Range(2, static_cast<int>(faceSounds.size())))];
            aud->Play();
        }
        // The added fraction keeps the mutters from falling into a rhythm of whole seconds.
        const float pause = static_cast<float>(Random::Engine().Range(4, 8)) + Random::Engine().value();
        co_yield WaitForSeconds(pause);
    }
}

Routine FaceMouth::IPlayClip(AudioClipRef clip) {
    if (!aud) co_return;
    if (aud->isPlaying()) {
        const float startVolume = aud->volume;
        for (float elapsed = 0.0f; elapsed < 0.1f; elapsed += Time::deltaTime()) {
            // The factor 10 stretches the 0.1 s to the range 0 to 1: after 0.05 s the volume is
            // half of what it was.
            aud->volume = Mathf::Lerp(startVolume, 0.0f, elapsed * 10.0f);
            co_yield nullptr;
        }
        // The fade leaves the source almost silent, so the volume is raised again before the new
        // clip plays.
        aud->volume = 1.0f;
    }
    aud->clip = std::move(clip);
    aud->Play();
}

KELD_REGISTER(Bottles, InteractableObject)
    .Field("anim", &Bottles::anim)
    .Field("animTrigger", &Bottles::animTrigger)
    .Field("introText", &Bottles::introText)
    .Field("keyPartText", &Bottles::keyPartText)
    .Field("brokenEvent", &Bottles::brokenEvent);

KELD_REGISTER(KeyParts, WorldItem)
    .Field("itemName", &KeyParts::itemName)
    .Field("introController", &KeyParts::introController)
    .Field("keyPartText", &KeyParts::keyPartText)
    .Field("pickedUpEvent", &KeyParts::pickedUpEvent);

KELD_REGISTER(KeyExitController, InteractableObject)
    .Field("nextWaypoint", &KeyExitController::nextWaypoint)
    .Field("exitObject", &KeyExitController::exitObject)
    .Field("keyCreatedEvent", &KeyExitController::keyCreatedEvent)
    .Field("bagClosedEvent", &KeyExitController::bagClosedEvent);

KELD_REGISTER(FaceKeyController, Behaviour)
    .Field("text", &FaceKeyController::text)
    .Field("faceCollider", &FaceKeyController::faceCollider);

// idleSounds_ is left out of the registration: it is a handle to a running coroutine, which Start
// creates anew.
KELD_REGISTER(FaceMouth, InteractableObject)
    .Field("anim", &FaceMouth::anim)
    .Field("text", &FaceMouth::text)
    .Field("faceSounds", &FaceMouth::faceSounds)
    .Field("introController", &FaceMouth::introController)
    .Field("needsKeyEvent", &FaceMouth::needsKeyEvent)
    .Field("hasKeyEvent", &FaceMouth::hasKeyEvent)
    .Field("isOpen", &FaceMouth::isOpen);

}  // namespace keld
