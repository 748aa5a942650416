#include "areas/fire/lava_bone_w.h"

#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/pool.h"
#include "platform/registry.h"

namespace keld {

namespace {
constexpr float kLifeInWorld = 30.0f;  // seconds
}

void LavaBoneW::OnEnable() { waitSequence = StartCoroutine(ReturnToPoolLater()); }

Routine LavaBoneW::ReturnToPoolLater() {
    co_yield WaitForSeconds(kLifeInWorld);
    ReturnToPool();
}

void LavaBoneW::Pickup() {
    if (flying_) return;
    if (!SceneBag()) return;  // stays in the world, its wait still running
    StopCoroutine(waitSequence);
    waitSequence = Coroutine();
    // The look the flight changes: the flight material, the scale.
    look_.clear();
    for (Renderer* r : GetComponentsInChildren<Renderer>()) look_.push_back({r, r->sharedMaterial()});
    scale_ = transform()->localScale;
    flying_ = true;
    FlyIntoBag(kPoolKey, false);
    ShowMessage("");
}

void LavaBoneW::EndOfMoveToPlayerInventory() {
    if (Collider* c = GetComponent<Collider>()) c->SetEnabled(true);
    inInventory = false;
    ReturnToPool();
}

void LavaBoneW::ReturnToPool() {
    // The pool hands the bone out again, to lie in the world: in its own look.
    for (const Look& l : look_)
        if (l.renderer) l.renderer->SetSharedMaterial(l.material);
    look_.clear();
    if (flying_) transform()->localScale = scale_;
    if (Animator* a = GetComponent<Animator>()) a->SetEnabled(true);
    flying_ = false;
    pointerEnter = false;
    budget.Refill();
    ObjectPool::Return(kPoolKey, gameObject());
}

KELD_REGISTER(LavaBoneW, WorldItem);

}  // namespace keld
