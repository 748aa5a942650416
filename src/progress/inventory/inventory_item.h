#pragma once
// One bag entry, authored in the scene's list. `itemSceneObjectName` is the
// key every bag operation, recipe and icon matches; `itemSceneObject` is the
// entry's icon in the open bag, bound on the first display refresh when the
// scene leaves it empty.
#include <string>

#include "platform/registry.h"
#include "platform/scene_object.h"

namespace keld {

struct InventoryItem {
    KELD_RECORD;
    std::string itemName;         // display title
    std::string itemDescription;  // display description
    bool hasItem = false;
    int numberOfItems = 0;
    Ref<GameObject> itemSceneObject;
    std::string itemSceneObjectName;
};

}  // namespace keld
