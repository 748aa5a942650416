#include "frame/press_budget.h"

#include "platform/log.h"

namespace keld {

void SpendPressBudget(const Component& self, Ref<Transform>& player, float& timer, float reach) {
    if (!player)
        if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    if (!player) {
        WarnOnce(self, "player", "no object tagged \"Player\"; the press is ignored");
        return;
    }
    if (Distance(self.transform()->position(), player->position()) <= reach) timer -= kPressCost;
}

}  // namespace keld
