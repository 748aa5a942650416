#pragma once
// The quest list of a scene (a content asset). Completion flags are kept by
// position in this list.
#include <vector>

#include "platform/registry.h"
#include "progress/quests/quest_required_objects.h"

namespace keld {

struct Quests {
    KELD_RECORD;
    std::vector<QuestRequiredObjects> questsInfo;
};

}  // namespace keld
