/*
 * Registers the recipe list as a record with one field.
 */
#include "progress/inventory/recipes.h"

namespace keld {

KELD_REGISTER(Recipes, void).Field("recipes", &Recipes::recipes);

}  // namespace keld
