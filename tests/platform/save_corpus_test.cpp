// The seed files of the save-reader fuzz target are real save files: they
// must be what the writer produces today, so a change of the byte layout
// (which would make existing saves unreadable) shows up here. Run with
// KELD_WRITE_SAVE_CORPUS=1 to write them anew after a deliberate change.
#include "keld_paths.h"
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/data_folder_fixture.h"
#include "platform/save_file.h"
#include "platform/save_test_types.h"

namespace keld {
namespace {

using test::SaveTestItem;

// The fuzz folder is found beside the content folder, through the parent of KELD_CONTENT_DIR.
std::filesystem::path corpusFolder() {
    return std::filesystem::path(KELD_CONTENT_DIR).parent_path() / "fuzz" / "corpus" / "save";
}

// Builds the seeds in memory as pairs of file name and bytes. The name given to the writer becomes
// the seed's file name, and MergedWith(nullptr) yields the writer's own records with no earlier
// file to merge into. Records stand in the order written, so moving a Write call changes the
// expected bytes.
std::vector<std::pair<std::string, std::string>> seedFiles() {
    std::vector<std::pair<std::string, std::string>> seeds;
    {
        SaveWriter w("one-record");
        w.Write("UsingNewSaveMethod", true);
        seeds.emplace_back(w.file(), w.MergedWith(nullptr));
    }
    {
        SaveWriter w("scene");
        w.Write("UsingNewSaveMethod", true);
        w.Write("ChestSceneObjectName", std::string("Chest"));
        // The count tells how many numbered groups follow: one here, the Chest0 keys, and none for
        // Guide below.
        w.Write("ChestObjectsToSaveCount", 1);
        w.Write("Chest0variableName", std::string("isOpen"));
        w.Write("Chest0variableType", std::string("System.Boolean"));
        w.Write("Chest0variableValue", std::string("True"));
        w.Write("Chest0variableScript", std::string("ChestLid"));
        w.Write("GuideSceneObjectName", std::string("Guide"));
        w.Write("GuideObjectsToSaveCount", 0);
        w.Write("GuidehasNPC", true);
        w.WriteArray("GuidenpcConversationsFinished", std::vector<bool>{true, false, false});
        w.Write("PlayerhasInventory", true);
        w.WriteList("PlayerinvItems", std::vector<SaveTestItem>{{true, 35, ""}, {false, 0, ""}, {true, 1, ""}});
        w.Write("PlayerhasQuests", true);
        w.WriteArray("PlayercompletedQuests", std::vector<bool>{true, true, false});
        w.WriteList("PlayercalledTriggers", std::vector<std::string>{"GameStarted", "MetGuide"});
        seeds.emplace_back(w.file(), w.MergedWith(nullptr));
    }
    {
        SaveWriter w("every-type");
        w.Write("bool", false);
        w.Write("int", -123456);
        w.Write("float", 0.1f);
        w.Write("string", std::string("h\xC3\xA9llo"));
        w.Write("empty string", std::string());
        w.Write("item", SaveTestItem{true, 7, ""});
        w.WriteArray("no bools", std::vector<bool>{});
        w.WriteArray("ints", std::vector<int>{1, -1, 65536});
        // Negative zero differs from zero only in its sign bit, so the bytes show whether the sign
        // is kept.
        w.WriteList("floats", std::vector<float>{-0.0f, 1e-8f, 3.5f});
        w.WriteList("strings", std::vector<std::string>{"", "a", std::string(130, 'x')});
        w.WriteArray("items", std::vector<SaveTestItem>{{false, 2, ""}});
        // 128 bytes is the shortest tag whose length prefix takes two bytes, 0x80 0x01.
        w.Write(std::string(128, 't'), 1);
        seeds.emplace_back(w.file(), w.MergedWith(nullptr));
    }
    return seeds;
}

TEST(SaveFileCorpus, SeedFilesAreWhatTheWriterProduces) {
    const auto folder = corpusFolder();
    // Being set is enough, whatever the value: KELD_WRITE_SAVE_CORPUS=0 rewrites the seeds too.
    const bool rewrite = std::getenv("KELD_WRITE_SAVE_CORPUS") != nullptr;
    for (const auto& [name, bytes] : seedFiles()) {
        if (rewrite) {
            // Written first and read back below, so a rewriting run passes through the same
            // checks.
            ASSERT_TRUE(WriteFileAtomically(folder / name, bytes, nullptr, false));
        }
        const auto seed = ReadWholeFile(folder / name);
        ASSERT_TRUE(seed.has_value()) << (folder / name) << " is missing";
        EXPECT_EQ(*seed, bytes) << name << " no longer matches the writer's bytes";
        const auto reader = SaveReader::FromBytes(*seed, name);
        // Equal bytes show that the writer is unchanged; this shows that the reader still follows
        // them to the end.
        EXPECT_TRUE(reader.image()->complete()) << name;
    }
}

}  // namespace
}  // namespace keld
