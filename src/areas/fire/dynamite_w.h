#pragma once
// The dynamite lying in the world, picked up like any item (a press within
// reach, then the pick-up) when it is within 20 units of the player; and the
// death check that puts it back in the world when the player dies before
// the bugs are lured away.
#include "progress/inventory/world_item.h"

namespace keld {

class EmptyShell;

class DynamiteW : public WorldItem {
public:
    static constexpr float kReach = 20.0f;
    Ref<Transform> Player;

    void Start() override;
    void Update() override;
    void Pickup() override;
};

class DynamiteDeathCheck : public Behaviour {
public:
    Ref<InventoryController> inventoryController;
    Ref<EmptyShell> emptyShell;
    Ref<DynamiteW> dynamite;

    void DeathCheck();
};

}  // namespace keld
