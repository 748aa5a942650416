#pragma once
// The 3D quest book the player carries beside the bag. A press on the closed
// book opens it: it glides, turns and grows to its reading pose, its two page
// canvases appear and everything else the player could click is switched off.
// A close control bound on the pages calls ChangeOpenState again, which puts
// the book back and switches everything on again. The quest engine sits on
// the book's object, so hiding the book also holds back the quest cues.
//
// QuestbookController hands the book to the player when the player walks
// into its trigger volume (the book is hidden until then while the tutorial
// is unfinished).
#include <string>
#include <vector>

#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

class Animator;
class Collider;
class InventoryController;
class LocalMenuController;
class MeshRenderer;
class ParticleSystem;

class Questbook : public Clickable {
public:
    static constexpr float kTurnTime = 0.5f;  // opening and closing glide

    Ref<GameObject> leftPageCanvas, rightPageCanvas;
    Ref<LocalMenuController> localMenuController;
    std::vector<Ref<GameObject>> otherLocalMenuObjects;  // hidden while the book is open
    std::vector<Ref<MeshRenderer>> characterTexts;       // hidden while the book is open
    Ref<Animator> animator;                              // triggers "Open" and "Close"
    Ref<AudioSource> bookSource;
    AudioClipRef openingClip, closingClip;
    Ref<Collider> collider;  // the book's own; off while open
    Ref<InventoryController> inventoryController;
    Vector3 openedScale{1.0f}, openedPosition{0.0f}, openedRotation{0.0f};  // reading pose, local
    bool isOpened = false;
    Vector3 closedScale{1.0f}, closedPosition{0.0f}, closedRotation{0.0f};  // carried pose, taken at start
    std::vector<bool> otherLocalMenuObjectsActiveState;
    std::string levelName;  // the active scene's, taken at start

    void Start() override;
    // Opens a closed book or closes an open one; `enableCollider` says
    // whether the book can be pressed again once closed.
    void ChangeOpenState(bool enableCollider);

    void OnPointerDown() override;  // opens a closed book; an open one ignores presses

private:
    void Open();
    void Close(bool enableCollider);
    void GlideTo(const Vector3& scale, const Vector3& position, const Vector3& rotation);
    void SetWorldInteraction(bool on);
};

class QuestbookController : public Behaviour {
public:
    Ref<GameObject> questbook;
    Ref<Collider> questbookCollider;
    Ref<GameObject> questbookText;  // the book's label
    Ref<AudioSource> questbookAudioSource;
    AudioClipRef newQuestClip;
    Ref<ParticleSystem> newQuestParticles;
    Ref<InventoryController> inventoryController;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace keld
