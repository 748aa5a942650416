#pragma once
// A pickup whose bag entry is named on the object (`itemName`).
#include <string>

#include "progress/inventory/world_item.h"

namespace keld {

class BasicWorldItem : public WorldItem {
public:
    std::string itemName;  // bag-object name added on pickup

    void Pickup() override;
};

}  // namespace keld
