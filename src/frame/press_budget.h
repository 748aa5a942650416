#pragma once
// The press rule of the clickables that act in their next frame update: each
// press takes `kPressCost` from what is left of the budget, `timer`; the object
// acts once nothing is left and fills the budget again from `gazeTimer`.
// Presses count only within `kReach` of the player rig, except where a
// clickable says otherwise. Nothing counts the budget down by time.
//
// A component holds one `PressBudget budget;` and registers its two fields
// under their own names, so content and save files name them as before:
//   .Field("gazeTimer", &Chest::budget, &PressBudget::gazeTimer)
//   .Field("timer", &Chest::budget, &PressBudget::timer)
#include "platform/scene_object.h"

namespace keld {

inline constexpr float kPressCost = 2.0f;
// How far from the player rig a press on a clickable counts.
inline constexpr float kReach = 10.0f;

struct PressBudget {
    float gazeTimer = 2.0f;  // the budget
    float timer = 0.0f;      // what is left of it

    void Refill() { timer = gazeTimer; }
    [[nodiscard]] bool Spent() const { return !(timer > 0.0f); }
    void Press() { timer -= kPressCost; }
};

// The player rig (the first "Player"-tagged object), found into `player` when
// it is not known yet; without one, null, and a press on `self` is ignored
// with one log line for `self`.
Transform* FindPressingPlayer(const Component& self, Ref<Transform>& player);

// Whether `player` stands within `reach` of `self`.
[[nodiscard]] bool WithinReach(const Component& self, const Transform& player, float reach = kReach);

// A press on `self`, spent from `budget` when the player (see
// FindPressingPlayer) is within `reach`.
void SpendPressBudget(const Component& self, Ref<Transform>& player, PressBudget& budget, float reach = kReach);

}  // namespace keld
