#pragma once
// A piece of wood lying in the world; taken into the bag as "PieceOfWood".
#include "progress/inventory/world_item.h"

namespace keld {

class PieceOfWoodW : public WorldItem {
public:
    void Pickup() override;
};

}  // namespace keld
