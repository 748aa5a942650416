#pragma once
// A planet of the planet field; it lists the teleport gates that start at it.
#include <vector>

#include "platform/scene_object.h"

namespace keld {

class TeleportGate;

class Planet : public Behaviour {
public:
    std::vector<Ref<TeleportGate>> teleportGates;  // the gates whose main planet this is
};

}  // namespace keld
