#pragma once
// Pieces of a level's bag and quest book that the area fixtures build alike.
#include <map>
#include <memory>
#include <string>

#include "frame/game_controller.h"
#include "platform/render.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld::test {

// An icon under the bag's layout that shows (a renderer with a material of
// its own) and its bag entry, named alike.
inline GameObject* AddShownIcon(InventoryController* inv, Transform* layout, const std::string& name,
                                std::map<std::string, GameObject*>& icons) {
    GameObject* icon = GameObject::Create(name, layout);
    icon->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
    icons[name] = icon;
    InventoryItem entry;
    entry.itemName = name;
    entry.itemSceneObjectName = name;
    inv->inventoryItems.push_back(entry);
    return icon;
}

// The bag's wiring: the carried bag, the holder of a taken item, no
// recipes, the hub for messages; the bag stays closed until opened.
inline void WireBag(InventoryController* inv, GameObject* bag, GameObject* carried, GameObject* gaze,
                    GameController* hub) {
    inv->inventoryBag = bag;
    inv->localMenuObjects = {carried};
    inv->currentlySelectedItemObject = gaze;
    inv->recipesList = std::make_shared<Recipes>();
    inv->gameScript = hub;
    bag->SetActive(false);
}

// The quest book at the scene's root with no quests, reading the bag.
inline QuestManager* AddQuestBook(InventoryController* inv) {
    QuestManager* quests = GameObject::Create("QuestBook")->AddComponent<QuestManager>();
    quests->quests = std::make_shared<Quests>();
    quests->inventory = inv;
    return quests;
}

}  // namespace keld::test
