#include "progress/quests/questbook.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(Questbook, Behaviour);

}  // namespace keld
