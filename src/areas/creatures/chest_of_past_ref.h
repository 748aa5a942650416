#pragma once
// The chest of the past: it opens once (in "Tolvanir" only after the ghost
// has vanished) to music, and every later click lifts its scroll up to be
// read until a button is pressed, then lays it back. `isOpen` reaches the
// save file through the object's saved-field list.
#include <string>

#include "frame/interactable_object.h"
#include "platform/routine.h"

namespace keld {

class GameController;
class Animator;
class GhostNPC;

class ChestOfPastRef : public InteractableObject {
public:
    static constexpr float kMoveSeconds = 1.5f;
    static constexpr float kTurnSeconds = 1.0f;
    static constexpr float kMusicDelaySeconds = 1.0f;

    Ref<Animator> animator;
    Ref<GameController> gameController;
    bool isOpen = false;
    Ref<Transform> ShowPosition;
    Ref<Transform> DestinationPostion;
    Ref<GameObject> Scroll;  // with an animator
    Ref<GhostNPC> ghostNPC;
    AudioClipRef magicalMusic;

    void Start() override;
    void Interact() override;

    Routine OpenChest();
    Routine PutItemDown();
    // Ends in the first frame in which the key `keyCode` (the left mouse
    // button, "Mouse0") or any button of the headset or its remotes goes down.
    Routine waitForKeyPress(std::string keyCode);

    bool scrollShown() const { return scrollShown_; }

private:
    void ShowScroll();
    void PlayMusic();
    bool MayOpen() const;

    bool opening_ = false;
    bool scrollShown_ = false;
};

}  // namespace keld
