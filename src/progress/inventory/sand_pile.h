#pragma once
// A pile of sand; taken into the bag as "Sand".
#include "progress/inventory/world_item.h"

namespace keld {

class SandPile : public WorldItem {
public:
    void Pickup() override;
};

}  // namespace keld
