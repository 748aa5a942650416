#pragma once
// A developer test: when `debugTest` is set, the sky blends from the day
// material to the night material over 1 s, in a new material each time.
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class DayNightTest : public Behaviour {
public:
    MaterialRef daySkybox;
    MaterialRef nightSkybox;
    bool debugTest = false;

    void Update() override;
    Routine ChangeSkybox();
};

}  // namespace keld
