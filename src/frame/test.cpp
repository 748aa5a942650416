/*
 * Registers the empty component with Behaviour as its base.
 */
#include "frame/test.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(Test, Behaviour);

}  // namespace keld
