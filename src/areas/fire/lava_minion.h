#pragma once
// The lava minion: a small lava creature on a navigation agent that walks
// between a point in the lava and the player's waypoint. It starts hostile;
// a click opens communication and three nods of the player's head, each
// answered, make it a friend. A friend plays fetch with the thrown lava
// bones: the first throw brings back the magma shell, the second puts the
// shell down and fetches the bone, every later one puts the bone it holds
// down as a pickup and fetches the new one. Only the friendship is saved.
#include <cstdint>
#include <string>
#include <vector>

#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Animator;
class Collider;
class HintObject;
class LavaBoneSpawnManager;
class NavMeshAgent;

enum class LavaMinionIntractionState : std::int32_t {
    NotIntract = 0,
    FirstClick = 1,
    isPlayersFirstInteraction = 2,
    isPlayersSecondInteraction = 3,
    isPlayersThirdInteraction = 4,
};

enum class LavaMinionMovementState : std::int32_t {
    isWalking = 0,
    stopNearToPlayer = 1,
    stopInLava = 2,
};

class LavaMinion : public Clickable {
public:
    static inline Ref<LavaMinion> Instance;
    LavaMinionMovementState movementCurrentState = LavaMinionMovementState::isWalking;
    LavaMinionIntractionState intractionCurrentState = LavaMinionIntractionState::NotIntract;
    std::vector<Ref<Transform>> WalkingPoints;  // [0] in the lava, [1] beyond the player's waypoint
    Ref<Transform> MainCamera;                  // not read
    Ref<Transform> magmaShell;
    Ref<Transform> MinionHandOrigin;
    Ref<Transform> DropingPoint;
    Ref<Transform> centerCamera;  // the player's head
    Ref<GameObject> hintObj;
    Ref<Transform> player;
    bool isLavaMinionfriend = false;  // saved when the scene lists it
    bool isMagmaShellDropped = false;
    bool playerCanInteractByHead = false;
    float MinionRuningSpeed = 3.5f;
    float xMinAngle = 0.0f, xMaxAngle = 0.0f, timeAllowForHeadMovement = 0.0f;  // not read
    Ref<HintObject> hintScript;
    Ref<Animator> MinionAnim;
    Ref<NavMeshAgent> MinionAgent;
    float timeCounter = 0.0f;  // not read
    bool playerInArea = false;
    bool playerLookedDown = false, playerLookedUp = false, startingFromDown = false, startingFromUp = false;
    bool respondingToHeadMovement = false;
    Ref<LavaBoneSpawnManager> lavaBoneSpawner;
    int boneLandPlace = 0;
    Ref<Collider> throwingPlaceCollider;
    Ref<AudioSource> aud;
    std::vector<AudioClipRef> audioClips;
    Coroutine walkPlayAnimationSequence;
    Coroutine randomAudioSequence;

    void OnEnable() override;
    void OnDisable() override;
    void OnLoaded();
    void OnTriggerEnter(Collider* other) override;
    void FixedUpdate() override;
    void OnPointerDown() override;
    void OnLavaBoneThrow();

    Routine WalkPlayAnimation(std::string animName, bool value, float waitTime, Ref<Transform> destination);
    Routine RandomAudio();
    void RespondToHeadMovement();
    Routine WaitToGoLavaMinon();
    Routine WaitToPutMagmaShell(Ref<GameObject> bone);
    Routine WaitToGoLavaMinonBone(Ref<GameObject> bone);

private:
    void Hint(const char* text);
    void SendTo(const Transform* target);
    void SetBool(const char* name, bool value);
    Routine Window(bool down);
    Routine AnswerPause();
    Routine WaitForArrival();
    void ArriveInLava();
    // Back to the player with `bone` in the hand; a bone that is gone or no
    // longer thrown by then leaves the hand empty.
    void WalkBackWith(GameObject* bone);
};

// The trigger volume around the player's standing place: tells the minion
// whether the player is inside.
class LavaMinionPlayerTrigger : public Behaviour {
public:
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
};

}  // namespace keld
