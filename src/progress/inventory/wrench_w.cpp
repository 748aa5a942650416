/*
 * A counted press flies this object into the bag as "Wrench", passing false for `saveGame`.
 */
#include "progress/inventory/wrench_w.h"

#include "platform/registry.h"

namespace keld {

void WrenchW::Pickup() { FlyIntoBag("Wrench", false); }

KELD_REGISTER(WrenchW, WorldItem);

}  // namespace keld
