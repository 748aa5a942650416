#pragma once
// The lavasaurus beyond the lava gate: it patrols four points and burns the
// player at a touch. While the player is beyond the gate it stops now and
// then with the dropping sound and leaves a dropping behind.
#include <vector>

#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Animator;
class Collider;
class NavMeshAgent;

enum class LavasaurusState : int { Walking = 0, Droping = 1 };

class LavasaurusMovement : public Behaviour {
public:
    static inline Ref<LavasaurusMovement> Instance;
    LavasaurusState currentLavasaurusState = LavasaurusState::Walking;
    Ref<NavMeshAgent> lavasaurusAgent;
    Ref<Animator> LavasurursAnim;
    Ref<GameObject> DropingPef;    // template of a dropping
    Ref<GameObject> DropingClone;  // the last dropping
    Ref<Transform> inventoryBag;   // every dropping's bag target
    std::vector<Ref<Transform>> paths = std::vector<Ref<Transform>>(5);  // [0..3]: the patrol points
    Ref<Transform> DropingSpwnPoint;
    Ref<Transform> DropingDestinationPoint;
    int currentDestination = 0;
    float dropingTime = 10.0f;  // the pause between droppings
    bool isRichToDestination = false;
    Ref<AudioSource> aud;
    Ref<AudioSource> footstepAud;
    AudioClipRef droppingClip;
    std::vector<AudioClipRef> lavasaurusNoiseClips;
    std::vector<AudioClipRef> footstepClips;
    float randomAudioWaitTime = 5.0f;
    bool playingDroppingAudio = false;
    bool playerInside = false;
    bool droppingSequenceRunning = false;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    void OnEnterExitLavaGate(bool isInside);
    void StartWalkingLavasaurus();
    Routine Droping();
    Routine Fade(float fadeValue);
    Routine PlayRandomAudio();
    void PlayFootstepAudio();
    // The closed patrol path, drawn in the scene editor only.
    void OnDrawGizmos() {}

private:
    Transform* PatrolPoint(int index);
    static void PlayRandomClip(AudioSource* source, const std::vector<AudioClipRef>& clips);
};

}  // namespace keld
