// Saving a scene again after it changed, and loading a file that changed
// after it was saved. A save follows the file it wrote last and reuses what
// it knows of it; whatever changed in between, it must write what a save
// with nothing kept from before writes, and a load must read what the file
// holds now.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "progress/save/save_scene_fixture.h"

namespace keld::test {
namespace {

// Enough saved objects that a save of the scene goes on in step with the
// file it wrote before for most of its records.
constexpr int kLevers = 12;

class SceneSaveAgainTest : public SaveSceneTest {
protected:
    // With `withTwins`, two objects of one name: their tags are written
    // twice, and the one found last in the scene wins.
    void BuildLevers(bool withTwins = false) {
        BuildLevel({.extra = [this, withTwins] {
            // Made again by each reload.
            levers.clear();
            twins.clear();
            for (int i = 0; i < kLevers; ++i) levers.push_back(AddLever("Lever" + std::to_string(i), i));
            if (withTwins) twins = {AddLever("Twin", 100), AddLever("Twin", 200)};
        }});
    }

    GameObject* AddLever(const std::string& name, int number) {
        GameObject* go = GameObject::Create(name);
        auto* leverProbe = go->AddComponent<SaveProbe>();
        leverProbe->number = number;
        leverProbe->label = "lever " + std::to_string(number);
        go->AddComponent<KeldSavedItem>()->objectsToSave = ProbeEntries();
        return go;
    }

    static SaveProbe& ProbeOf(GameObject* go) { return *go->GetComponent<SaveProbe>(); }

    // What one save of the scene logs.
    std::vector<std::string> LinesOfASave() {
        ClearLog();
        EXPECT_TRUE(manager->Save(false));
        std::vector<std::string> lines;
        for (const LogLine& line : LogLines()) lines.push_back(line.text);
        return lines;
    }

    struct Change {
        const char* what;
        std::function<void(SceneSaveAgainTest&)> make;
    };
    // The scene after its first save, in each of the ways it can change
    // before the next one.
    static const std::vector<Change>& Changes();

    std::vector<GameObject*> levers;
    std::vector<GameObject*> twins;
};

const std::vector<SceneSaveAgainTest::Change>& SceneSaveAgainTest::Changes() {
    static const std::vector<Change> changes = {
        {"nothing", [](SceneSaveAgainTest&) {}},
        {"a field", [](SceneSaveAgainTest& t) { t.ProbeOf(t.levers[3]).number = 42; }},
        {"a text grows", [](SceneSaveAgainTest& t) { t.ProbeOf(t.levers[4]).label = std::string(300, 'g'); }},
        {"an object added",
         [](SceneSaveAgainTest& t) { t.AddLever("Lever5a", 55); }},
        {"an object removed", [](SceneSaveAgainTest& t) { DestroyImmediate(t.levers[5]); }},
        {"an object renamed", [](SceneSaveAgainTest& t) { t.levers[2]->name = "Renamed"; }},
        {"an object renamed to another's name", [](SceneSaveAgainTest& t) { t.levers[8]->name = "Lever9"; }},
        {"an object moved under another",
         [](SceneSaveAgainTest& t) {
             if (t.twins.empty())
                 t.levers[7]->transform()->SetParent(t.levers[1]->transform());
             else
                 t.twins[0]->transform()->SetParent(t.twins[1]->transform());
         }},
        {"an entry added",
         [](SceneSaveAgainTest& t) {
             t.levers[6]->GetComponent<KeldSavedItem>()->objectsToSave.push_back(
                 {"note", "System.String", "", "SaveProbe"});
         }},
        {"an entry dropped",
         [](SceneSaveAgainTest& t) { t.levers[7]->GetComponent<KeldSavedItem>()->objectsToSave.pop_back(); }},
        {"the bag grows", [](SceneSaveAgainTest& t) { t.bag->inventoryItems.emplace_back(); }},
        {"entries added until another's tags meet them",
         [](SceneSaveAgainTest& t) {
             // "Lever1" with 11 entries: its entry 10 has the tags of
             // "Lever11"'s entry 0.
             auto& list = t.levers[1]->GetComponent<KeldSavedItem>()->objectsToSave;
             while (list.size() < 11) list.push_back({"note", "System.String", "", "SaveProbe"});
         }},
        {"two objects swap names",
         [](SceneSaveAgainTest& t) {
             t.levers[2]->name = "Lever10";
             t.levers[10]->name = "Lever2";
         }},
    };
    return changes;
}

TEST_F(SceneSaveAgainTest, EachSaveWritesWhatASaveWithNothingKeptWrites) {
    for (const bool withTwins : {false, true}) {
        for (const Change& change : Changes()) {
            SCOPED_TRACE(std::string(change.what) + (withTwins ? ", with twins" : ""));
            std::filesystem::remove(SaveFile::PathOf(FileName()));
            SaveFile::DropCache();
            BuildLevers(withTwins);
            ASSERT_TRUE(manager->Save(false));
            const std::string before = FileBytes();

            change.make(*this);
            const std::vector<std::string> warnedAgain = LinesOfASave();
            const std::string again = FileBytes();

            // The same scene saved over the same first file by a save that
            // knows nothing of it yet.
            PutFile(before);
            KeldSaveManager::DropKept();
            EXPECT_EQ(LinesOfASave(), warnedAgain);
            EXPECT_EQ(again, FileBytes());

            // And loaded, the file gives the scene as it stood.
            const int number = ProbeOf(levers[3]).number;
            const std::string label = ProbeOf(levers[4]).label;
            Reload();
            EXPECT_EQ(ProbeOf(levers[3]).number, number);
            EXPECT_EQ(ProbeOf(levers[4]).label, label);
            if (withTwins) {
                const bool moved = change.what == std::string("an object moved under another");
                EXPECT_EQ(ProbeOf(twins[1]).number, moved ? 100 : 200);
            }
        }
    }
}

TEST_F(SceneSaveAgainTest, SavingTwiceInARowThenChangingStillMatchesAFreshSave) {
    // Two saves follow the file; the third, after a change, breaks step
    // part way through.
    BuildLevers();
    ASSERT_TRUE(manager->Save(false));
    ASSERT_TRUE(manager->Save(false));
    const std::string before = FileBytes();
    levers[9]->name = "Lever9b";
    ProbeOf(levers[10]).flag = true;
    ASSERT_TRUE(manager->Save(true));
    const std::string again = FileBytes();
    PutFile(before);
    ASSERT_TRUE(manager->Save(true));
    EXPECT_EQ(again, FileBytes());
}

TEST_F(SceneSaveAgainTest, FileChangedOnDiskAfterASaveIsWhatTheNextLoadAndSaveSee) {
    BuildLevers();
    ProbeOf(levers[3]).number = 7;
    ASSERT_TRUE(manager->Save(false));

    // Someone else changes the file in place, keeping its size, behind the
    // package's back: the saved "7" becomes "8".
    std::string bytes = FileBytes();
    SaveWriter edit("scratch.txt");
    edit.Write("Lever31variableValue", std::string("7"));
    SaveWriter edited("scratch.txt");
    edited.Write("Lever31variableValue", std::string("8"));
    const std::string from = edit.MergedWith(nullptr);
    const std::string to = edited.MergedWith(nullptr);
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, from.size(), to);
    std::FILE* file = std::fopen(SaveFile::PathOf(FileName()).c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fseek(file, static_cast<long>(at), SEEK_SET), 0);
    ASSERT_EQ(std::fwrite(to.data(), 1, to.size(), file), to.size());
    ASSERT_EQ(std::fclose(file), 0);
    ASSERT_EQ(FileBytes(), bytes);

    Reload();
    EXPECT_EQ(ProbeOf(levers[3]).number, 8);

    // A save of the reloaded scene over it matches one over the same file
    // read fresh.
    ProbeOf(levers[0]).number = -1;
    ASSERT_TRUE(manager->Save(false));
    const std::string again = FileBytes();
    PutFile(bytes);
    ASSERT_TRUE(manager->Save(false));
    EXPECT_EQ(again, FileBytes());
}

}  // namespace
}  // namespace keld::test
