// Saving and loading a level-sized scene through its save manager: 300
// saved objects with 4 fields each, a 60-entry bag, 40 quests, 8 characters
// and a 30-icon map. Saves with and without the sync to disk; loads from the
// parsed-file cache and from the disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/data_folder.h"
#include "platform/engine.h"
#include "platform/registry.h"
#include "platform/save_file.h"
#include "progress/characters/ayla_npc.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/map.h"
#include "progress/quests/quest_manager.h"
#include "progress/quests/questbook.h"
#include "progress/save/keld_save_manager.h"
#include "progress/save/keld_saved_item.h"

namespace keld {

// A puzzle's saved state: one field of each text type.
class BenchPuzzleState : public Behaviour {
public:
    // Level lists these fields with other texts ("False" against true here, "0" against 12), so
    // the live values differ from the listed ones.
    bool solved = true;
    int step = 12;
    float height = 0.35f;
    std::string hint = "under the third stone";
};
// The names are the same texts as in the objectsToSave entries below; rename one here and its
// entry there must follow.
KELD_REGISTER(BenchPuzzleState, Behaviour)
    .Field("solved", &BenchPuzzleState::solved)
    .Field("step", &BenchPuzzleState::step)
    .Field("height", &BenchPuzzleState::height)
    .Field("hint", &BenchPuzzleState::hint);

namespace {

constexpr int kSavedObjects = 300;
constexpr int kBagEntries = 60;
constexpr int kQuests = 40;
constexpr int kCharacters = 8;
constexpr int kMapIcons = 30;

struct Level {
    // The data folder is set before the engine exists, so what the engine and the managers read or
    // write goes to this run's own temporary folder.
    Level() {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string that
        // lives until `folder` has copied the result.
        std::string pattern = (std::filesystem::temp_directory_path() / "keld-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        SetDataFolder(folder);
        engine = std::make_unique<Engine>();
        engine->BeginScene("Quarnel");
        for (int i = 0; i < kSavedObjects; ++i) {
            GameObject* go = GameObject::Create("Puzzle" + std::to_string(i));
            go->AddComponent<BenchPuzzleState>();
            go->AddComponent<KeldSavedItem>()->objectsToSave = {
                {"solved", "System.Boolean", "False", "BenchPuzzleState"},
                {"step", "System.Int32", "0", "BenchPuzzleState"},
                {"height", "System.Single", "0", "BenchPuzzleState"},
                {"hint", "System.String", "", "BenchPuzzleState"}};
        }
        GameObject* bagObject = GameObject::Create("Inventory");
        auto* bag = bagObject->AddComponent<InventoryController>();
        for (int i = 0; i < kBagEntries; ++i) {
            InventoryItem entry;
            entry.itemSceneObjectName = "Item" + std::to_string(i);
            // True for 0, 3, 6 and so on up to 57, which is 20 of the 60 entries.
            entry.hasItem = i % 3 == 0;
            entry.numberOfItems = i;
            bag->inventoryItems.push_back(entry);
        }
        bagObject->AddComponent<KeldSavedItem>();

        GameObject* book = GameObject::Create("QuestBook");
        auto* quests = book->AddComponent<QuestManager>();
        quests->quests = std::make_shared<Quests>();
        quests->quests->questsInfo.resize(kQuests);
        quests->completedQuests.assign(kQuests, true);
        for (int i = 0; i < 20; ++i) quests->calledTriggers.push_back("Trigger" + std::to_string(i));
        book->AddComponent<Questbook>();
        book->AddComponent<Map>()->stateOfChangingImages.assign(kMapIcons, true);
        book->AddComponent<KeldSavedItem>();

        for (int i = 0; i < kCharacters; ++i) {
            GameObject* go = GameObject::Create("Character" + std::to_string(i));
            auto* npc = go->AddComponent<AylaNPC>();
            npc->conversationsFinished.assign(10, true);
            npc->saveConversation.assign(5, SaveConversation{true, false, true, false});
            go->AddComponent<KeldSavedItem>();
        }
        manager = GameObject::Create("SaveManager")->AddComponent<KeldSaveManager>();
        engine->EndScene();
        // Leaves a file behind before any timing starts: SceneLoad has something to read, and
        // SceneSave times saves over an earlier save rather than a first one.
        static_cast<void>(manager->Save(false));
    }
    ~Level() {
        // The engine goes first, while the folder still exists and is still set, because unloading
        // may save. Then the setting is cleared and the folder deleted.
        engine.reset();
        SetDataFolder({});
        std::filesystem::remove_all(folder);
    }

    // One load: a manager woken in the running scene, then taken away again.
    void Load(benchmark::State& state) {
        GameObject* holder = GameObject::Create("LoadingManager");
        // The new component loads as it wakes, inside this call, so the clock covers creating the
        // holder and the load.
        benchmark::DoNotOptimize(holder->AddComponent<KeldSaveManager>());
        state.PauseTiming();
        // Destroyed at once and off the clock, so that managers do not pile up from one pass to
        // the next.
        DestroyImmediate(holder);
        state.ResumeTiming();
    }

    std::filesystem::path folder;
    std::unique_ptr<Engine> engine;
    KeldSaveManager* manager = nullptr;
};

void SceneSave(benchmark::State& state) {
    // Built once per call of the benchmark function and outside the loop, so the cost of making
    // the scene is not in the result.
    Level level;
    const bool flush = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(level.manager->Save(flush));
}
BENCHMARK(SceneSave)->ArgName("flush")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void SceneLoad(benchmark::State& state) {
    Level level;
    const bool fromDisk = state.range(0) != 0;
    for (auto _ : state) {
        if (fromDisk) {
            state.PauseTiming();
            // Without this, passes after the first would find the parsed file in memory. The
            // operating system may still hold the file's pages, so this case shows reading and
            // parsing again, not a cold drive.
            SaveFile::DropCache();
            state.ResumeTiming();
        }
        level.Load(state);
    }
}
BENCHMARK(SceneLoad)->ArgName("fromDisk")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace keld

BENCHMARK_MAIN();
