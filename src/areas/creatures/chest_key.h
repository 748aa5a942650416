#pragma once
// The key lying deep in the fountain's water, glowing. A hand cannot reach
// it: only with the piece of wood in the hand does a click fish it out,
// leaving wet wood and sending the key into the bag as "Key". Its enable
// step takes the place of the pickup's: it neither listens to the load
// announcement nor hides itself once taken (a level-of-detail companion
// hides a taken key after a load).
#include "platform/render.h"
#include "platform/routine.h"
#include "progress/inventory/world_item.h"

namespace keld {

class ChestKey : public WorldItem {
public:
    MaterialRef mat;  // the glowing material; its "_Color" pulses

    void Start() override;
    void Update() override;
    void Pickup() override;
    void OnEnable() override;
    void OnDisable() override;

    // The glow: white down to half grey and back in 40 steps of 0.025 s, forever.
    Routine Shade();

private:
    void StartShade();

    Coroutine shade_;
};

}  // namespace keld
