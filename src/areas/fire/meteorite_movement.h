#pragma once
// One meteor of the field: its fall (or, electromagnetic, its path across
// the sky), when it shows, its landing and a cannon ball's hit. A meteor is
// shown when its mesh renderer is on and its first child (the trail) active.
#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class MeteoriteManager;

class MeteoriteMovement : public Behaviour {
public:
    static constexpr float kHeardWithin = 80.0f;
    static constexpr float kGoneAfter = 2.0f;
    static constexpr float kShardsFlight = 5.0f;

    Ref<GameObject> Expolosion;
    Ref<GameObject> ElectroMegneticShaders;
    Ref<GameObject> ElectroMegneticShadersClone;
    bool isElectroMegnetic = false;
    bool isFastForward = false;
    bool isShow = false;
    float currentTime = 0.0f;
    float timeToShowMeteoriteRenderer = 0.0f;
    Ref<AudioSource> aud;
    AudioClipRef explosionClip;

    void Start() override;
    void OnCollisionEnter(const Collision& collision) override;

    void StartMoveingMeteroites();
    void FastForwardMovement();
    Routine CalculateSecond(float seconds);
    void EnableRenderer();
    // Hides the meteor only once its elapsed time is past the show time.
    void DisableRenderer();
    void RichToTheLand();
    void DestroyInAir();

    // Shows or hides a meteor object (its renderer and first child).
    static void SetShown(GameObject* meteor, bool shown);
    static bool Shown(const GameObject* meteor);

private:
    void Explode();
};

}  // namespace keld
