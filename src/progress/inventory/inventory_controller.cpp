/*
 * Keeps the player's items, the one item in the hand and the open or closed state of the bag.
 * inventoryItems holds the counts; adding and removing change it and then call UpdateInventory,
 * which shows or hides the icons to match. Clicking an icon moves it into the hand, and clicking a
 * second one tries to craft from the pair. The slot and pose saved when an icon is taken are what
 * ResetCurrentlySelectedItem puts back, so removals empty the hand before they touch the counts.
 * ShowInventory switches the world around the player off and on with the bag.
 */
#include "progress/inventory/inventory_controller.h"

#include <algorithm>
#include <climits>

#include "frame/game_controller.h"
#include "platform/engine.h"
#include "platform/headset.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/render_settings.h"
#include "platform/tween.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"

namespace keld {

namespace {

// As the argument of HasItemSelected this matches whatever is in the hand.
constexpr const char* kAnyItem = "any";
constexpr const char* kLayoutName = "InventoryLayout";
// Items with special handling. Items are matched by name throughout, so these must equal the names
// of the icon objects and of their entries in inventoryItems.
constexpr const char* kSingingShell = "SingingShell";
constexpr const char* kPitifulOrb = "PitifulOrb";
constexpr const char* kWaterBottle = "WaterBottle";
constexpr const char* kEmptyBottle = "EmptyBottle";
constexpr const char* kOrbMagnet = "OrbMagnet";
constexpr float kCraftVolume = 0.2f;

void SetColliderOn(GameObject* go, bool on) {
    if (auto* col = go->GetComponent<Collider>()) col->SetEnabled(on);
}

// Other icons are left alone, even if they carry an AudioSource.
void SetSingingShellPlaying(GameObject* icon, bool on) {
    if (icon->name != kSingingShell) return;
    auto* source = icon->GetComponent<AudioSource>();
    if (!source) return;
    if (on)
        source->Play();
    else
        source->Stop();
}

void SetAllActive(const std::vector<Ref<GameObject>>& objects, bool on) {
    for (const auto& go : objects)
        if (go) go->SetActive(on);
}

void SetActiveIfSet(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// Child 0 or child 1 of the holder's parent is active: the remote it sits on is the one in use.
bool LeftRemoteInUse(GameObject* leftHolder) {
    if (!leftHolder) return false;
    Transform* parent = leftHolder->transform()->parent();
    if (!parent) return false;
    for (int i = 0; i < 2 && i < parent->childCount(); ++i)
        if (parent->GetChild(i)->gameObject()->activeInHierarchy()) return true;
    return false;
}

}  // namespace

// ---- life cycle ----

void InventoryController::OnEnable() { KeldSaveManager::OnKeldLoaded.Add(this, &InventoryController::OnLoaded); }

// Pairs with the Add in OnEnable, so a load does not call a disabled controller.
void InventoryController::OnDisable() { KeldSaveManager::OnKeldLoaded.Remove(this, &InventoryController::OnLoaded); }

void InventoryController::Start() {
    // Without a preference under the scene's name, the icons are set from the authored list here;
    // with one, that is left to OnLoaded.
    if (!PlayerPrefs::HasKey(SceneManager::GetActiveScene().name())) UpdateInventory();
    aud = GetComponent<AudioSource>();
    if (!aud) Warn("InventoryController", *this, "no AudioSource on the object");
}

// Loading can change what is held, so the icons are refreshed, and an item taken into the hand
// before the load goes back to its slot.
void InventoryController::OnLoaded() {
    UpdateInventory();
    ResetCurrentlySelectedItem();
    playerMoving = false;
}

// ---- name-keyed operations ----

void InventoryController::AddItem(const std::string& itemName, bool saveGame) { AddItem(itemName, 1, saveGame); }

void InventoryController::AddItem(const std::string& itemName, int numberOfItems, bool /*saveGame*/) {
    // Adding never writes the save file; progress reaches the disk at the save points.
    if (numberOfItems <= 0) return;
    // The loop does not stop at a match, so entries sharing the name each get the amount. An
    // unknown name changes nothing.
    for (auto& item : inventoryItems) {
        if (item.itemSceneObjectName != itemName) continue;
        item.hasItem = true;
        // The test comes before the sum because signed overflow is undefined. With 2147483646 held
        // and 5 added, the limit is 2147483642, so the count stops at 2147483647.
        item.numberOfItems =
            item.numberOfItems > INT_MAX - numberOfItems ? INT_MAX : item.numberOfItems + numberOfItems;
        UpdateInventory();
        // Runs after the new count is stored, so a quest that looks at the bag finds the added
        // items.
        if (QuestManager::instance) QuestManager::instance->CheckForUpdatedQuests();
    }
}

// Removes one item from the first held entry of that name. The hand is emptied first, even if
// nothing is then removed, so a held icon is back in its slot before UpdateInventory may hide it.
bool InventoryController::RemoveItem(const std::string& itemName) {
    ResetCurrentlySelectedItem();
    for (auto& item : inventoryItems) {
        if (item.itemSceneObjectName != itemName || !item.hasItem) continue;
        // A held entry authored with a count of 0 still gives up its single item.
        item.numberOfItems = std::max(item.numberOfItems, 1) - 1;
        // Counts of 0 and 1 both end at 0 here and the entry is no longer held; a count of 3
        // becomes 2 and stays.
        if (item.numberOfItems == 0) item.hasItem = false;
        UpdateInventory();
        return true;
    }
    return false;
}

// Takes the whole amount or nothing: asking for 5 with 3 held returns false and leaves the 3. The
// hand is emptied even when the request is refused.
bool InventoryController::RemoveItem(const std::string& itemName, int numberOfItems) {
    ResetCurrentlySelectedItem();
    if (numberOfItems <= 0) return false;
    for (auto& item : inventoryItems) {
        if (item.itemSceneObjectName != itemName || !item.hasItem || item.numberOfItems < numberOfItems) continue;
        item.numberOfItems -= numberOfItems;
        if (item.numberOfItems == 0) item.hasItem = false;
        UpdateInventory();
        return true;
    }
    return false;
}

// Goes by the hasItem flag alone, so a held entry with a count of 0 still counts as owned. The
// first entry of that name decides.
bool InventoryController::HasItem(const std::string& itemName) const {
    for (const auto& item : inventoryItems)
        if (item.itemSceneObjectName == itemName) return item.hasItem;
    return false;
}

// Needs both the flag and the count: a held entry with a count of 0 passes the check above but
// fails this one for 1.
bool InventoryController::HasItem(const std::string& itemName, int numberOfItems) const {
    for (const auto& item : inventoryItems)
        if (item.itemSceneObjectName == itemName) return item.hasItem && item.numberOfItems >= numberOfItems;
    return false;
}

// Points into inventoryItems, so the result must not be kept across a change to the list's size. A
// change made through it shows on the icon only after the next UpdateInventory. Unknown names give
// null.
InventoryItem* InventoryController::GetItemProperties(const std::string& itemName) {
    for (auto& item : inventoryItems)
        if (item.itemSceneObjectName == itemName) return &item;
    return nullptr;
}

// An empty hand matches nothing, not even "any".
bool InventoryController::HasItemSelected(const std::string& itemName) const {
    if (!currentlySelectedItem) return false;
    return itemName == kAnyItem || currentlySelectedItem->name == itemName;
}

std::string InventoryController::SelectedItem() const { return currentlySelectedItem ? currentlySelectedItem->name : ""; }

bool InventoryController::UseItemInWorld(const std::string& itemName) { return UseItemInWorld(itemName, true); }

bool InventoryController::UseItemInWorld(const std::string& itemName, bool consumeItem) {
    // 1. Only the item in the hand can be used; one lying in the bag never is.
    if (!currentlySelectedItem || currentlySelectedItem->name != itemName) return false;
    // 2. The icon goes back to its slot.
    ResetCurrentlySelectedItem();
    // 3. One is used up; the orb never is.
    if (consumeItem && itemName != kPitifulOrb) RemoveItem(itemName);
    // 4. Pouring the water out leaves the bottle.
    if (itemName == kWaterBottle) AddItem(kEmptyBottle, false);
    // True means the item was in the hand, whether or not one was used up.
    return true;
}

// ---- the hand ----

void InventoryController::SelectedItem(GameObject* clickedItem) {
    if (!clickedItem) {
        Warn("InventoryController.SelectedItem", "no clicked icon");
        return;
    }

    // 1. An empty hand takes the clicked icon.
    if (!currentlySelectedItem) {
        Transform* icon = clickedItem->transform();
        currentlySelectedItem = clickedItem;
        // Slot and local pose must be saved before the icon gets a new parent;
        // ResetCurrentlySelectedItem has no other record of them.
        itemParent = icon->parent();
        prevPos = icon->localPosition;
        prevRot = icon->localRotation;
        prevScale = icon->localScale;

        GameObject* holder = nullptr;
        bool onRemote = false;
        // With a controller connected, the left remote's holder is used if that remote is in use,
        // otherwise the right one. If that holder is not set, the general holder below takes the
        // icon.
        if (gameScript && gameScript->isControllerConnected) {
            holder = LeftRemoteInUse(currentlySelectedItemObjectLeftController)
                         ? currentlySelectedItemObjectLeftController.get()
                         : currentlySelectedItemObjectRightController.get();
            onRemote = holder != nullptr;
        }
        if (!holder) holder = currentlySelectedItemObject;
        if (holder) {
            icon->SetParent(holder->transform());
            // Half size applies only on a remote. prevScale was saved earlier, so the return to
            // the slot restores full size.
            if (onRemote) icon->localScale *= 0.5f;
            icon->localPosition = kZero;
        } else {
            Warn("InventoryController", "no hand holder set; the icon stays in its slot");
        }
        // The collider stays off while the icon is in the hand; ResetCurrentlySelectedItem turns
        // it on again.
        SetColliderOn(clickedItem, false);
        SetSingingShellPlaying(clickedItem, true);
        return;
    }

    // 2. A second icon: look for a recipe of the pair in either order.
    const std::string held = currentlySelectedItem->name;
    const std::string clicked = clickedItem->name;
    int index = ContainsRecipe({held, clicked});
    // Recipes compare in order, so for {A, B} holding A and clicking B matches at once, while
    // holding B and clicking A matches only on the second try. The flag records which icon is the
    // recipe's first item.
    const bool heldFirst = index >= 0;
    if (!heldFirst) index = ContainsRecipe({clicked, held});

    // 3. No recipe: the icon goes back and nothing is used up.
    if (index < 0) {
        ResetCurrentlySelectedItem();
        // An earlier craft sound may still be waiting to set the volume back to 1; stopped here,
        // it cannot do so in the middle of the new clip.
        StopCoroutine(playClip_);
        StartPlayClip(craftFail, kCraftVolume);
        return;
    }

    // 4. Craft.
    const Recipe recipe = recipesList->recipes[static_cast<std::size_t>(index)];
    // A recipe that keeps its first item uses up only the second. For {A, B}, holding A removes
    // the clicked B and holding B removes the held B, so A stays either way.
    if (!recipe.firstItemNotConsumed) {
        RemoveItem(held);
        ResetCurrentlySelectedItem();
        RemoveItem(clicked);
    } else if (heldFirst) {
        ResetCurrentlySelectedItem();
        RemoveItem(clicked);
    } else {
        RemoveItem(held);
    }
    AddItem(recipe.craftedItem, false);
    StopCoroutine(playClip_);
    StartPlayClip(craftSuccess, kCraftVolume);
}

// Puts the held icon back as it was before it was taken. With an empty hand it changes nothing, so
// callers need not check first.
void InventoryController::ResetCurrentlySelectedItem() {
    GameObject* icon = currentlySelectedItem;
    if (!icon) {
        currentlySelectedItem = nullptr;
        return;
    }
    SetSingingShellPlaying(icon, false);
    Transform* t = icon->transform();
    if (itemParent) {
        t->SetParent(itemParent, false);
        t->SetAsFirstSibling();
    } else {
        Warn("InventoryController", "the slot of " + icon->name + " is gone; the icon stays where it is");
    }
    // The saved pose is relative to the slot, so it is written after the icon has its old parent
    // back.
    t->localPosition = prevPos;
    t->localRotation = prevRot;
    t->localScale = prevScale;
    SetColliderOn(icon, true);
    currentlySelectedItem = nullptr;
}

// Prefers the left remote, then the right, each only if its holder is set and it is connected,
// then the general holder. Callers must expect null when none of these applies.
Transform* InventoryController::GetSelectedItemAreaTranform() {
    if (currentlySelectedItemObjectLeftController && HeadsetInput::IsControllerConnected(HeadsetController::LeftRemote))
        return currentlySelectedItemObjectLeftController->transform();
    if (currentlySelectedItemObjectRightController && HeadsetInput::IsControllerConnected(HeadsetController::RightRemote))
        return currentlySelectedItemObjectRightController->transform();
    return currentlySelectedItemObject ? currentlySelectedItemObject->transform() : nullptr;
}

// ---- the bag ----

void InventoryController::ShowInventory(bool open) {
    // 1. Face the layout where the player looks.
    if (Camera* cam = Camera::main())
        transform()->SetRotation(Euler(0.0f, cam->transform()->eulerAngles().y, 0.0f));
    else
        Warn("InventoryController.ShowInventory", "no main camera; the bag keeps its facing");

    if (open) {
        // 2. Open.
        PlayBagSound(bagOpen);
        SetActiveIfSet(inventoryBag, true);
        SetAllActive(localMenuObjects, false);
        // HintObject reads this flag and turns the bag towards the player's view only while it is
        // false.
        inventoryOpen = true;
        SetActiveIfSet(waypoints, false);
        SetActiveIfSet(vorrelColliders, false);
        SetListedColliders(false);
        PausePlayerTweens(true);  // a waypoint glide halts while the bag is open
        return;
    }

    // 3. Close.
    PlayBagSound(bagClose);
    // Closing does not empty the hand, so an item selected in the bag can then be used in the
    // world with UseItemInWorld.
    SetActiveIfSet(inventoryBag, false);
    SetAllActive(localMenuObjects, true);
    inventoryOpen = false;
    SetActiveIfSet(waypoints, true);
    SetActiveIfSet(vorrelColliders, true);
    // Closing does not restore earlier states: each collider still in the list is switched on,
    // even one that was off before the bag opened.
    SetListedColliders(true);
    PausePlayerTweens(false);
    // Scaled to zero and not deactivated, because HintObject shows its panel by scale alone and
    // could not bring back an inactive one.
    if (hintObj && hintObj->activeInHierarchy()) hintObj->transform()->localScale = kZero;
    if (gameScript)
        gameScript->StopMessage();
    else
        Warn("InventoryController.ShowInventory", "no GameController set; the message is left");
}

// Bag and craft sounds share one AudioSource, so this replaces a craft clip that is still playing.
void InventoryController::PlayBagSound(const AudioClipRef& clip) {
    if (!aud) return;
    aud->clip = clip;
    aud->Play();
}

void InventoryController::SetListedColliders(bool on) {
    for (const auto& col : otherCollidersToDisableList)
        if (col) col->SetEnabled(on);
}

// Affects the tweens registered on the object tagged "Player", which is looked up anew on each
// call.
void InventoryController::PausePlayerTweens(bool pause) {
    GameObject* player = GameObject::FindWithTag("Player");
    if (!player) {
        Warn("InventoryController.ShowInventory", "no \"Player\" object; no tweens to pause or resume");
        return;
    }
    if (pause)
        Tween::Pause(player);
    else
        Tween::Resume(player);
}

// The menu objects are hidden when a move starts and shown again when it ends.
void InventoryController::PlayerMoving(bool isStarting) {
    playerMoving = isStarting;
    SetAllActive(localMenuObjects, !isStarting);
}

// ---- private steps ----

void InventoryController::UpdateInventory() {
    for (std::size_t i = 0; i < inventoryItems.size(); ++i) {
        InventoryItem& item = inventoryItems[i];
        // Icons are looked up on first need and then kept in the entry, so later refreshes skip
        // the search.
        if (!item.itemSceneObject) item.itemSceneObject = FindIcon(item.itemSceneObjectName);
        if (item.itemSceneObject) item.itemSceneObject->SetActive(item.hasItem);
        // The fragments found are told on each refresh, not only when the magnet changes hands, so
        // one that appeared since the last refresh learns the current state.
        if (item.itemSceneObjectName == kOrbMagnet) {
            const bool held = item.hasItem;
            for (MagnetSensitive* fragment : FindObjectsOfType<MagnetSensitive>()) fragment->HasMagnet(held);
        }
    }
}

// Finds an icon directly under an object named InventoryLayout; inactive ones are included because
// items not held have their icons switched off. If several match, the last one wins.
GameObject* InventoryController::FindIcon(const std::string& itemSceneObjectName) const {
    GameObject* found = nullptr;
    for (Transform* t : GetComponentsInChildren<Transform>(true)) {
        Transform* parent = t->parent();
        if (parent && parent->gameObject()->name == kLayoutName && t->gameObject()->name == itemSceneObjectName)
            found = t->gameObject();
    }
    return found;
}

// The lists must be equal in length, names and order, so a recipe of three items never matches a
// pair. The first match is returned, or -1 if there is none.
int InventoryController::ContainsRecipe(const std::vector<std::string>& neededItems) const {
    if (!recipesList) return -1;
    const auto& recipes = recipesList->recipes;
    for (std::size_t i = 0; i < recipes.size(); ++i)
        if (recipes[i].neededItems == neededItems) return static_cast<int>(i);
    return -1;
}

// Keeps the handle so that the next craft sound can stop this one.
void InventoryController::StartPlayClip(const AudioClipRef& clip, float volume) {
    playClip_ = StartCoroutine(PlayClip(clip, volume));
}

// Takes the clip by value, since a coroutine can outlive the caller's argument.
Routine InventoryController::PlayClip(AudioClipRef clip, float volume) {
    Ref<AudioSource> source = aud;
    if (!source) co_return;
    source->clip = clip;
    source->volume = volume;
    source->Play();
    co_yield WaitForSeconds(clip ? clip->length : 0.0f);
    // The source may be gone after the wait, so it is tested again. Full volume is restored for
    // the bag sounds, which set none themselves.
    if (source) source->volume = 1.0f;
}

// SelectedItem is overloaded, so the cast below picks the version that takes the clicked icon.
KELD_REGISTER(InventoryController, Behaviour)
    .Field("inventoryBag", &InventoryController::inventoryBag)
    .Field("localMenuObjects", &InventoryController::localMenuObjects)
    .Field("waypoints", &InventoryController::waypoints)
    .Field("vorrelColliders", &InventoryController::vorrelColliders)
    .Field("otherCollidersToDisableList", &InventoryController::otherCollidersToDisableList)
    .Field("hintObj", &InventoryController::hintObj)
    .Field("currentlySelectedItemObject", &InventoryController::currentlySelectedItemObject)
    .Field("currentlySelectedItemObjectLeftController", &InventoryController::currentlySelectedItemObjectLeftController)
    .Field("currentlySelectedItemObjectRightController", &InventoryController::currentlySelectedItemObjectRightController)
    .Field("recipesList", &InventoryController::recipesList)
    .Field("bagOpen", &InventoryController::bagOpen)
    .Field("bagClose", &InventoryController::bagClose)
    .Field("craftSuccess", &InventoryController::craftSuccess)
    .Field("craftFail", &InventoryController::craftFail)
    .Field("inventoryItems", &InventoryController::inventoryItems)
    .Field("inventoryOpen", &InventoryController::inventoryOpen)
    .Field("playerMoving", &InventoryController::playerMoving)
    .Field("gameScript", &InventoryController::gameScript)
    .Method("SelectedItem", static_cast<void (InventoryController::*)(GameObject*)>(&InventoryController::SelectedItem))
    .Method("ResetCurrentlySelectedItem", &InventoryController::ResetCurrentlySelectedItem)
    .Method("ShowInventory", &InventoryController::ShowInventory)
    .Method("PlayerMoving", &InventoryController::PlayerMoving);

}  // namespace keld
