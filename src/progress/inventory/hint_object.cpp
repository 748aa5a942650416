#include "progress/inventory/hint_object.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(HintObject, Behaviour);

}  // namespace keld
