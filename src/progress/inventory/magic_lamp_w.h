#pragma once
// The magic lamp; taken into the bag as "MagicLamp". A press out of reach
// tells the player so.
#include "progress/inventory/world_item.h"

namespace keld {

class MagicLampW : public WorldItem {
public:
    void Start() override;
    void Pickup() override;
    void OnPointerDown() override;
};

}  // namespace keld
