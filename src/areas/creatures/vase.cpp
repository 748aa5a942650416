/*
 * Breaks a vase pressed by a player within reach, and shows it broken again later. The flag
 * `broken` links the steps: DestroyIt sets it, OnPointerDown refuses once it is set, and Start and
 * OnEnable answer it with LoadBroken. A distant copy mirrors the flag from its vase, and a
 * separate volume switches on texts and colliders when the player enters.
 */
#include "areas/creatures/vase.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace keld {

void Vase::Start() {
    // A trigger set up in the scene decides alone; otherwise only the down entry acts.
    WirePointerEvents();
    // The scene's save manager may wake after this vase's enable step.
    if (broken) LoadBroken();
}

void Vase::OnEnable() {
    // A vase broken during play and then enabled again changes here from its loose pieces to the
    // fallen set.
    if (broken) LoadBroken();
}

void Vase::OnPointerDown() {
    if (broken) return;
    Ref<Transform> player;  // looked up at each press
    // The order matters: `player` is dereferenced only after the lookup has filled it.
    if (FindPressingPlayer(*this, player) && WithinReach(*this, *player)) StartCoroutine(DestroyIt());
}

void Vase::HideWhole() {
    if (meshRenderer) meshRenderer->enabled = false;
    if (meshCollider) meshCollider->SetEnabled(false);
}

Routine Vase::DestroyIt() {
    // 1. The whole vase gives way to its pieces.
    HideWhole();
    if (fracturedVaseTogether) fracturedVaseTogether->SetActive(true);
    if (aud) aud->Play();
    // Set before the wait, so a second press while the pieces fall does nothing.
    broken = true;

    // 2. Once they have fallen, they stay where they lie.
    co_yield WaitForSeconds(kFallSeconds);
    for (Collider* collider : GetComponentsInChildren<Collider>(true)) {
        // Made kinematic before its collider goes, since a body still under gravity would fall
        // through the ground.
        if (Rigidbody* body = collider->GetComponent<Rigidbody>()) body->isKinematic = true;
        collider->SetEnabled(false);
    }
}

// Only sets fixed states, without sound or wait, so running it from both OnEnable and Start gives
// the same result.
void Vase::LoadBroken() {
    HideWhole();
    if (fracturedVaseFallen) fracturedVaseFallen->SetActive(true);
    if (fracturedVaseTogether) fracturedVaseTogether->SetActive(false);
}

void VaseLODController::Start() { Mirror(); }
void VaseLODController::OnEnable() { Mirror(); }

void VaseLODController::Mirror() {
    if (!vase) {
        WarnOnce(*this, "vase", "VaseLODController has no vase to mirror");
        return;
    }
    // The flag is read at start and at enable, not followed in between; a whole vase changes
    // nothing here.
    if (!vase->broken) return;
    if (fracturedVaseFallen) fracturedVaseFallen->SetActive(true);
    if (Renderer* own = GetComponent<MeshRenderer>()) own->enabled = false;
}

void VasesController::OnTriggerEnter(Collider* other) {
    if (!other || other->gameObject()->tag != "Player") return;
    // Nothing here switches these off again, and a second entry repeats the same settings.
    for (const Ref<GameObject>& text : textsToEnable)
        if (text) text->SetActive(true);
    for (const Ref<Collider>& collider : collidersToEnable)
        if (collider) collider->SetEnabled(true);
}

KELD_REGISTER(Vase, Clickable)
    .Field("fracturedVaseTogether", &Vase::fracturedVaseTogether)
    .Field("fracturedVaseFallen", &Vase::fracturedVaseFallen)
    .Field("meshRenderer", &Vase::meshRenderer)
    .Field("meshCollider", &Vase::meshCollider)
    .Field("broken", &Vase::broken)
    .Field("aud", &Vase::aud)
    .Method("DestroyIt", &Vase::DestroyIt)
    .Method("LoadBroken", &Vase::LoadBroken);

KELD_REGISTER(VaseLODController, Behaviour)
    .Field("vase", &VaseLODController::vase)
    .Field("fracturedVaseFallen", &VaseLODController::fracturedVaseFallen);

KELD_REGISTER(VasesController, Behaviour)
    .Field("textsToEnable", &VasesController::textsToEnable)
    .Field("collidersToEnable", &VasesController::collidersToEnable);

}  // namespace keld
