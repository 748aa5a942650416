#pragma once
// A sick monster that blocks a path and groans in pain. Every sponge thrown
// at it is bitten and spat back dry; a sponge carrying its colour cures it:
// its look blends, it walks out of the way and the path opens.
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
class ModelMaterialBlend;

class SickMonster : public InteractableObject {
public:
    Ref<Animator> animator;
    Ref<GameController> gameScript;
    Ref<GameObject> SpongObj;  // world sponge template
    Ref<GameObject> WaypointEnable;
    Ref<Transform> spongTarget;
    Ref<Transform> spongeBackTarget;
    Ref<Transform> spongeStartBackTarget;
    Ref<Transform> AfterCurePosition;
    float lateralSpeed = 1.0f;
    float arcHeight = 0.0f;
    float lateralSpeedBack = 1.0f;
    float arcHeightback = 0.0f;
    Ref<AudioSource> audioSource;
    Ref<AudioSource> footStepAudioSource;
    AudioClipRef biteClip;
    AudioClipRef NotacceptColorClip;
    std::vector<AudioClipRef> footStepSound{};
    std::vector<AudioClipRef> painSounds{};
    Color colorTobeCure = Color::white;
    Color yellowSpongeColor = Color::white;
    Ref<ParticleSystem> BreathParticles;
    bool isColorSame = false;
    bool isCure = false;
    bool debugFire = false;
    float lastThrowTime = 0.0f;
    std::string sickMonsterName;
    std::string throwSpongName;
    Ref<GameObject> throwSpong;
    Ref<ModelMaterialBlend> modelMaterialBlend;

    Color spongInhandColor() const;
    Color spongThrowColor() const;
    void setSpongThrowColor(const Color& c);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Interact() override;
    virtual void OnLoaded();

    Routine IGiveSponge();
    Routine EatSpongThowBack();
    Routine PlayPainAnimation();
    void Playclip(AudioClipRef clip);
    void playFootStep();
    void playerBrathClip();
    void playPainclip();

private:
    void Say(const std::string& text, float seconds);
    void Trigger(const std::string& suffix);
    // Puts the bag sponge `name` back as dry and lying at the spit-back place
    // (its saved state); with `inWorld`, also as a world copy there.
    void SpongeBack(const std::string& name, bool inWorld);
    // The sponge given but not yet spat back: it goes back into the world
    // when its sequence is cut short, so no sponge is ever lost.
    std::string spongeInFlight_;
    Ref<InventoryController> bag_;  // the scene's bag
    bool curedShown_ = false;  // the cured look has been blended in
};

}  // namespace keld
