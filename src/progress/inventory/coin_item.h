#pragma once
// A single coin. It adds one "Coins" and, after its flight, stays where it
// ends, shrunk to nothing.
#include "progress/inventory/world_item.h"

namespace keld {

class CoinItem : public WorldItem {
public:
    void Start() override;
    void Pickup() override;
    void EndOfMoveToPlayerInventory() override;
};

}  // namespace keld
