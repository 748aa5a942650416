#pragma once
// The rune door: a stone door with a carved face and nine runes shown on nine
// spots in a shuffled layout. Clicking the face from near by starts the
// puzzle: the view fades, the player stands before the door and the runes
// drop. The player takes them one at a time and puts each on a spot; the
// accept button checks the layout. Every rune back on the spot it was shown
// on opens the door for good; anything else drops the runes again. Leaving
// lifts the runes into the air and shows a new layout.
//
// `puzzleSolved` reaches the save file through the door's saved-field list.
#include <map>
#include <string>
#include <vector>

#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Collider;
class EventTrigger;
class GameController;
class InventoryController;
class VRCameraFade;

class PuzzleDoor : public Behaviour {
public:
    static constexpr int kRunes = 9;

    Ref<GameController> gameController;
    Ref<InventoryController> inventoryController;
    std::vector<Ref<GameObject>> runeTemplates;  // 9
    std::vector<Ref<Transform>> runeSpots;       // 9; spot k is named "k"
    Ref<GameObject> runeGrid;
    Ref<GameObject> doorL;
    Ref<GameObject> doorR;
    Ref<VRCameraFade> camFade;
    Ref<GameObject> eventSystem;
    Ref<GameObject> waypoints;
    Ref<Transform> frontOfDoor;
    Ref<Transform> doorLOpenPosition;
    Ref<Transform> doorROpenPosition;
    Ref<Transform> waypointPosition;
    Ref<Transform> selectedRuneTransform;
    Ref<Transform> player;
    Ref<GameObject> faceEyes;
    Ref<AudioSource> faceAudioSource;
    Ref<AudioSource> puzzleAudioSource;
    AudioClipRef failClip;
    AudioClipRef successClip;
    AudioClipRef stoneDoorClip;
    AudioClipRef runesFallingClip;
    AudioClipRef runeSelectedClip;
    AudioClipRef runePlacedClip;
    Ref<GameObject> localMenuHolder;
    Ref<GameObject> puzzleMenuHolder;
    Ref<Collider> faceCollider;
    Ref<Collider> signCollider;
    std::vector<Ref<Collider>> doorColliders;
    Ref<GameObject> failParticles;
    Ref<GameObject> successParticles;
    Ref<GameObject> runesGroundHitParticles;
    bool puzzleSolved = false;  // saved
    float torqueMultiple = 1.0f;
    std::map<int, int> runeSpotsKey;     // spot -> rune shown there
    std::map<int, int> runeSpotsPlaced;  // spot -> rune the player put there
    std::vector<Ref<GameObject>> spawnedRunes;
    Ref<GameObject> selectedRune;
    bool isFailing = false;
    bool isSuccedding = false;
    bool tryingPuzzle = false;
    bool gravityReversed = false;

    void Start() override;
    // Runes below the height of 6 rise while the player leaves.
    void FixedUpdate() override;

    // Bound to the scene's pointer events.
    void OnClickedFace();
    void RuneSpotSelected(Transform* runeSpot);
    void AcceptButtonOnPointerClick();
    void ExitButtonOnPointerClick(Transform* button);
    void ButtonOnPointerEnter(Transform* button);
    void ButtonOnPointerExit(Transform* button);
    void ShowMessage(const std::string& message);
    // Called by a rune that was clicked.
    void RuneSelected(GameObject* rune);

    // A new layout: makes the runes the first time, then puts each on a free spot.
    void FillRuneSpotsRandom();

    Routine IBegin();
    Routine IFail();
    Routine ISuccess();
    Routine ILeave();

private:
    static constexpr float kReach = 5.0f;
    static constexpr float kRiseCeiling = 6.0f;

    void TryBegin();
    void Leave();
    // Physics on and clickable (layer 0), or kinematic and out of the pointer's way (layer 2).
    void ReleaseRunes();
    void ParkRunes();
    void EnableSpots();
    void PlaySpotParticles(Transform* spot);
    // The rune in hand goes back to the door, so that it takes part in what follows.
    void ReturnHeldRune();
    void OpenWings();
    void SwitchOffDoorColliders();
    void SetEventSystem(bool on);
    void Fade(bool in);
    void PlayOn(AudioSource* source, const AudioClipRef& clip);

    Coroutine failSequence_;
};

// One rune of the door: a click on it hands it to the door.
class Rune : public Clickable {
public:
    Ref<PuzzleDoor> puzzleDoor;  // given by the door when the puzzle begins

    void Start() override;
    void OnPointerClick() override;
};

}  // namespace keld
