#pragma once
// A creature between plant and animal. Thrown a mushroom, it jumps, bites
// and spits a blob of coloured vomit in an arc to the next of its spots,
// where the blob becomes a puddle (VomitItem). Spots and colours are used in
// turn; the spot counter is shared by every plant for the whole run.
#include <string>
#include <vector>

#include "frame/interactable_object.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/mathf.h"
#include "platform/render.h"
#include "platform/routine.h"

namespace keld {

class GameController;
class InventoryController;

class VomitPlant : public InteractableObject {
public:
    Ref<ParticleSystem> BreathParticle;
    Ref<Transform> mushroomLandingTraget;
    std::vector<Ref<Transform>> vomitTragetList{};
    Ref<Transform> vomitTraget;
    AudioClipRef biteClip;
    AudioClipRef vomitSplash;
    AudioClipRef vomitingSound;
    bool isCanInteract = false;
    Ref<Animator> animator;
    Ref<GameController> gameScript;
    Ref<AudioSource> audioSource;  // on the first child; played by the breathing event
    Ref<GameObject> VomitItem;     // the puddle template
    float lateralSpeedMushroom = 1.0f;
    float lateralSpeedVomit = 1.0f;
    float arcHeightMushroom = 0.0f;
    float arcHeightVomit = 0.0f;
    float vomitRotationSpeed = 1.0f;
    std::vector<Color> color{};
    std::vector<std::string> vomitMesh{};
    Color vomitColor = Color::white;
    float vomitZRotation = 420.0f;
    float lastThrowTime = 0.0f;
    bool debugFire = false;
    int ColorIndex = -1;

    // The spot counter of every plant; not reset by scene loads.
    static inline int incrementNubmer = -1;

    void Start() override;
    void Update() override;
    void Interact() override;

    Routine IGiveMushRoom();
    Routine EatMushroomBackVomit();
    void Playclip(AudioClipRef clip, float duration);
    void playerBrathClip();
    // The next spot of the shared counter, from 0 to max - 1 and round again; `min` is not used.
    static int generateRandomNumber(int min, int max);
    // The next colour index, from 0 to max - 1 and round again.
    int generateSqucenceNumber(int max);

private:
    void Say(const std::string& text, float seconds);
    Ref<InventoryController> bag_;
};

}  // namespace keld
