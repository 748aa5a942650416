#pragma once
// An empty bottle lying in the world; taken into the bag as "EmptyBottle".
#include "progress/inventory/world_item.h"

namespace keld {

class WaterBottle : public WorldItem {
public:
    void Pickup() override;
};

}  // namespace keld
