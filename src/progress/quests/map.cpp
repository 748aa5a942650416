#include "progress/quests/map.h"

#include "platform/registry.h"

namespace keld {

void Map::ChangeImageActiveState(const std::string& /*imageName*/, bool /*state*/) {}

KELD_REGISTER(Map, Behaviour).Field("stateOfChangingImages", &Map::stateOfChangingImages);

}  // namespace keld
