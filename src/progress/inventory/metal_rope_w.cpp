/*
 * Picking it up runs the shared flight under the key "MetalRope".
 */
#include "progress/inventory/metal_rope_w.h"

#include "platform/registry.h"

namespace keld {

void MetalRopeW::Pickup() { FlyIntoBag("MetalRope", false); }

KELD_REGISTER(MetalRopeW, WorldItem);

}  // namespace keld
