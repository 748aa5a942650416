#pragma once
// The item bag of a level scene: the entry list keyed by bag-object name,
// the operations by which the rest of the game adds, tests, uses and removes
// items, one icon held in the player's hand, crafting two items into a third
// by recipe, and opening and closing the bag.
#include <memory>
#include <string>
#include <vector>

#include "frame/layer_hooks.h"
#include "platform/audio.h"
#include "platform/mathf.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "progress/inventory/inventory_item.h"
#include "progress/inventory/recipes.h"

namespace keld {

class Collider;
class GameController;

// What the bag tells, whenever it refreshes, whether it holds the orb magnet
// (the orb fragments in areas/).
class MagnetSensitive {
public:
    virtual ~MagnetSensitive() = default;
    virtual void HasMagnet(bool hasMagnet) = 0;
};

class InventoryController : public PlayerBag {
public:
    Ref<GameObject> inventoryBag;                    // the open bag's icon layout
    std::vector<Ref<GameObject>> localMenuObjects;  // [0] is the carried bag
    Ref<GameObject> waypoints;
    Ref<GameObject> vorrelColliders;
    std::vector<Ref<Collider>> otherCollidersToDisableList;
    Ref<GameObject> hintObj;
    Ref<GameObject> currentlySelectedItemObject;                // gaze holder
    Ref<GameObject> currentlySelectedItemObjectLeftController;  // left-remote holder
    Ref<GameObject> currentlySelectedItemObjectRightController; // right-remote holder
    std::shared_ptr<Recipes> recipesList;
    AudioClipRef bagOpen;
    AudioClipRef bagClose;
    AudioClipRef craftSuccess;
    AudioClipRef craftFail;
    std::vector<InventoryItem> inventoryItems;  // [0] is "Coins"
    bool inventoryOpen = false;
    Ref<GameObject> currentlySelectedItem;  // the icon in the hand
    Ref<Transform> itemParent;              // the slot it came from
    Vector3 prevPos{0.0f};
    Vector3 prevScale{1.0f};
    Quaternion prevRot{1.0f, 0.0f, 0.0f, 0.0f};
    bool playerMoving = false;
    Ref<GameController> gameScript;
    Ref<AudioSource> aud;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    // Every entry named `itemName` becomes held and counts up. Adding never
    // writes the save file; `saveGame` is kept for the callers.
    void AddItem(const std::string& itemName, bool saveGame);
    void AddItem(const std::string& itemName, int numberOfItems, bool saveGame);
    void AddItem(const std::string& itemName, int numberOfItems) = delete;  // would read the count as saveGame
    // Takes from the first held entry named `itemName`; false when none can give that many.
    bool RemoveItem(const std::string& itemName);
    bool RemoveItem(const std::string& itemName, int numberOfItems);
    bool HasItem(const std::string& itemName) const;
    bool HasItem(const std::string& itemName, int numberOfItems) const;
    // The first entry named `itemName` (null when none); its `hasItem` says
    // whether it is held. The pointer stays valid while the list keeps its size.
    InventoryItem* GetItemProperties(const std::string& itemName);
    // An icon is in the hand and it is `itemName` ("any" for any icon).
    bool HasItemSelected(const std::string& itemName) const;
    // The name of the icon in the hand, or "".
    std::string SelectedItem() const;
    // An icon of the open bag was clicked: take it into the hand, or craft
    // it with the one already held.
    void SelectedItem(GameObject* clickedItem);
    // The one way a world object takes an item: only while it is in the hand.
    bool UseItemInWorld(const std::string& itemName);
    bool UseItemInWorld(const std::string& itemName, bool consumeItem);
    // Puts the icon in the hand back in its slot.
    void ResetCurrentlySelectedItem();
    void ShowInventory(bool open) override;
    void PlayerMoving(bool isStarting) override;
    // Where a held item is shown: the connected remote's holder, else the gaze holder.
    Transform* GetSelectedItemAreaTranform();

private:
    void UpdateInventory();
    int ContainsRecipe(const std::vector<std::string>& neededItems) const;
    Routine PlayClip(AudioClipRef clip, float volume);
    void StartPlayClip(const AudioClipRef& clip, float volume);
    void PlayBagSound(const AudioClipRef& clip);
    void SetListedColliders(bool on);
    void PausePlayerTweens(bool pause);
    void OnLoaded();
    GameObject* FindIcon(const std::string& itemSceneObjectName) const;

    Coroutine playClip_;
};

}  // namespace keld
