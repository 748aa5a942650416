#pragma once
// Snails that watch the player. The moving snail patrols between two points
// while the player is near and hides, halted, with its eye stalk following
// the player while the player is away; the stationary snail stays out while
// the player is away and withdraws, watching, when the player comes close.
// A trigger volume tells its snail whether the player is near.
#include <vector>

#include "frame/interactable_object.h"

namespace keld {

class Animator;
class GameController;

inline constexpr const char* kSpySnailText = "Cute but suspicious.\n Spy or not, that is the question.";

class SpySnailMoving : public InteractableObject {
public:
    static constexpr float kEyeFollowSeconds = 0.1f;
    static constexpr float kEyeTurnSeconds = 1.0f;

    std::vector<Ref<Transform>> path;  // element 1 is walked to first, element 0 second
    AudioClipRef walkingSound;
    AudioClipRef insideShellSound;
    Ref<Transform> Eyetransform;  // the eye stalk; its first child is the eye
    Ref<GameController> gameScript;
    Ref<Animator> animator;
    Ref<GameObject> Player;
    bool isNear = false;
    float walkingTime = 25.0f;
    float roatingTime = 5.0f;

    void Start() override;
    void LateUpdate() override;
    void Interact() override;

    void StartMoving();
    void path1Complete();
    void StartMovingPath2();
    void path2Complete();
    void PlayerIsNear();
    void PlayerIsfar();
    void playAudioBaseOnAnimation();
    void StopWalkingOnAnimation();
    void StartWakingOnAnimation();
    // The patrol path, drawn in the scene editor only.
    void OnDrawGizmos() {}

private:
    void Walk(int end, const char* then);
    void Turn(float yaw, const char* then);
};

class SpySnails : public InteractableObject {
public:
    Ref<Animator> animator;
    Ref<GameController> gameScript;
    Ref<GameObject> Player;
    Ref<Transform> Eyetransform;  // the eye stalk; its first child is the eye
    std::vector<AudioClipRef> audioClips;
    bool isNear = false;

    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;
    void Interact() override;

    void PlayerIsNear();
    void PlayerIsfar();
    void playAudioBaseOnAnimation();
};

// A trigger volume serving one snail: the moving one when set, else the stationary one.
class SpySnailTrigger : public Behaviour {
public:
    Ref<SpySnailMoving> spySnailMoving;
    Ref<SpySnails> spySnailsWatching;

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    void Tell(Collider* other, bool near);
};

// A flying watcher that always faces the player.
class Wachter : public InteractableObject {
public:
    Ref<Transform> target;
    Ref<GameController> gameController;

    void Start() override;
    void LateUpdate() override;
    void Interact() override;
    void playFlyingSound();
};

}  // namespace keld
