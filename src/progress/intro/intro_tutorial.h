#pragma once
// The tutorial of "Introduction": the player breaks the bottles, which
// reveals two key parts; picking both up brings the bag into view; the key
// is made from them in the bag, the exit marker that then shows is clicked,
// and the giant face clicked with the key selected opens its mouth, which
// shows the menu. From then on the tutorial counts as finished
// ("TutorialFinished" = "true").
#include <string>
#include <vector>

#include "frame/interactable_object.h"
#include "platform/audio.h"
#include "platform/events.h"
#include "platform/routine.h"
#include "progress/inventory/world_item.h"

namespace keld {

class Animator;
class BoxCollider;
class IntroSceneController;
class TextMesh;

class Bottles : public InteractableObject {
public:
    Ref<Animator> anim;
    std::string animTrigger;     // the trigger that breaks them
    Ref<GameObject> introText;   // optional
    Ref<GameObject> keyPartText; // points to the key parts
    SceneEvent brokenEvent;

    void Interact() override;
};

class KeyParts : public WorldItem {
public:
    std::string itemName;  // the bag entry this part adds
    Ref<IntroSceneController> introController;
    Ref<GameObject> keyPartText;  // hidden on pickup
    SceneEvent pickedUpEvent;

    void Pickup() override;
};

// The marker that shows once the key has been made; content activates it.
class KeyExitController : public InteractableObject {
public:
    Ref<GameObject> nextWaypoint;  // leads on to the face
    Ref<GameObject> exitObject;
    SceneEvent keyCreatedEvent, bagClosedEvent;

    void Start() override;
    void Interact() override;
};

// The volume in front of the face: while the tutorial is unfinished, the
// player's arrival shows the hint and makes the face clickable.
class FaceKeyController : public Behaviour {
public:
    Ref<GameObject> text;
    Ref<BoxCollider> faceCollider;

    void OnTriggerEnter(Collider* other) override;
};

// The giant face. Closed, it twitches slightly open now and then; clicked
// with the key selected, it opens for good and shows the menu. It mutters
// to itself throughout.
class FaceMouth : public InteractableObject {
public:
    static constexpr const char* kNeedsKeyText = "With Tutorial Key In Hand";

    Ref<Animator> anim;  // triggers "StartOpen", "NoKey", "SlightlyOpen", "SlightlyClose"; bool "Open"
    Ref<TextMesh> text;
    std::vector<AudioClipRef> faceSounds;  // [0] key taken, [1] no key, [2..] mutterings
    Ref<IntroSceneController> introController;
    SceneEvent needsKeyEvent, hasKeyEvent;
    bool isOpen = false;

    void Start() override;
    void Interact() override;

private:
    Routine ISlightlyOpenLoop();
    Routine ISlightlyCloseLoop();
    Routine IIdleSounds();
    Routine IPlayClip(AudioClipRef clip);
    void SetOwnCollider(bool on);

    Coroutine idleSounds_;
};

}  // namespace keld
