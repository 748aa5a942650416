#pragma once
// Procket, the sleeping rock of the dark area. The dark area wakes it when
// the player first comes in; it stirs once the camera is near its waypoint,
// talks about the torch, and once it has had its say about the torch it
// goes back to sleep and can no longer be pressed. While awake its collider
// stands once in the bag's list of colliders it switches off and on.
#include <vector>

#include "platform/audio.h"
#include "progress/characters/npc.h"

namespace keld {

class Animator;
class Collider;

class ProcketNPC : public NPC {
public:
    static constexpr const char* kTorch = "Torch";
    static constexpr float kSleepSoundDelay = 0.4f;

    bool awake = false;  // saved
    bool startAwakening = false;
    std::vector<AudioClipRef> rockAwaken;  // 0: waking and falling asleep, 1: the sound after it
    Ref<Collider> procCollider;
    float awakenDistance = 3.0f;
    Ref<Transform> awakenWaypoint;
    std::vector<int> conversationsThatCanFinish{0, 1, 2};

    void OnEnable() override;
    Routine AdvanceDialog() override;
    void OnLoaded() override;
    // Called by the dark area when the player first enters it.
    void Awaken();
    Routine WaitAwaken();
    Routine GoBackToSleep();

private:
    void ShowAwake();
    void ListCollider();
    void UnlistCollider();
    // Plays a sound of rockAwaken and gives its length (0 without it).
    float PlaySound(std::size_t index);
    bool CameraNear() const;
};

// On the rock's level-of-detail copy: shows it awake when the rock is.
class ProcketLODController : public Behaviour {
public:
    Ref<ProcketNPC> procket;
    Ref<Animator> anim;

    void OnEnable() override;
};

// Marks the rock's objects; it has no behaviour.
class Procket : public Behaviour {};

}  // namespace keld
