// Two level saves written by the save manager are seed files of the
// save-reader fuzz target. They must be what the manager writes today, so a
// change of what a scene save holds shows up here. Run with
// KELD_WRITE_SAVE_CORPUS=1 to write them anew after a deliberate change.
#include "keld_paths.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "progress/save/save_scene_fixture.h"

namespace keld::test {
namespace {

// parent_path() drops the last component, so a content folder of /a/content gives
// /a/fuzz/corpus/save. With a trailing slash it would drop only the slash and look inside the
// content folder.
std::filesystem::path CorpusFolder() {
    return std::filesystem::path(KELD_CONTENT_DIR).parent_path() / "fuzz" / "corpus" / "save";
}

using SceneSaveCorpusTest = SaveSceneTest;

TEST_F(SceneSaveCorpusTest, SeedFilesAreWhatTheSaveManagerWrites) {
    struct Seed {
        // Play changes the level through the fixture's pointers to its objects, so it is kept as a
        // function and run only once BuildLevel has made them.
        std::string file;
        LevelSpec level;
        std::function<void()> play;
    };
    const Seed seeds[] = {
        {"scene-quarnel",
         {.scene = "Quarnel"},
         [this] {
             probe->flag = true;
             probe->number = 3;
             probe->amount = 0.35f;
             probe->label = "under the third stone";
             bag->inventoryItems[0].hasItem = true;
             bag->inventoryItems[0].numberOfItems = 35;
             bag->inventoryItems[2].hasItem = true;
             bag->inventoryItems[2].numberOfItems = 1;
             guide->saveConversation = {{true, true, false, false}, {}, {}};
             guide->conversationsFinished = {true, false, false};
             quests->completedQuests = {true, false, true};
             quests->calledTriggers = {"ChestOpened", "GameStarted", "PlayerTeleported"};
             map->stateOfChangingImages = {true, false};
         }},
        {"scene-tolvanir",
         {.scene = "Tolvanir", .bagEntries = 12, .quests = 0, .conversations = 0, .mapIcons = 0,
          .extra = [] {
              std::string longName;
              // Each pass adds the two UTF-8 bytes of one letter, so the name has 57 characters
              // but 114 bytes, and lengths counted in characters and in bytes differ.
              for (int i = 0; i < 57; ++i) longName += "\xC3\xA9";
              GameObject* go = GameObject::Create(longName);
              go->AddComponent<SaveProbe>()->label = "h\xC3\xA9llo";
              go->AddComponent<KeldSavedItem>()->objectsToSave = {{"label", "System.String", "", "SaveProbe"}};
          }},
         [this] {
             probe->number = -1;
             probe->amount = 1e-8f;
             for (auto& entry : bag->inventoryItems) entry.numberOfItems = 2;
         }},
    };
    // Only the presence of the variable counts, so even an empty value or 0 turns rewriting on.
    const bool rewrite = std::getenv("KELD_WRITE_SAVE_CORPUS") != nullptr;
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.file);
        BuildLevel(seed.level);
        seed.play();
        // A failed save must end the test here, or old bytes could be compared below or even
        // written into the corpus.
        ASSERT_TRUE(manager->Save(false));
        const std::string bytes = FileBytes();
        const auto path = CorpusFolder() / seed.file;
        if (rewrite) {
            ASSERT_TRUE(WriteFileAtomically(path, bytes, nullptr, false));
        }
        // A rewriting run reads the file back as well, so it still proves that the bytes reached
        // the folder.
        const auto stored = ReadWholeFile(path);
        ASSERT_TRUE(stored.has_value()) << path << " is missing";
        EXPECT_EQ(*stored, bytes) << seed.file << " no longer matches what the save manager writes";
        EXPECT_TRUE(SaveReader::FromBytes(*stored, seed.file).image()->complete());
    }
}

}  // namespace
}  // namespace keld::test
