#include "areas/creatures/vase.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace keld {

void Vase::Start() {
    // A trigger set up in the scene decides alone; otherwise only the down entry acts.
    myTrigger = FindOrAddPointerTrigger(*this, {.enter = [this] { OnPointerEnter(); },
                                                .exit = [this] { OnPointerExit(); },
                                                .click = [this] { OnPointerClick(); },
                                                .up = [this] { OnPointerUp(); },
                                                .down = [this] { OnPointerDown(); }});
    // The scene's save manager may wake after this vase's enable step.
    if (broken) LoadBroken();
}

void Vase::OnEnable() {
    if (broken) LoadBroken();
}

void Vase::OnPointerDown() {
    if (broken) return;
    GameObject* player = GameObject::FindWithTag("Player");
    if (!player) {
        WarnOnce(*this, "player", "no object tagged \"Player\"; the press is ignored");
        return;
    }
    if (Distance(transform()->position(), player->transform()->position()) <= kReach) StartCoroutine(DestroyIt());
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
    broken = true;

    // 2. Once they have fallen, they stay where they lie.
    co_yield WaitForSeconds(kFallSeconds);
    for (Collider* collider : GetComponentsInChildren<Collider>(true)) {
        if (Rigidbody* body = collider->GetComponent<Rigidbody>()) body->isKinematic = true;
        collider->SetEnabled(false);
    }
}

void Vase::LoadBroken() {
    HideWhole();
    if (fracturedVaseFallen) fracturedVaseFallen->SetActive(true);
    if (fracturedVaseTogether) fracturedVaseTogether->SetActive(false);
}

void Vase::OnPointerEnter() {}
void Vase::OnPointerExit() {}
void Vase::OnPointerClick() {}
void Vase::OnPointerUp() {}

void VaseLODController::Start() { Mirror(); }
void VaseLODController::OnEnable() { Mirror(); }

void VaseLODController::Mirror() {
    if (!vase) {
        WarnOnce(*this, "vase", "VaseLODController has no vase to mirror");
        return;
    }
    if (!vase->broken) return;
    if (fracturedVaseFallen) fracturedVaseFallen->SetActive(true);
    if (Renderer* own = GetComponent<MeshRenderer>()) own->enabled = false;
}

void VasesController::OnTriggerEnter(Collider* other) {
    if (!other || other->gameObject()->tag != "Player") return;
    for (const Ref<GameObject>& text : textsToEnable)
        if (text) text->SetActive(true);
    for (const Ref<Collider>& collider : collidersToEnable)
        if (collider) collider->SetEnabled(true);
}

KELD_REGISTER(Vase, Behaviour)
    .Field("fracturedVaseTogether", &Vase::fracturedVaseTogether)
    .Field("fracturedVaseFallen", &Vase::fracturedVaseFallen)
    .Field("myTrigger", &Vase::myTrigger)
    .Field("meshRenderer", &Vase::meshRenderer)
    .Field("meshCollider", &Vase::meshCollider)
    .Field("broken", &Vase::broken)
    .Field("aud", &Vase::aud)
    .Method("OnPointerDown", &Vase::OnPointerDown)
    .Method("DestroyIt", &Vase::DestroyIt)
    .Method("LoadBroken", &Vase::LoadBroken)
    .Method("OnPointerEnter", &Vase::OnPointerEnter)
    .Method("OnPointerExit", &Vase::OnPointerExit)
    .Method("OnPointerClick", &Vase::OnPointerClick)
    .Method("OnPointerUp", &Vase::OnPointerUp);

KELD_REGISTER(VaseLODController, Behaviour)
    .Field("vase", &VaseLODController::vase)
    .Field("fracturedVaseFallen", &VaseLODController::fracturedVaseFallen);

KELD_REGISTER(VasesController, Behaviour)
    .Field("textsToEnable", &VasesController::textsToEnable)
    .Field("collidersToEnable", &VasesController::collidersToEnable);

}  // namespace keld
