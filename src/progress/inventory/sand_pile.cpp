/*
 * Picking it up runs the shared flight under the key "Sand".
 */
#include "progress/inventory/sand_pile.h"

#include "platform/registry.h"

namespace keld {

void SandPile::Pickup() { FlyIntoBag("Sand", false); }

KELD_REGISTER(SandPile, WorldItem);

}  // namespace keld
