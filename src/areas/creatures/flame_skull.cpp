/*
 * Plays a skull's burst as a timed sequence and puts an already burst skull straight into its end
 * state. Interact starts Destroy, which raises isDestroyed and bursting_ together; OnLoaded reads
 * both to tell a burst restored from a save from one that is playing now. FlameSkullLODController
 * has no state of its own: it reads isDestroyed from the skull and hides its copy to match.
 */
#include "areas/creatures/flame_skull.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "progress/inventory/world_item.h"

namespace keld {

namespace {

// Null for an object at the top of the scene; the callers then leave the parent step out.
GameObject* ParentObject(const Component& c) {
    Transform* parent = c.transform()->parent();
    return parent ? parent->gameObject() : nullptr;
}

}  // namespace

void FlameSkull::Start() {
    InteractableObject::Start();
    // The save manager may have restored the skull before this object's enable step listened.
    OnLoaded();
}

void FlameSkull::OnEnable() {
    loaded_.Subscribe(this);
}

void FlameSkull::OnDisable() {
    loaded_.Unsubscribe(this);
}

void FlameSkull::Interact() {
    if (isDestroyed || bursting_) return;
    StartCoroutine(Destroy());
}

Routine FlameSkull::Destroy() {
    // 1.
    bursting_ = true;
    // Raised before the first wait, so a save made during the burst loads as burst. bursting_
    // keeps OnLoaded from hiding the skull halfway through.
    isDestroyed = true;
    if (aud) {
        aud->clip = destroyClip;
        aud->Play();
    }
    if (flameParticles) flameParticles->SetActive(true);
    co_yield WaitForSeconds(kFlameSeconds);
    // 2.
    if (skullTop) skullTop->SetActive(false);
    if (skullBottom) skullBottom->SetActive(false);
    if (tornPaper) tornPaper->SetActive(true);
    // The skull lies under the parent switched off next, so that step has to come last, 1.5 + 1.0
    // = 2.5 s after the click.
    co_yield WaitForSeconds(kPaperSeconds);
    // 3.
    if (GameObject* parent = ParentObject(*this)) parent->SetActive(false);
}

void FlameSkull::ShowTornPaper() const {
    if (!tornPaper) return;
    const WorldItem* item = tornPaper->GetComponent<WorldItem>();
    // A paper without a WorldItem counts as not taken and is shown. One in the bag is left as it
    // is, not hidden.
    if (!item || !item->inInventory) tornPaper->SetActive(true);
}

void FlameSkull::OnLoaded() {
    // Start calls this too, so it can run more than once; repeating it changes nothing further.
    if (!isDestroyed || bursting_) return;
    ShowTornPaper();
    if (GameObject* parent = ParentObject(*this)) parent->SetActive(false);
}

void FlameSkullLODController::Start() { Check(); }
void FlameSkullLODController::OnEnable() { Check(); }

void FlameSkullLODController::Check() {
    if (!flameSkull) {
        WarnOnce(*this, "skull", "FlameSkullLODController has no flameSkull to mirror");
        return;
    }
    if (!flameSkull->isDestroyed) return;
    // Asked for here as well, so the paper appears even when the skull's own Start has not run
    // yet.
    flameSkull->ShowTornPaper();
    GameObject* parent = ParentObject(*this);
    if (parent)
        if (Collider* collider = parent->GetComponent<Collider>()) collider->SetEnabled(false);
    // The parent was looked up beforehand; without one, switching off this object is all that
    // happens.
    gameObject()->SetActive(false);
    if (parent) parent->SetActive(false);
}

KELD_REGISTER(FlameSkull, InteractableObject)
    .Field("isDestroyed", &FlameSkull::isDestroyed)
    .Field("flameParticles", &FlameSkull::flameParticles)
    .Field("skullTop", &FlameSkull::skullTop)
    .Field("skullBottom", &FlameSkull::skullBottom)
    .Field("tornPaper", &FlameSkull::tornPaper)
    .Field("destroyClip", &FlameSkull::destroyClip)
    .Method("Destroy", &FlameSkull::Destroy)
    .Method("OnLoaded", &FlameSkull::OnLoaded);

KELD_REGISTER(FlameSkullLODController, Behaviour).Field("flameSkull", &FlameSkullLODController::flameSkull);

}  // namespace keld
