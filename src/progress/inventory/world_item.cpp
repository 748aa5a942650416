#include "progress/inventory/world_item.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(WorldItem, Behaviour);

}  // namespace keld
