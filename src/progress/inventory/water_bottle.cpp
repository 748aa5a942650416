/*
 * Runs the shared flight under "EmptyBottle", with the save flag true.
 */
#include "progress/inventory/water_bottle.h"

#include "platform/registry.h"

namespace keld {

void WaterBottle::Pickup() { FlyIntoBag("EmptyBottle", true); }

KELD_REGISTER(WaterBottle, WorldItem);

}  // namespace keld
