#pragma once
// Marks where a player may be placed; it carries no behaviour of its own.
#include "platform/scene_object.h"

namespace keld {

class PlayerSpawn : public Behaviour {};

}  // namespace keld
