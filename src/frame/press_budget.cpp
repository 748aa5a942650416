/*
 * Finds the player, measures the distance and takes the press from the caller's budget.
 */
#include "frame/press_budget.h"

#include "platform/log.h"

namespace keld {

// The caller's `player` serves as the cache; while it is null, each press searches again.
Transform* FindPressingPlayer(const Component& self, Ref<Transform>& player) {
    if (!player)
        if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    if (!player) WarnOnce(self, "player", "no object tagged \"Player\"; the press is ignored");
    return player.get();
}

// A player at exactly `reach` still counts.
bool WithinReach(const Component& self, const Transform& player, float reach) {
    return Distance(self.transform()->position(), player.position()) <= reach;
}

void SpendPressBudget(const Component& self, Ref<Transform>& player, PressBudget& budget, float reach) {
    Transform* rig = FindPressingPlayer(self, player);
    if (rig && WithinReach(self, *rig, reach)) budget.Press();
}

}  // namespace keld
