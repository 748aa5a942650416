#pragma once
// A wrench lying in the world; taken into the bag as "Wrench".
#include "progress/inventory/world_item.h"

namespace keld {

class WrenchW : public WorldItem {
public:
    void Pickup() override;
};

}  // namespace keld
