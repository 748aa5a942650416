#pragma once
// The meteorite cannon station.
// Least form for the pointer module's cannon test and the quest engine's old-save rules; the rest comes with its own step.
#include "frame/cannon_exit.h"
#include "platform/scene_object.h"

namespace keld {

class MeteoritePuzzle : public Behaviour, public CannonExit {
public:
    static Ref<MeteoritePuzzle> Instance;

    bool isFixed = false;
    bool insideCannon = false;

    void Awake() override;
    // The exit button: the player leaves the seat.
    void HitExitButton(GameObject* button) override;
};

}  // namespace keld
