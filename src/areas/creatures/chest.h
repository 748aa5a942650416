#pragma once
// A chest that opens when clicked: at once, or, when it needs a key, only
// with "Key" in the hand, after the unlock sound. Opening says whether
// something lies inside and switches the box collider off, so the pointer
// reaches what is inside. Opened is final; `isOpened` reaches the save file
// through the object's saved-field list.
#include <string>

#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Animator;
class GameController;
class InventoryController;

class Chest : public Clickable {
public:
    PressBudget budget;
    bool pointerEnter = false;
    bool isOpened = false;
    Ref<Animator> myAnim;  // bools "lookedAt" and "opened"; the chest's own unless set
    bool hasItem = false;  // chooses the message on opening
    bool needsKey = false;
    Ref<GameController> gameScript;  // shows the messages
    Ref<Transform> player;
    AudioClipRef chestOpen;
    AudioClipRef chestUnlock;  // its length times the unlock
    Ref<AudioSource> aud;
    Ref<InventoryController> inventoryScript;

    void Start() override;
    void OnEnable() override;
    void Update() override;

    // Records that the key went in, plays the unlock sound, then opens.
    Routine WaitKeyOpen();
    void OpenChest();
    // The opened state without sound or message, for a chest restored open.
    void LoadOpened();

    void PointerEnter() override;
    void PointerExit() override;
    // A press within reach of the player takes one press from the budget.
    void OnPointerDown() override;

private:
    Animator* Anim();
    void Say(const std::string& message);
    void PlayClip(const AudioClipRef& clip);
};

}  // namespace keld
