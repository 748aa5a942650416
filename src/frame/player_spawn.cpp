/*
 * Registers the marker with Behaviour as its base and no fields.
 */
#include "frame/player_spawn.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(PlayerSpawn, Behaviour);

}  // namespace keld
