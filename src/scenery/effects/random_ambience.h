#pragma once
// Plays a random ambience clip after every wait of 15 to 30 whole seconds.
#include <vector>

#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class RandomAmbience : public Behaviour {
public:
    Ref<AudioSource> aud;
    std::vector<AudioClipRef> ambienceClips;

    void Start() override;
    Routine RandomPlay();
};

}  // namespace keld
