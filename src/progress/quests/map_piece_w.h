#pragma once
// The map-piece pickup that reveals a piece of the quest book's map.
// Least form for the save manager's old-layout rule; the rest comes with its own step.
#include "platform/scene_object.h"

namespace keld {

class MapPieceW : public Behaviour {};

}  // namespace keld
