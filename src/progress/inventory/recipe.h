#pragma once
// Two bag items that craft into a third.
#include <string>
#include <vector>

#include "platform/registry.h"

namespace keld {

struct Recipe {
    KELD_RECORD;
    std::vector<std::string> neededItems;  // two bag-object names, in order
    bool firstItemNotConsumed = false;     // crafting keeps neededItems[0]
    std::string craftedItem;

    Recipe() = default;
    Recipe(std::vector<std::string> neededItemList, bool firstItemNotConsumedBool, std::string finalCraftedItem);
};

}  // namespace keld
