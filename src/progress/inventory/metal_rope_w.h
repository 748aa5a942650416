#pragma once
// A metal rope lying in the world; taken into the bag as "MetalRope".
#include "progress/inventory/world_item.h"

namespace keld {

class MetalRopeW : public WorldItem {
public:
    void Pickup() override;
};

}  // namespace keld
