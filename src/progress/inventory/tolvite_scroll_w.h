#pragma once
// The Tolvite scroll; taken into the bag as "TolviteScroll". Its rigid body
// may sit on a parent.
#include "progress/inventory/world_item.h"

namespace keld {

class TolviteScrollW : public WorldItem {
public:
    void Pickup() override;
};

}  // namespace keld
