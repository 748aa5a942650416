#pragma once
// The hot gate across the way to the lavasaurus: a player who crosses it
// without an active lava pass burns; with one, every crossing flips the side
// the player is on and tells the lavasaurus.
#include "platform/scene_object.h"

namespace keld {

class Collider;
class InventoryController;

class LavaGate : public Behaviour {
public:
    static inline Ref<LavaGate> Instance;
    Ref<InventoryController> inventory;
    bool isPlayerInsideLavaGate = false;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace keld
