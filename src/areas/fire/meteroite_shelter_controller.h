#pragma once
// The snake-head shelter.
// Least form for the quest engine's old-save rules; the rest comes with its own step.
#include "platform/scene_object.h"
#include "progress/quests/old_save_rules.h"

namespace keld {

class MeteroiteShelterController : public Behaviour, public OldSaveFacts {
public:
    bool open = false;

    std::optional<bool> OldSaveFact(std::string_view fact) const override {
        return fact == "shelterOpen" ? std::optional<bool>(open) : std::nullopt;
    }
};

}  // namespace keld
