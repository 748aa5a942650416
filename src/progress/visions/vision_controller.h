#pragma once
// The stay in a vision scene: a fixed time by the vision, then the player's
// thoughts about it go to the message scene on the way back. The pad's left
// and right turn the view by 45 degrees, at most every half second.
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class AudioSource;

class VisionController : public Behaviour {
public:
    float lastRotationTime = 0.0f;
    Ref<AudioSource> gateAudioSource;

    void Start() override;
    void LateUpdate() override;

    Routine StayInVision();
};

}  // namespace keld
