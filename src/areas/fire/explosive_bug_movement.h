#pragma once
// An explosive bug of the nest that blocks the road. It flies between the
// lava and its home spot, follows the player through the chase zone and
// explodes at a touch. Once the empty shell is filled with lava every bug
// goes to the shell for good.
#include <vector>

#include "platform/audio.h"
#include "platform/events.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Animator;
class Collider;
class NavMeshAgent;

enum class BugState : int { GotoLava = 0, GotoOrignalPosition = 1, GotoEmptyShell = 2, FollowPlayer = 3, Explode = 4 };

class ExplosiveBugMovement : public Behaviour {
public:
    BugState BugCurrentState = BugState::GotoLava;
    Ref<NavMeshAgent> ExplosiveBugAgent;
    Ref<Animator> ExlosiveAnimator;
    std::vector<Ref<Transform>> destinationPosition;  // [0] the lava spot, [1] the home spot
    Ref<Transform> eggShellNear;   // where a bug waits when the shell was filled before
    Ref<Transform> MainPlayer;
    Ref<Transform> ShellTransform;
    float SpeedUpBug = 2.0f;
    float DecreseSpeed = 0.0f;  // not read: the lure slows by 1.5
    float BugFollowingTime = 3.0f;
    Ref<AudioSource> aud;
    AudioClipRef explosiveClip;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;

    void SetAgentTarget(Transform* traget);
    void SetAnimation(std::string name, bool setState);
    void CheckForEmptyShell();
    void SetEggTarget();
    void SetTriggerTarget();
    void SetAgentToLava();
    void StopAgent();
    Routine BugInvestigation();
    Routine GoingToExplodeBug();

private:
    Transform* Spot(int index) const;
};

// The chase zone: raises its event whenever the player enters or leaves it.
class BugChaseTriggerScript : public Behaviour {
public:
    using OnPlayerTrigger = void();
    static inline StaticEvent<> onPlayerTrigger;
    static inline Ref<BugChaseTriggerScript> Instance;
    bool isPlayerExit = true;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    void Crossed(Collider* other, bool exit);
};

}  // namespace keld
