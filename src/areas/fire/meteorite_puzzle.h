#pragma once
// The meteorite cannon station.
// Least form for the pointer module's cannon test and the quest engine's old-save rules; the rest comes with its own step.
#include "frame/cannon_exit.h"
#include "frame/layer_hooks.h"
#include "progress/quests/old_save_rules.h"

namespace keld {

class MeteoritePuzzle : public CannonSeat, public CannonExit, public OldSaveFacts {
public:
    static Ref<MeteoritePuzzle> Instance;

    bool isFixed = false;
    bool insideCannon = false;

    void Awake() override;
    // The exit button: the player leaves the seat.
    void HitExitButton(GameObject* button) override;
    bool PlayerInside() const override { return insideCannon; }
    std::optional<bool> OldSaveFact(std::string_view fact) const override {
        return fact == "cannonFixed" ? std::optional<bool>(isFixed) : std::nullopt;
    }
};

}  // namespace keld
