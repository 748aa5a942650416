#include "frame/press_budget.h"

#include "platform/log.h"

namespace keld {

void SpendPressBudget(const Component& self, Ref<Transform>& player, bool& warned, float& timer, float reach) {
    if (!player)
        if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    if (!player) {
        if (!warned) LogWarning(self.gameObject()->name + ": no object tagged \"Player\"; the press is ignored");
        warned = true;
        return;
    }
    if (Distance(self.transform()->position(), player->position()) <= reach) timer -= kPressCost;
}

}  // namespace keld
