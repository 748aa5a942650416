/*
 * Defines the static references through which the current instances are reached.
 */
#include "frame/layer_hooks.h"

namespace keld {

Ref<SceneSaver> SceneSaver::current;
Ref<CannonSeat> CannonSeat::current;

}  // namespace keld
