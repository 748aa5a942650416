#pragma once
// The vision's music: it keeps itself across the scene loads of the trip.
#include "platform/scene_object.h"

namespace keld {

class VisionAudio : public Behaviour {
public:
    void Start() override;
};

}  // namespace keld
