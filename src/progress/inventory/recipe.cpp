/*
 * Moves the by-value constructor arguments into the recipe, so temporaries are not copied again,
 * and registers the fields by name for a record without a base class.
 */
#include "progress/inventory/recipe.h"

#include <utility>

namespace keld {

Recipe::Recipe(std::vector<std::string> neededItemList, bool firstItemNotConsumedBool, std::string finalCraftedItem)
    : neededItems(std::move(neededItemList)),
      firstItemNotConsumed(firstItemNotConsumedBool),
      craftedItem(std::move(finalCraftedItem)) {}

KELD_REGISTER(Recipe, void)
    .Field("neededItems", &Recipe::neededItems)
    .Field("firstItemNotConsumed", &Recipe::firstItemNotConsumed)
    .Field("craftedItem", &Recipe::craftedItem);

}  // namespace keld
