#pragma once
// A landing effect that scene content sets off (an animation or tween event
// calls ReachedLand): the explosion's sound and effect, and the object goes
// 2 s later.
#include "platform/audio.h"
#include "platform/scene_object.h"

namespace keld {

class RegularMeteoriteMovement : public Behaviour {
public:
    Ref<GameObject> Expolosion;
    Ref<AudioSource> aud;
    AudioClipRef explosionClip;

    void ReachedLand();
    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace keld
