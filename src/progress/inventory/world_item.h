#pragma once
// Base of every object lying in the world that the player picks up into the
// bag. A press within reach lowers the press budget; the next frame update
// with the pointer still on the item picks it up (Pickup, chosen by the
// subclass). The flight into the carried bag runs in three phases of 41
// steps, each followed by a 0.025 s wait: ahead of the bag, a spin, then
// into the bag while shrinking. `inInventory`, once restored by a load, keeps
// a taken item hidden.
#include <string>
#include <vector>

#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "progress/inventory/inventory_item_ref.h"

namespace keld {

class Animator;
class HintObject;
class InventoryController;

class WorldItem : public Clickable {
public:
    PressBudget budget;
    bool pointerEnter = false;            // the pointer rests on the item
    Ref<Animator> myAnim;
    Ref<Transform> inventoryBag;          // where the flight ends: the carried bag unless set
    Ref<GameObject> hintObj;              // the hint panel: the scene's first one unless set
    Ref<HintObject> hintScript;
    int inventoryItemNumber = 0;          // this item's bag entry, for the hint texts only
    Ref<InventoryController> inventoryController;
    InventoryItemRef invItem;
    int goldAmountW = 0;                  // shown before the title of "Ancient" items
    MaterialRef inventoryMat;             // worn while flying
    std::vector<Ref<Renderer>> renderersToChange;
    bool inInventory = false;             // taken; saved through the object's saved-field list
    Ref<Transform> player;
    Ref<AudioSource> aud;
    AudioClipRef pickupSound;

    // Replaceable steps, in slot order. Subclasses that replace the start or
    // frame step call these first.
    void Start() override;
    void Update() override;
    virtual void Pickup();
    virtual void EndOfMoveToPlayerInventory();
    void OnPointerDown() override;
    void OnEnable() override;
    virtual void OnLoaded();

    void OnDisable() override;

    // Finds the player, the bag, this item's entry, the hint panel, the
    // animator and the renderers that change material in flight.
    void SetVariables();
    // The flight into the bag; the caller starts it on a behaviour of its own choice.
    Routine MoveToPlayerInventory();
    // "" shows the item's own title and description; any other text shows alone.
    void ShowMessage(const std::string& hintText);

    void PointerEnter() override;
    void PointerExit() override;

protected:
    // The bag the item goes into (found again when empty), or null with a log
    // line. Pickups test it before they start the flight, so an item never
    // leaves the world without arriving in a bag.
    InventoryController* SceneBag();
    // The plain pickup: with a bag, the flight starts and `itemName` goes into the bag.
    void FlyIntoBag(const std::string& itemName, bool saveGame);
    // Hides the object that carries the item: its parent, or the item itself at the root.
    void HideHolder();
    // The end of a flight of an item that may be a copy made in play: its
    // collider back on, its holder hidden, or the item destroyed when it has none.
    void PutAwayHolderOrCopy();
};

}  // namespace keld
