#pragma once
// The dark area's trigger volume.
// Least form for the quest engine's old-save rules; the rest comes with its own step.
#include "platform/scene_object.h"
#include "progress/quests/old_save_rules.h"

namespace keld {

class DarkAreaController : public Behaviour, public OldSaveFacts {
public:
    bool torchUsed = false;
    bool firstEntered = true;

    // "torchUsed", and "darkAreaEntered" once the player has been inside.
    std::optional<bool> OldSaveFact(std::string_view fact) const override {
        if (fact == "torchUsed") return torchUsed;
        if (fact == "darkAreaEntered") return !firstEntered;
        return std::nullopt;
    }
};

}  // namespace keld
