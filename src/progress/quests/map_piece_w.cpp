#include "progress/quests/map_piece_w.h"

#include "platform/registry.h"

namespace keld {

KELD_REGISTER(MapPieceW, Behaviour);

}  // namespace keld
