#pragma once
// The orb magnet and the three fragments of the broken orb it reveals. The
// fragments lie hidden (mesh and collider off) until the bag holds the
// magnet; taking one tells the direction pointer, which aims at the next.
#include <string>

#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/world_item.h"

namespace keld {

class MapItemOrbFragments;
class OrbMagentDirection;

// The magnet lying in the world; picking it up gives "OrbMagnet".
class OrbMagentW : public WorldItem {
public:
    static constexpr const char* kMagnet = "OrbMagnet";

    void Pickup() override;
    // The magnet's own object goes, not its holder.
    void EndOfMoveToPlayerInventory() override;
};

// One fragment. Its bag-object name is its object name and "ment"
// ("LeftOrbFrag" gives "LeftOrbFragment").
class OrbFragment : public WorldItem, public MagnetSensitive {
public:
    Ref<MapItemOrbFragments> mapItem;  // its marker on the quest-book map
    Ref<OrbMagentDirection> orbMagentDirection;

    void Start() override;
    void Pickup() override;
    // Shows the fragment when the bag holds the magnet; never hides it. Takes
    // the place of the item's own enable step.
    void OnEnable() override;

    // True switches the fragment's mesh renderer and collider on, false off.
    void HasMagnet(bool hasMagnet) override;

    std::string BagName() const { return gameObject()->name + "ment"; }

private:
    void ShowIfMagnetHeld();
};

}  // namespace keld
