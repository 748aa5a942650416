#include "areas/creatures/chest.h"

#include "frame/game_controller.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {

namespace {

constexpr const char* kKey = "Key";
constexpr const char* kLookedAt = "lookedAt";
constexpr const char* kOpened = "opened";
constexpr const char* kNeedsKey = "Can't open chest,\nit needs a key.";
constexpr const char* kSomethingInside = "There is something inside!";
constexpr const char* kNothingInside = "There is nothing inside.";
constexpr const char* kChestClicked = "ChestClicked";
constexpr const char* kChestOpened = "ChestOpened";

void Trigger(const std::string& owner, const char* triggerName) {
    if (QuestManager* quests = QuestManager::instance.get())
        quests->CallTrigger(triggerName);
    else
        Warn(owner, "no QuestManager; \"" + std::string(triggerName) + "\" is not recorded");
}

}  // namespace

void Chest::Start() {
    // 1. The player, the chest's source and the bag.
    if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    aud = GetComponent<AudioSource>();
    inventoryScript = FindObjectOfType<InventoryController>();
    budget.Refill();

    // 2. The pointer entries.
    WirePointerEvents();

    // 3. A chest restored open shows open.
    if (isOpened) LoadOpened();
}

void Chest::OnEnable() {
    if (isOpened) LoadOpened();
}

void Chest::Update() {
    // 1. Only while pointed at, which shows as "lookedAt".
    if (!pointerEnter) return;
    if (Animator* anim = Anim()) anim->SetBool(kLookedAt, true);

    // 2. Once the budget is spent.
    if (!budget.Spent()) return;
    pointerEnter = false;
    budget.Refill();

    // 3. A chest without a lock opens.
    if (!needsKey) {
        OpenChest();
        return;
    }

    // 4. The key in the hand unlocks it...
    InventoryController* bag = FindObjectOfType<InventoryController>();
    if (bag && bag->UseItemInWorld(kKey)) {
        StartCoroutine(WaitKeyOpen());
        return;
    }

    // 5. ...anything else does not.
    Say(kNeedsKey);
    Trigger(gameObject()->name, kChestClicked);
}

Routine Chest::WaitKeyOpen() {
    // The key has left the bag: the chest counts as opened from now on, so a
    // save made while the lock turns keeps the chest open instead of losing
    // the key. The lid itself opens once the unlock sound has played.
    isOpened = true;
    Trigger(gameObject()->name, kChestOpened);
    PlayClip(chestUnlock);
    co_yield WaitForSeconds(chestUnlock ? chestUnlock->length : 0.0f);
    OpenChest();
}

void Chest::OpenChest() {
    Say(hasItem ? kSomethingInside : kNothingInside);
    if (BoxCollider* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
    if (Animator* anim = Anim()) anim->SetBool(kOpened, true);
    isOpened = true;
    PlayClip(chestOpen);
}

void Chest::LoadOpened() {
    if (BoxCollider* box = GetComponent<BoxCollider>()) box->SetEnabled(false);
    if (Animator* anim = Anim()) anim->SetBool(kOpened, true);
}

void Chest::PointerEnter() { pointerEnter = true; }

void Chest::PointerExit() {
    pointerEnter = false;
    budget.Refill();
    if (Animator* anim = Anim()) anim->SetBool(kLookedAt, false);
}

void Chest::OnPointerDown() { SpendPressBudget(*this, player, budget); }

Animator* Chest::Anim() {
    if (!myAnim) myAnim = GetComponent<Animator>();
    return myAnim.get();
}

void Chest::Say(const std::string& message) {
    if (gameScript)
        gameScript->ShowMessage(message);
    else
        Warn(*this, "no gameScript; the message \"" + message + "\" is not shown");
}

void Chest::PlayClip(const AudioClipRef& clip) {
    if (!aud) aud = GetComponent<AudioSource>();
    if (!aud) {
        Warn(*this, "no AudioSource; the chest's sound is not played");
        return;
    }
    aud->clip = clip;
    aud->Play();
}

KELD_REGISTER(Chest, Clickable)
    .Field("gazeTimer", &Chest::budget, &PressBudget::gazeTimer)
    .Field("timer", &Chest::budget, &PressBudget::timer)
    .Field("pointerEnter", &Chest::pointerEnter)
    .Field("isOpened", &Chest::isOpened)
    .Field("myAnim", &Chest::myAnim)
    .Field("hasItem", &Chest::hasItem)
    .Field("needsKey", &Chest::needsKey)
    .Field("gameScript", &Chest::gameScript)
    .Field("player", &Chest::player)
    .Field("chestOpen", &Chest::chestOpen)
    .Field("chestUnlock", &Chest::chestUnlock)
    .Field("aud", &Chest::aud)
    .Field("inventoryScript", &Chest::inventoryScript)
    .Method("WaitKeyOpen", &Chest::WaitKeyOpen)
    .Method("OpenChest", &Chest::OpenChest)
    .Method("LoadOpened", &Chest::LoadOpened);

}  // namespace keld
