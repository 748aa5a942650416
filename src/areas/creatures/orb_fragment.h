#pragma once
// One orb fragment: shown and clickable only while the bag holds the magnet.
// Least form for the bag's magnet refresh; the rest comes with its own step.
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/world_item.h"

namespace keld {

class OrbFragment : public WorldItem, public MagnetSensitive {
public:
    // True switches the fragment's mesh renderer and collider on, false off.
    void HasMagnet(bool hasMagnet) override;
};

}  // namespace keld
