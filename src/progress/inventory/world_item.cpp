/*
 * Takes a world object from a press to a bag entry. The pointer handlers set `pointerEnter` and
 * press or refill the budget; Update waits for both, then calls the kind's Pickup and shows the
 * hint. Pickup normally goes through FlyIntoBag, which starts the flight coroutine and adds the
 * entry. SetVariables finds the player, bag and panel and is run again by later steps that miss
 * one of them. `inInventory`, set by the flight, keeps a taken item hidden when it is enabled or a
 * save is loaded.
 */
#include "progress/inventory/world_item.h"

#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "platform/render_settings.h"
#include "platform/tween.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

namespace {

// With 41 waits, each of the three flight phases lasts at least about a second.
constexpr float kStep = 0.025f;       // flight parameter per step, and the wait after each step
// Over 41 steps this makes 369 degrees, slightly more than a full turn.
constexpr float kSpinPerStep = 9.0f;  // degrees of yaw per spin step
constexpr float kAheadOfBag = 3.0f;   // the turning point lies this far ahead of the bag...
constexpr float kBelowBag = 1.0f;     // ...and this far below it
constexpr const char* kLookedAt = "lookedAt";
constexpr const char* kAncient = "Ancient";
constexpr const char* kTornPaper = "Torn Paper";
constexpr const char* kTornPaperText = "Has writing on it";
constexpr const char* kLineBreakMark = " enter ";

// `what` must not be empty: an empty search text matches at every position, and the loop would not
// end.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

}  // namespace

// ---- replaceable steps ----

void WorldItem::Start() {
    SetVariables();
    budget.Refill();
    WirePointerEvents();
}

void WorldItem::Update() {
    // Both flags are reset before Pickup runs, so the next frame does not take the item again;
    // another pickup needs the pointer to enter anew and the budget to be spent again.
    if (!pointerEnter || !budget.Spent()) return;
    pointerEnter = false;
    budget.Refill();
    Pickup();
    // An empty text asks for the bag entry's own title and description.
    ShowMessage("");
}

// The base item takes nothing, yet a spent budget still shows its hint.
void WorldItem::Pickup() {}

void WorldItem::EndOfMoveToPlayerInventory() { HideHolder(); }

void WorldItem::OnPointerDown() {
    // The player may have been missing at start, so a press looks again before giving up. A press
    // out of reach is ignored without a message.
    if (!player) SetVariables();
    if (!player) return;
    if (WithinReach(*this, *player)) budget.Press();
}

void WorldItem::OnEnable() {
    // Subscribing comes before hiding: if hiding disables this item at once, OnDisable then has a
    // subscription to remove.
    KeldSaveManager::OnKeldLoaded.Add(this, &WorldItem::OnLoaded);
    if (inInventory) HideHolder();
}

void WorldItem::OnLoaded() {
    if (inInventory) HideHolder();
}

void WorldItem::OnDisable() { KeldSaveManager::OnKeldLoaded.Remove(this, &WorldItem::OnLoaded); }

// ---- set-up ----

void WorldItem::SetVariables() {
    // 1. The item's own sound source.
    aud = GetComponent<AudioSource>();

    // 2. The player, its bag, this item's entry, the carried bag and the hint panel.
    if (GameObject* rig = GameObject::FindWithTag("Player")) {
        player = rig->transform();
        Transform* bagHolder = rig->transform()->childCount() > 1 ? rig->transform()->GetChild(1) : nullptr;
        // Looked up again on every call, so a bag that has gone does not linger here. The child
        // count test above keeps index 1 in range.
        inventoryController = bagHolder ? bagHolder->gameObject()->GetComponent<InventoryController>() : nullptr;
        if (InventoryController* bag = inventoryController.get()) {
            invItem = InventoryItemRef(bag, inventoryItemNumber);
            if (!invItem)
                Warn(*this, "the bag has no entry " + std::to_string(inventoryItemNumber) +
                           "; the item's hint stays empty");
            if (!inventoryBag && !bag->localMenuObjects.empty() && bag->localMenuObjects[0])
                inventoryBag = bag->localMenuObjects[0]->transform();
        } else {
            invItem = InventoryItemRef();
            Warn(*this, "no InventoryController on child 1 of \"" + rig->name + "\"");
        }
        // A panel set in the scene wins over the search; the script is then taken from whichever
        // panel is in use.
        if (!hintObj)
            if (HintObject* panel = FindObjectOfType<HintObject>()) hintObj = panel->gameObject();
        hintScript = hintObj ? hintObj->GetComponent<HintObject>() : nullptr;
    } else {
        WarnOnce(*this, "player", "no object tagged \"Player\"; presses on the item do not count");
    }

    // 3. The item's own animator.
    myAnim = GetComponent<Animator>();

    // 4. The renderers that take the flight material: all but the particles'.
    renderersToChange.clear();
    // The list is emptied first because this method runs repeatedly; otherwise each call would add
    // the same renderers again.
    for (Renderer* r : GetComponentsInChildren<Renderer>())
        if (!r->gameObject()->GetComponent<ParticleSystem>()) renderersToChange.push_back(r);
}

// ---- the flight into the bag ----

Routine WorldItem::MoveToPlayerInventory() {
    // The flight may run on another behaviour (a character handing over a
    // reward), so it checks after every wait that the item is still there.
    const Ref<WorldItem> self(this);
    // A plain pointer may be held across the waits only because `self` is checked after each one,
    // before `go` is used again.
    GameObject* go = gameObject();

    // 1. Sound, the taken flag and the flight material.
    if (!inventoryBag) SetVariables();
    if (pickupSound) {
        if (aud)
            aud->PlayOneShot(pickupSound);
        else
            Warn(go->name, "no AudioSource for the pickup sound");
    }
    // Set before the first wait, so an item disabled and enabled again in mid-flight hides itself.
    inInventory = true;
    if (inventoryMat)
        for (const auto& r : renderersToChange)
            if (r) r->SetSharedMaterial(inventoryMat);

    // 2. Face the bag along the view; the item stops animating and colliding.
    Transform* bagTransform = inventoryController ? inventoryController->transform() : nullptr;
    // Only the camera's yaw is taken, which keeps the bag's forward direction level however far
    // the player looks up or down. The turning point below depends on this, so the rotation must
    // come first.
    if (bagTransform) {
        if (Camera* cam = Camera::main())
            bagTransform->SetRotation(Euler(0.0f, cam->transform()->eulerAngles().y, 0.0f));
        else
            Warn(go->name, "no main camera; the bag keeps its rotation for the flight");
    }
    if (myAnim) myAnim->SetEnabled(false);
    // PutAwayHolderOrCopy switches the collider on again.
    if (Collider* col = GetComponent<Collider>()) col->SetEnabled(false);

    // 3. The turning point ahead of and below the bag. Without a bag the
    // approach stays where the item lies.
    const Vector3 start = transform()->position();
    Vector3 turningPoint = start;
    if (bagTransform) {
        const Vector3 at = bagTransform->position();
        const Vector3 ahead = bagTransform->forward();
        // A bag at (2, 1, 5) facing (0, 0, 1) gives the point (2, 0, 8).
        turningPoint = Vector3(at.x + kAheadOfBag * ahead.x, at.y - kBelowBag, at.z + kAheadOfBag * ahead.z);
    } else {
        Warn(go->name, "no bag to fly toward");
    }

    // 4. Approach. The parameter counts in single precision: 41 steps.
    for (float t = 0.0f; t < 1.0f; t += kStep) {
        Tween::MoveUpdate(go, Lerp(start, turningPoint, t), kStep);
        co_yield WaitForSeconds(kStep);
        if (!self) co_return;
    }

    // 5. Spin.
    Vector3 angles = transform()->eulerAngles();
    // The yaw is summed in `angles` and not read back from the transform, so each step adds its
    // full 9 degrees however far the tween has come.
    for (float t = 0.0f; t < 1.0f; t += kStep) {
        angles.y += kSpinPerStep;
        Tween::RotateUpdate(go, angles, kStep);
        co_yield WaitForSeconds(kStep);
        if (!self) co_return;
    }

    // 6. Into the bag, following it while the player moves, and shrinking.
    // Without a carried bag the item shrinks where it is.
    const Vector3 scale = transform()->localScale;
    // Scale and position are captured before the loop so that each step interpolates from the same
    // start: at t = 0.5 the item has half its scale. Reading them inside would compound the
    // shrinking.
    const Vector3 from = transform()->position();
    for (float t = 0.0f; t < 1.0f; t += kStep) {
        if (inventoryBag) Tween::MoveUpdate(go, Lerp(from, inventoryBag->position(), t), kStep);
        Tween::ScaleUpdate(go, Lerp(scale, Vector3(0.0f), t), kStep);
        co_yield WaitForSeconds(kStep);
        if (!self) co_return;
    }

    // 7.
    EndOfMoveToPlayerInventory();
}

// ---- hint ----

void WorldItem::ShowMessage(const std::string& hintText) {
    if (!invItem) SetVariables();
    if (!hintScript) {
        Warn(*this, "no hint panel; the hint is not shown");
        return;
    }
    // A given text is shown as it is, under an empty title, and needs no bag entry.
    if (!hintText.empty()) {
        hintScript->ShowMessage("", hintText);
        return;
    }
    const InventoryItem* entry = invItem.get();
    if (!entry) {
        Warn(*this, "no bag entry " + std::to_string(inventoryItemNumber) + " for the hint");
        return;
    }
    std::string title = entry->itemName;
    // The number is this object's own amount, not the bag's count: 5 here gives "5 Ancient...",
    // whatever is already held.
    if (title.starts_with(kAncient)) title = std::to_string(goldAmountW) + " " + title;
    const std::string description =
        entry->itemName == kTornPaper ? std::string(kTornPaperText) : ReplaceAll(entry->itemDescription, kLineBreakMark, "\n");
    hintScript->ShowMessage(title, description);
}

// ---- pointer ----

void WorldItem::PointerEnter() {
    pointerEnter = true;
    if (myAnim) myAnim->SetBool(kLookedAt, true);
}

void WorldItem::PointerExit() {
    pointerEnter = false;
    if (myAnim) myAnim->SetBool(kLookedAt, false);
    // Presses made during one look do not carry over to the next.
    budget.Refill();
}

// ---- helpers ----

InventoryController* WorldItem::SceneBag() {
    // One more lookup is made before giving up; callers must stop on null.
    if (!inventoryController) SetVariables();
    if (!inventoryController)
        Warn(*this, "no bag to put the item in; it stays in the world");
    return inventoryController.get();
}

// The bag is checked before anything starts, so without one the item neither flies nor counts. The
// entry is added without waiting for the flight to end, so the item is already held while it is
// still moving.
void WorldItem::FlyIntoBag(const std::string& itemName, bool saveGame) {
    InventoryController* bag = SceneBag();
    if (!bag) return;
    StartCoroutine(MoveToPlayerInventory());
    bag->AddItem(itemName, saveGame);
}

// The parent is switched off when there is one, and everything else beneath it disappears too.
void WorldItem::HideHolder() {
    Transform* parent = transform()->parent();
    (parent ? parent->gameObject() : gameObject())->SetActive(false);
}

// An object under a parent is hidden with its collider on, ready to be shown again; one without a
// parent is destroyed.
void WorldItem::PutAwayHolderOrCopy() {
    if (Collider* c = GetComponent<Collider>()) c->SetEnabled(true);
    if (Transform* parent = transform()->parent())
        parent->gameObject()->SetActive(false);
    else
        Destroy(gameObject());
}

// The two timers live in `budget` but are registered as if they were the item's own fields.
// `invItem` is left out because SetVariables rebuilds it from `inventoryItemNumber`.
KELD_REGISTER(WorldItem, Clickable)
    .Field("gazeTimer", &WorldItem::budget, &PressBudget::gazeTimer)
    .Field("timer", &WorldItem::budget, &PressBudget::timer)
    .Field("pointerEnter", &WorldItem::pointerEnter)
    .Field("myAnim", &WorldItem::myAnim)
    .Field("inventoryBag", &WorldItem::inventoryBag)
    .Field("hintObj", &WorldItem::hintObj)
    .Field("hintScript", &WorldItem::hintScript)
    .Field("inventoryItemNumber", &WorldItem::inventoryItemNumber)
    .Field("inventoryController", &WorldItem::inventoryController)
    .Field("goldAmountW", &WorldItem::goldAmountW)
    .Field("inventoryMat", &WorldItem::inventoryMat)
    .Field("renderersToChange", &WorldItem::renderersToChange)
    .Field("inInventory", &WorldItem::inInventory)
    .Field("player", &WorldItem::player)
    .Field("aud", &WorldItem::aud)
    .Field("pickupSound", &WorldItem::pickupSound)
    .Method("SetVariables", &WorldItem::SetVariables)
    .Method("MoveToPlayerInventory", &WorldItem::MoveToPlayerInventory)
    .Method("ShowMessage", &WorldItem::ShowMessage);

}  // namespace keld
