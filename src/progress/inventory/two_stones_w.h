#pragma once
// Two stones lying in the world; taken into the bag as "TwoStones".
#include "progress/inventory/world_item.h"

namespace keld {

class TwoStonesW : public WorldItem {
public:
    void Pickup() override;
};

}  // namespace keld
