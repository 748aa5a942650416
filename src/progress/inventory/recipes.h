#pragma once
// The recipe list of a scene, kept as a content asset.
#include <vector>

#include "platform/registry.h"
#include "progress/inventory/recipe.h"

namespace keld {

struct Recipes {
    KELD_RECORD;
    std::vector<Recipe> recipes;
};

}  // namespace keld
