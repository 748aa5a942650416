#pragma once
// A heap of shards from a shot-down electromagnetic meteor: picked up as one
// "ElectromagneticShards", which takes it off the field's count of heaps.
#include "progress/inventory/world_item.h"

namespace keld {

class MeteoriteShards : public WorldItem {
public:
    static constexpr const char* kItem = "ElectromagneticShards";

    void Start() override;
    void Update() override;
    void Pickup() override;
    // The heap itself goes (the base would hide its parent).
    void EndOfMoveToPlayerInventory() override;
};

}  // namespace keld
