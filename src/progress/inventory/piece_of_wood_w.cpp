/*
 * Picking it up runs the shared flight under the key "PieceOfWood".
 */
#include "progress/inventory/piece_of_wood_w.h"

#include "platform/registry.h"

namespace keld {

void PieceOfWoodW::Pickup() { FlyIntoBag("PieceOfWood", false); }

KELD_REGISTER(PieceOfWoodW, WorldItem);

}  // namespace keld
