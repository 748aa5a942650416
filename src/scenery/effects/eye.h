#pragma once
// An eye that follows the player without rolling, its iris widening to 1.2
// and back every 7.5, 9 or 10.5 s.
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Eye : public Behaviour {
public:
    Ref<Transform> player;
    Ref<Transform> iris;

    void Start() override;
    void LateUpdate() override;
    Routine irisChange();
};

}  // namespace keld
