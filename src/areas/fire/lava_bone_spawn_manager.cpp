/*
 * Supplies bones from the shared object pool in two ways. Interact serves the player at the pile
 * and uses ableToPickup as a gate that Rest reopens, while InstantiateLavaBoneAtMinionDropPoint
 * lays a bone down at the minion and ignores that gate.
 */
#include "areas/fire/lava_bone_spawn_manager.h"

#include "areas/fire/lava_bone_w.h"
#include "areas/fire/lava_minion.h"
#include "platform/log.h"
#include "platform/pool.h"
#include "platform/registry.h"

namespace keld {

namespace {
constexpr float kBoneScale = 0.6f;
constexpr float kRest = 1.0f;  // seconds between two bones
}  // namespace

void LavaBoneSpawnManager::Interact() {
    // 1.
    if (!ableToPickup) return;
    // 2. A bone from the pool, at the pile, straight into the bag.
    GameObject* go = ObjectPool::Take(LavaBoneW::kPoolKey, transform()->position(), transform()->rotation());
    // Leaves before the gate closes, so a press that got no bone costs no waiting time.
    if (!go) return;
    go->transform()->localScale = Vector3(kBoneScale);
    if (LavaBoneW* bone = go->GetComponent<LavaBoneW>())
        bone->Pickup();
    else
        Warn(*this, "the pool's \"LavaBone\" object '" + go->name + "' has no LavaBoneW; it lies at the pile");
    // 3.
    ableToPickup = false;
    StartCoroutine(Rest());
}

Routine LavaBoneSpawnManager::Rest() {
    co_yield WaitForSeconds(kRest);
    ableToPickup = true;
}

void LavaBoneSpawnManager::InstantiateLavaBoneAtMinionDropPoint() {
    LavaMinion* minion = LavaMinion::Instance.get();
    if (!minion || !minion->DropingPoint) {
        Warn(*this, "no minion drop point; the fetched bone is not put down");
        return;
    }
    GameObject* go = ObjectPool::Take(LavaBoneW::kPoolKey);
    if (!go) return;
    Transform* t = go->transform();
    // With false the local values are kept instead of the world pose; the next line then puts the
    // bone exactly on the drop point.
    t->SetParent(minion->DropingPoint.get(), false);
    t->localPosition = Vector3(0.0f);
    Transform* pileParent = transform()->parent();
    // World rotation, so the bone lines up with the pile's parent and not with the minion's
    // current heading.
    t->SetRotation(pileParent ? pileParent->rotation() : kIdentityRotation);
    // Relative to the drop point: under a parent scaled by 2, the bone would appear at 1.2.
    t->localScale = Vector3(kBoneScale);
}

KELD_REGISTER(LavaBoneSpawnManager, InteractableObject)
    .Field("ableToPickup", &LavaBoneSpawnManager::ableToPickup)
    .Method("InstantiateLavaBoneAtMinionDropPoint", &LavaBoneSpawnManager::InstantiateLavaBoneAtMinionDropPoint);

}  // namespace keld
