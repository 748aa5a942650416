#pragma once
// A lava bone lying in the world, taken from the object pool under
// "LavaBone". Taken out, it lies for at most 30 s and then goes back to the
// pool; picked up, it flies into the bag, "LavaBone" counts up, and the bone
// returns to the pool in its own look at the end of the flight.
#include <vector>

#include "platform/render.h"
#include "platform/routine.h"
#include "progress/inventory/world_item.h"

namespace keld {

class LavaBoneW : public WorldItem {
public:
    static constexpr const char* kPoolKey = "LavaBone";

    Coroutine waitSequence;  // the return-to-pool wait

    void Pickup() override;
    void EndOfMoveToPlayerInventory() override;
    // Replaces the base's: a pooled bone does not subscribe to the load announcement.
    void OnEnable() override;

private:
    Routine ReturnToPoolLater();
    void ReturnToPool();
    // What the flight changes, kept at the pick-up and put back before the pool has it again.
    struct Look {
        Ref<Renderer> renderer;
        MaterialRef material;
    };
    std::vector<Look> look_;
    Vector3 scale_{1.0f};
    bool flying_ = false;
};

}  // namespace keld
