/*
 * Runs the shared flight under "TwoStones", with the save flag true.
 */
#include "progress/inventory/two_stones_w.h"

#include "platform/registry.h"

namespace keld {

void TwoStonesW::Pickup() { FlyIntoBag("TwoStones", true); }

KELD_REGISTER(TwoStonesW, WorldItem);

}  // namespace keld
