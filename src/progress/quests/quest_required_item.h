#pragma once
// One item a quest list asks for: a bag-object name and the count that must
// be held at least.
#include <string>

#include "platform/registry.h"

namespace keld {

struct QuestRequiredItem {
    KELD_RECORD;
    std::string itemName;
    int itemAmount = 0;
};

}  // namespace keld
