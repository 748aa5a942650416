#pragma once
// A statue that blocks a pathway. Used with the orb magnet in hand it is
// pulled apart: the magnet's copy flies into the statue's glow, spins faster
// and faster, the statue bursts and the magnet comes back into the bag.
// `isStatueBreak` reaches the save file through the object's saved-field list.
#include <vector>

#include "frame/interactable_object.h"
#include "platform/audio.h"
#include "platform/routine.h"

namespace keld {

class Animator;
class GameController;
class InventoryController;
class ParticleSystem;

class orbBlockStatue : public InteractableObject {
public:
    static constexpr float kMagnetBack = 5.8f;  // seconds from the first step to the magnet's return

    bool isStatueBreak = false;  // saved; set at the first step of the breaking
    Ref<GameController> gameScript;
    Ref<ParticleSystem> centerParticle;
    Ref<GameObject> explosionParticle;
    Ref<GameObject> OrbMagentObj;  // the copy's template
    Ref<GameObject> BreakingStatue;
    Ref<GameObject> BreakLOD;
    std::vector<Ref<GameObject>> BreakParts;
    Ref<Animator> BrakingStatueAnimator;
    Ref<Transform> orbMegentDestination;
    Ref<AudioSource> audioSource;
    AudioClipRef OrbMovingSound;
    AudioClipRef explosionSound;
    AudioClipRef OrbRotatingSound;
    Ref<GameObject> OrbMagentclone;

    void Start() override;
    void Interact() override;

    Routine StartBreaking();
    void PlayAudioClip(const AudioClipRef& clip);
    // Value-tween steps: the copy's spin speed, and the glow's alpha.
    void tweenOnUpdateCallBack(float newValue);
    void increseColor(float newValue);

private:
    Routine HideBreakParts();
    // What the end of the breaking leaves: the magnet back, the trigger, the map's icons.
    void SettleBreak();
    InventoryController* Bag();
    GameObject* Holder();
};

// A level-of-detail copy of the statue: gone once the statue is broken.
class OrbBlockLODController : public Behaviour {
public:
    Ref<orbBlockStatue> orbBlock;
    void OnEnable() override;
};

// The idle turn of an orb: every 3 to 9 s about a random axis.
class OrbAnimation : public Behaviour {
public:
    Ref<Animator> anim;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    Routine Turning();

private:
    Coroutine turning_;
};

}  // namespace keld
