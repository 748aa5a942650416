/*
 * Creates bones as copies of a template instead of taking them from the pool. The delayed and the
 * immediate entry both end in SpawnUnder, which does the copying and placing.
 */
#include "areas/fire/lava_bone_spwn_manager.h"

#include "areas/fire/lava_minion.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

void LavaBoneSpwnManager::Start() { Instance = this; }

void LavaBoneSpwnManager::StartSpwningLavaBone(std::string parentName) {
    if (parentName == "1")
        StartCoroutine(SpawnAfter(20.0f, 0));
    else
        StartCoroutine(SpawnAfter(25.0f, 1));
}

// Each call runs its own wait, so several requests can be pending side by side.
Routine LavaBoneSpwnManager::SpawnAfter(float seconds, int point) {
    co_yield WaitForSeconds(seconds);
    // Checked after the wait, so the list counts as it stands when the bone is due. The point is 0
    // or 1, which makes a lower bound needless.
    if (point >= static_cast<int>(SpwnPoints.size()) || !SpwnPoints[point]) {
        Warn(*this, "no spawn point " + std::to_string(point) + " in `SpwnPoints`; no bone is spawned");
        co_return;
    }
    SpawnUnder(SpwnPoints[point].get());
}

void LavaBoneSpwnManager::DropingPointInstiate() {
    LavaMinion* minion = LavaMinion::Instance.get();
    if (!minion || !minion->DropingPoint) {
        Warn(*this, "no minion drop point; no bone is spawned");
        return;
    }
    SpawnUnder(minion->DropingPoint.get());
}

void LavaBoneSpwnManager::SpawnUnder(Transform* parent) {
    if (!LavaBoneObj) {
        Warn(*this, "no bone template in `LavaBoneObj`; no bone is spawned");
        return;
    }
    GameObject* bone = Instantiate(LavaBoneObj.get(), parent->position(), LavaBoneObj->transform()->rotation());
    bone->transform()->SetParent(parent);
    // Applied after parenting, so the bone sits on the parent's origin while its rotation comes
    // from the template.
    bone->transform()->localPosition = Vector3(0.0f);
    // A copy of an inactive template starts inactive too.
    bone->SetActive(true);
    // Only the reference is replaced; bones spawned earlier stay in the scene.
    LavaBoneClone = bone;
}

KELD_REGISTER(LavaBoneSpwnManager, Behaviour)
    .Field("LavaBoneObj", &LavaBoneSpwnManager::LavaBoneObj)
    .Field("ThrowingLavaBone", &LavaBoneSpwnManager::ThrowingLavaBone)
    .Field("SpwnPoints", &LavaBoneSpwnManager::SpwnPoints)
    .Field("LavaBoneClone", &LavaBoneSpwnManager::LavaBoneClone)
    .Method("StartSpwningLavaBone", &LavaBoneSpwnManager::StartSpwningLavaBone)
    .Method("DropingPointInstiate", &LavaBoneSpwnManager::DropingPointInstiate);

}  // namespace keld
