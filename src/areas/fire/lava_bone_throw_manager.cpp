#include "areas/fire/lava_bone_throw_manager.h"

#include <algorithm>

#include "areas/fire/lava_minion.h"
#include "frame/choices.h"
#include "frame/game_controller.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

namespace {
constexpr const char* kBone = "LavaBone";
}

void LavaBoneThrowManager::Start() {
    Instance = this;
    WorldItem::Start();
    Player = player;
    hintscript = hintScript;
    if (!invScript) invScript = inventoryController;
}

InventoryController* LavaBoneThrowManager::Bag() {
    if (!invScript) invScript = SceneBag();
    return invScript.get();
}

void LavaBoneThrowManager::OnPointerDown() {
    // 1. Only with a bone in the hand, and not while the question is open
    //    (the bag stays usable, so a bone can be taken into the hand again).
    //    A question that another asker took over is no longer open.
    InventoryController* bag = Bag();
    Choices* prompt = choices ? choices->GetComponent<Choices>() : nullptr;
    if (questionOpen_ && !(prompt && prompt->IsAsking(this))) questionOpen_ = false;
    if (!bag || questionOpen_ || !bag->HasItemSelected(kBone)) return;
    if (!prompt) {
        WarnOnce(*this, "choices", "no yes/no prompt in `choices`; no bone can be thrown");
        return;
    }
    // 2.
    if (bag->inventoryOpen) bag->ShowInventory(false);
    // 3. The question, with the answer going to this place alone.
    if (GameObject* rig = GameObject::FindWithTag("Player"))
        if (auto* hub = rig->GetComponent<GameController>()) hub->ShowMessage("Throw?");
    questionOpen_ = true;
    const Ref<LavaBoneThrowManager> self(this);
    prompt->Ask(this, [self](bool yes) {
        if (self) self->OnChoiseSelecteBone(yes);
    });
    bag->ResetCurrentlySelectedItem();
}

void LavaBoneThrowManager::OnChoiseSelecteBone(bool yes) {
    questionOpen_ = false;
    if (!yes) return;
    // A bone that cannot be taken from the bag is not thrown.
    InventoryController* bag = Bag();
    if (!bag || !bag->RemoveItem(kBone)) return;
    StartCoroutine(InstantiateLavaBone());
}

Routine LavaBoneThrowManager::InstantiateLavaBone() {
    // 1. Closed until the minion is back with the player.
    if (col) col->SetEnabled(false);
    // 2. The thrown bone, from the hand's holder.
    if (!LavaBoneThrowPef) {
        Warn(*this, "no thrown-bone template in `LavaBoneThrowPef`; nothing flies");
        co_return;
    }
    Vector3 from = transform()->position();
    if (InventoryController* bag = Bag(); bag && bag->currentlySelectedItemObject)
        from = bag->currentlySelectedItemObject->transform()->position();
    GameObject* bone = Instantiate(LavaBoneThrowPef.get(), from, LavaBoneThrowPef->transform()->rotation());
    LavaClone = bone;
    bone->SetActive(true);
    // 3.
    ThrowedLavaBone.emplace_back(bone);
    throwedLavaBoneNum = static_cast<int>(ThrowedLavaBone.size());
    // 4. The bone has started its flight (and chosen its landing point) by now.
    co_yield WaitForEndOfFrame();
    if (LavaMinion* minion = LavaMinion::Instance.get(); minion && minion->isLavaMinionfriend) minion->OnLavaBoneThrow();
}

bool LavaBoneThrowManager::Listed(const GameObject* bone) const {
    return bone && std::any_of(ThrowedLavaBone.begin(), ThrowedLavaBone.end(),
                               [bone](const Ref<GameObject>& b) { return b.get() == bone; });
}

bool LavaBoneThrowManager::Unlist(GameObject* bone) {
    const auto it = std::find_if(ThrowedLavaBone.begin(), ThrowedLavaBone.end(),
                                 [bone](const Ref<GameObject>& b) { return b.get() == bone; });
    if (it == ThrowedLavaBone.end()) return false;
    ThrowedLavaBone.erase(it);
    throwedLavaBoneNum = static_cast<int>(ThrowedLavaBone.size());
    return true;
}

Transform* LavaBoneThrowManager::Destination(int index) {
    if (index >= 0 && index < static_cast<int>(BoneDestiantionPoint.size()) && BoneDestiantionPoint[index])
        return BoneDestiantionPoint[index].get();
    WarnOnce(*this, "destination", "no landing point " + std::to_string(index) + " in `BoneDestiantionPoint`");
    return nullptr;
}

KELD_REGISTER(LavaBoneThrowManager, WorldItem)
    .Field("LavaBoneThrowPef", &LavaBoneThrowManager::LavaBoneThrowPef)
    .Field("choices", &LavaBoneThrowManager::choices)
    .Field("LavaClone", &LavaBoneThrowManager::LavaClone)
    .Field("BoneDestiantionPoint", &LavaBoneThrowManager::BoneDestiantionPoint)
    .Field("ThrowedLavaBone", &LavaBoneThrowManager::ThrowedLavaBone)
    .Field("throwedLavaBoneNum", &LavaBoneThrowManager::throwedLavaBoneNum)
    .Field("Player", &LavaBoneThrowManager::Player)
    .Field("col", &LavaBoneThrowManager::col)
    .Field("hintscript", &LavaBoneThrowManager::hintscript)
    .Field("invScript", &LavaBoneThrowManager::invScript)
    .Method("OnChoiseSelecteBone", &LavaBoneThrowManager::OnChoiseSelecteBone)
    .Method("InstantiateLavaBone", &LavaBoneThrowManager::InstantiateLavaBone);

}  // namespace keld
