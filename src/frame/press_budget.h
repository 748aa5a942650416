#pragma once
// The press rule of the objects that wire their own pointer events and act in
// their next frame update: a pointer down within reach of the player rig takes
// 2 from the object's budget `timer`; beyond reach it does nothing. Nothing
// counts the budget down by time.
#include "platform/scene_object.h"

namespace keld {

inline constexpr float kPressCost = 2.0f;

// Finds the rig (the first "Player"-tagged object) into `player` when it is
// not known yet; without one the press is ignored and logged once.
void SpendPressBudget(const Component& self, Ref<Transform>& player, float& timer, float reach);

}  // namespace keld
