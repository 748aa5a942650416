/*
 * Registers VRMouseLook as a Behaviour, with no fields or methods listed.
 */
#include "frame/vr_mouse_look.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(VRMouseLook, Behaviour);

}  // namespace keld
