#pragma once
// The quest book on the player's rig.
// Least form for the save manager's old-layout rule; the rest comes with its own step.
#include "platform/scene_object.h"

namespace keld {

class Questbook : public Behaviour {};

}  // namespace keld
