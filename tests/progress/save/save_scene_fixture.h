#pragma once
// A level scene whose state goes into its save file:
//
//   Chest        SaveProbe, KeldSavedItem (flag, number, amount, label)
//   QuestBook    QuestManager, Questbook, Map, KeldSavedItem
//   Player
//     Bag        InventoryController, KeldSavedItem
//   Guide        NPC, KeldSavedItem
//   SaveManager  KeldSaveManager (last, unless asked to come first)
//
// Building the scene wakes the manager, which loads the scene's file, if any.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/save_file.h"
#include "progress/characters/ayla_npc.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/map.h"
#include "progress/quests/quest_manager.h"
#include "progress/quests/questbook.h"
#include "progress/save/keld_save_manager.h"
#include "progress/save/keld_saved_item.h"
#include "support/engine_fixture.h"

namespace keld::test {

// A component with one saveable field of each text type. It listens to the
// load announcement and notes what it had seen when it started.
class SaveProbe : public Behaviour {
public:
    bool flag = false;
    int number = 0;
    float amount = 0.0f;
    std::string label = "authored";
    std::string note = "authored";
    std::vector<int> notText;  // a field with no text form

    int announcements = 0;
    int announcementsAtStart = -1;
    int numberAtStart = 0;

    void OnEnable() override { KeldSaveManager::OnKeldLoaded.Add(this, &SaveProbe::OnLoaded); }
    void OnDisable() override { KeldSaveManager::OnKeldLoaded.Remove(this, &SaveProbe::OnLoaded); }
    void Start() override {
        announcementsAtStart = announcements;
        numberAtStart = number;
    }
    void OnLoaded() { ++announcements; }
};

struct LevelSpec {
    std::string scene = "Quarnel";
    int bagEntries = 4;
    int quests = 3;
    int conversations = 3;
    int mapIcons = 2;
    bool managerFirst = false;
    std::function<void()> extra = {};  // more objects, made before the scene ends
};

class SaveSceneTest : public EngineTest {
protected:
    static std::vector<KeldSaveObject> ProbeEntries() {
        return {{"flag", "System.Boolean", "False", "SaveProbe"},
                {"number", "System.Int32", "0", "SaveProbe"},
                {"amount", "System.Single", "0", "SaveProbe"},
                {"label", "System.String", "", "SaveProbe"}};
    }

    void BuildLevel(const LevelSpec& level = {}) {
        spec = level;
        engine->BeginScene(level.scene);
        if (level.managerFirst) AddManager();

        chest = GameObject::Create("Chest");
        probe = chest->AddComponent<SaveProbe>();
        chestItem = chest->AddComponent<KeldSavedItem>();
        chestItem->objectsToSave = ProbeEntries();

        book = GameObject::Create("QuestBook");
        quests = book->AddComponent<QuestManager>();
        quests->quests = std::make_shared<Quests>();
        for (int i = 0; i < level.quests; ++i) {
            quests->quests->questsInfo.emplace_back();
            quests->quests->questsInfo.back().questName = "Quest" + std::to_string(i);
        }
        book->AddComponent<Questbook>();
        map = book->AddComponent<Map>();
        map->stateOfChangingImages.assign(static_cast<std::size_t>(level.mapIcons), false);
        book->AddComponent<KeldSavedItem>();

        GameObject* player = GameObject::Create("Player");
        GameObject* bagObject = GameObject::Create("Bag", player->transform());
        bag = bagObject->AddComponent<InventoryController>();
        for (int i = 0; i < level.bagEntries; ++i) {
            InventoryItem entry;
            entry.itemName = "Item " + std::to_string(i);
            entry.itemDescription = "Description " + std::to_string(i);
            entry.itemSceneObjectName = i == 0 ? "Coins" : "Item" + std::to_string(i);
            bag->inventoryItems.push_back(entry);
        }
        bagObject->AddComponent<KeldSavedItem>();
        quests->inventory = bag;

        guide = GameObject::Create("Guide")->AddComponent<AylaNPC>();
        guide->conversationsFinished.assign(static_cast<std::size_t>(level.conversations), false);
        guide->gameObject()->AddComponent<KeldSavedItem>();
        // Switched off: an enabled character saves the scene when it is
        // unloaded, which would write over the files these tests lay out.
        guide->SetEnabled(false);

        if (level.extra) level.extra();
        if (!level.managerFirst) AddManager();
        engine->EndScene();
    }

    // The same scene made anew: its manager loads what the last one saved.
    void Reload() { BuildLevel(spec); }

    void AddManager() { manager = GameObject::Create("SaveManager")->AddComponent<KeldSaveManager>(); }

    std::string FileName() const { return spec.scene + ".txt"; }
    std::string FileBytes() const {
        auto bytes = ReadWholeFile(SaveFile::PathOf(FileName()));
        return bytes ? *bytes : std::string();
    }
    // Replaces the scene's file behind the package's back.
    void PutFile(const std::string& bytes) const {
        ASSERT_TRUE(WriteFileAtomically(SaveFile::PathOf(FileName()), bytes, nullptr, false));
        SaveFile::DropCache();
    }
    std::vector<std::string> FileTags() const {
        return SaveReader::FromBytes(FileBytes(), FileName()).Tags();
    }

    LevelSpec spec;
    GameObject* chest = nullptr;
    SaveProbe* probe = nullptr;
    KeldSavedItem* chestItem = nullptr;
    GameObject* book = nullptr;
    QuestManager* quests = nullptr;
    Map* map = nullptr;
    InventoryController* bag = nullptr;
    NPC* guide = nullptr;
    KeldSaveManager* manager = nullptr;
};

}  // namespace keld::test
