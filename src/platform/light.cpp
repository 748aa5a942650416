/*
 * Registers Light under Behaviour, with its intensity, color and range by name.
 */
#include "platform/light.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(Light, Behaviour)
    .Field("intensity", &Light::intensity)
    .Field("color", &Light::color)
    .Field("range", &Light::range);

}  // namespace keld
