// Writing a level scene's save file: the tags in their order, the value
// texts, the save points, and a save that fails.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headset.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "progress/save/save_scene_fixture.h"
#include "support/sync_log.h"

namespace keld::test {

// Saves the scene from its disable step, as the characters do.
class SaveWhenDisabled : public Behaviour {
public:
    // The manager may already be gone when this step runs, for instance late in a teardown, hence
    // the check of instance.
    void OnDisable() override {
        if (KeldSaveManager::instance) KeldSaveManager::instance->Save();
    }
};
KELD_REGISTER(SaveWhenDisabled, Behaviour);

namespace {

// Counts the commits of save files while it lives.
class CommitCounter {
public:
    // The listener holds this, so the destructor has to replace it with an empty one. A save after
    // the counter's end would otherwise push into a dead vector.
    CommitCounter() {
        SaveFile::SetCommitListener([this](const std::string& file) { files.push_back(file); });
    }
    ~CommitCounter() { SaveFile::SetCommitListener({}); }
    std::vector<std::string> files;
};

// The tags one object should have: its name and entry count, four tags for each entry, then its
// blocks. Name, entry number and field are joined with no separator, so entry 1 of Chest gives
// Chest1variableValue. That makes 2 + 4 * entries + blocks.size() tags, 18 for the four entries of
// Chest.
std::vector<std::string> ObjectTags(const std::string& n, int entries, std::vector<std::string> blocks) {
    std::vector<std::string> tags = {n + "SceneObjectName", n + "ObjectsToSaveCount"};
    for (int i = 0; i < entries; ++i)
        for (const char* field : {"variableName", "variableType", "variableValue", "variableScript"})
            tags.push_back(n + std::to_string(i) + field);
    for (auto& b : blocks) tags.push_back(n + b);
    return tags;
}

// ---- what is written, in which order ----

using SceneSaveOrderTest = SaveSceneTest;

TEST_F(SceneSaveOrderTest, TagsFollowTheirOrderObjectByObjectSortedByName) {
    BuildLevel();
    manager->Save();

    // One leading tag, then 4 for Bag, 18 for Chest, 5 for Guide and 7 for QuestBook: 35 in all.
    // The comparison covers order and count, so an extra tag fails it as much as a missing one.
    std::vector<std::string> expected = {"UsingNewSaveMethod"};
    for (const auto& part : {
             ObjectTags("Bag", 0, {"hasInventory", "invItems"}),
             ObjectTags("Chest", 4, {}),
             ObjectTags("Guide", 0, {"hasNPC", "npcSaveConversation", "npcConversationsFinished"}),
             ObjectTags("QuestBook", 0,
                        {"hasQuests", "completedQuests", "calledTriggers", "hasMap", "stateOfChangingImages"}),
         })
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(FileTags(), expected);

    // Saved again with nothing changed, the file stays byte for byte the same.
    const std::string first = FileBytes();
    manager->Save();
    EXPECT_EQ(FileBytes(), first);
}

TEST_F(SceneSaveOrderTest, ObjectNamesSortInOneFixedOrderIncludingInactiveObjects) {
    const std::vector<std::string> names = {"b", "B", "Zed", "a", "A1", "A", "_x", "10", "2"};
    BuildLevel({.extra = [&] {
        for (const auto& n : names) {
            GameObject* go = GameObject::Create(n);
            go->AddComponent<KeldSavedItem>();
            // Only Zed is switched off. It must still turn up in the file, or an object hidden at
            // the time of a save would lose its state.
            if (n == "Zed") go->SetActive(false);
        }
    }});
    manager->Save();

    std::vector<std::string> order;
    const std::string suffix = "SceneObjectName";
    // Cutting the suffix off leaves the object names in file order. The level's own four objects
    // are among them, which is why Bag, Chest, Guide and QuestBook appear in the expected list.
    for (const std::string& tag : FileTags())
        if (tag.size() > suffix.size() && tag.ends_with(suffix)) order.push_back(tag.substr(0, tag.size() - suffix.size()));
    // Underscore comes before digits and digits before letters. Digits compare one by one, so 10
    // precedes 2. Letters sort without regard to case at first, and lower case wins a tie: a, A,
    // A1, then b, B, Bag.
    EXPECT_EQ(order, (std::vector<std::string>{"_x", "10", "2", "a", "A", "A1", "b", "B", "Bag", "Chest", "Guide",
                                               "QuestBook", "Zed"}));
}

// ---- value texts ----

using SceneSaveValuesTest = SaveSceneTest;

TEST_F(SceneSaveValuesTest, EachEntryHoldsTheLiveValueTextNotTheAuthoredOne) {
    struct Case {
        bool flag;
        int number;
        float amount;
        std::string label;
        std::vector<std::string> texts;
    };
    // The rows cover the largest int, an empty label, a label with a comma and a float that needs
    // an exponent. 123456.7f is really 123456.703125, yet its text is the short 123456.7, which is
    // enough to get the same float back.
    const Case cases[] = {
        {true, -5, 0.1f, "h\xC3\xA9llo", {"True", "-5", "0.1", "h\xC3\xA9llo"}},
        {false, 2147483647, -3.25f, "", {"False", "2147483647", "-3.25", ""}},
        {false, 0, 1e-8f, "a b", {"False", "0", "1e-08", "a b"}},
        {true, 12, 123456.7f, "0,5", {"True", "12", "123456.7", "0,5"}},
    };
    BuildLevel();
    // A save that copied the entry's text instead of reading the component's field would now write
    // stale for all four entries.
    for (auto& entry : chestItem->objectsToSave) entry.variableValue = "stale";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts[2]);
        probe->flag = c.flag;
        probe->number = c.number;
        probe->amount = c.amount;
        probe->label = c.label;
        manager->Save();
        // The cache is dropped before each read so that the values come from the file just
        // written.
        SaveFile::DropCache();
        const SaveReader reader(FileName());
        // The entries of Chest stand in the order flag, number, amount, label, the same order as
        // the texts of a case.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(reader.Load<std::string>("Chest" + std::to_string(i) + "variableValue"), c.texts[static_cast<std::size_t>(i)]);
        // The float text reads back as the same float.
        EXPECT_EQ(TextToFloat(c.texts[2]), c.amount);
    }
}

TEST_F(SceneSaveValuesTest, EntryWhoseFieldCannotBeReadKeepsItsLastKnownText) {
    BuildLevel();
    // These become entries 4, 5 and 6 behind the four of the level. The first names an unknown
    // field of a component that exists, the second a component the object does not have. Their
    // given texts differ from each other, so a mixed-up fallback would show.
    chestItem->objectsToSave.push_back({"missing", "System.Int32", "41", "SaveProbe"});
    chestItem->objectsToSave.push_back({"open", "System.Boolean", "True", "NoSuchComponent"});
    chestItem->objectsToSave.push_back({"notText", "System.String", "kept", "SaveProbe"});

    // An entry that cannot be read does not fail the save: it is still counted, and it keeps the
    // text it came with.
    EXPECT_TRUE(manager->Save(false));

    SaveFile::DropCache();
    const SaveReader reader(FileName());
    EXPECT_EQ(reader.Load<int>("ChestObjectsToSaveCount"), 7);
    EXPECT_EQ(reader.Load<std::string>("Chest4variableValue"), "41");
    EXPECT_EQ(reader.Load<std::string>("Chest5variableValue"), "True");
    EXPECT_EQ(reader.Load<std::string>("Chest6variableValue"), "kept");
    EXPECT_TRUE(LogContains("Chest has no saveable field SaveProbe.missing"));
    EXPECT_TRUE(LogContains("Chest has no saveable field NoSuchComponent.open"));
}

TEST_F(SceneSaveValuesTest, ObjectsWhoseTagsCollideAreReported) {
    // Gives n copies of one probe entry, since only the number of entries matters for tags that
    // meet.
    const auto entries = [](int n) { return std::vector<KeldSaveObject>(static_cast<std::size_t>(n), ProbeEntries()[1]); };
    BuildLevel({.extra = [&] {
        GameObject::Create("Chest")->AddComponent<KeldSavedItem>();
        // Eleven entries are the fewest that collide: entry 10 of Lever and entry 0 of Lever1 both
        // begin their tags with Lever10. With ten entries the last would be Lever9 and nothing
        // would meet.
        GameObject::Create("Lever")->AddComponent<KeldSavedItem>()->objectsToSave = entries(11);
        GameObject::Create("Lever1")->AddComponent<KeldSavedItem>()->objectsToSave = entries(1);
        // These never meet: "Vase1" has too few entries, and no entry number starts with 0.
        GameObject::Create("Vase1")->AddComponent<KeldSavedItem>()->objectsToSave = entries(4);
        // Entry 0 of Vase10 begins with Vase100, which Vase would reach only at its entry 100 and
        // Vase1 only with an entry written 00.
        GameObject::Create("Vase10")->AddComponent<KeldSavedItem>()->objectsToSave = entries(4);
        GameObject::Create("Vase")->AddComponent<KeldSavedItem>()->objectsToSave = entries(4);
        GameObject::Create("Vase01")->AddComponent<KeldSavedItem>()->objectsToSave = entries(4);
    }});
    manager->Save();
    EXPECT_TRUE(LogContains("more than one saved object is named \"Chest\""));
    EXPECT_TRUE(LogContains("entry 0 of \"Lever1\" and entry 10 of \"Lever\" have the same tags"));
    EXPECT_FALSE(LogContains("of \"Vase"));
}

// Two names meet when the longer is the shorter plus digits. Several entries of such a pair can
// coincide, as Box110 is entry 110 of Box and entry 10 of Box1, but a pair is reported once, with
// its lowest entry. The 130 entries are enough to reach entry 120 of Box, which meets entry 0 of
// Box12.
TEST_F(SceneSaveValuesTest, TagsThatMeetAreReportedInTheOrderOfTheNames) {
    const auto entries = [](int n) { return std::vector<KeldSaveObject>(static_cast<std::size_t>(n), ProbeEntries()[1]); };
    BuildLevel({.extra = [&] {
        // Made in another order than the names sort in.
        for (const char* name : {"Lever", "Lever1", "Box", "Box12", "Box1", "Cup", "Cup3"})
            GameObject::Create(name)->AddComponent<KeldSavedItem>()->objectsToSave = entries(130);
    }});
    // Lines logged while the level was built must not count among the meetings.
    ClearLog();
    manager->Save();
    std::vector<std::string> meetings;
    for (const auto& line : LogLines())
        if (line.text.find("have the same tags") != std::string::npos) meetings.push_back(line.text);
    // This has to stop the test on another count, because the loop below indexes the five expected
    // texts by the number of meetings.
    ASSERT_EQ(meetings.size(), 5u);
    // The reports follow the longer name of each pair. Box12 has two partners, and the nearer one,
    // Box1, comes before Box.
    const char* expected[] = {"\"Box1\" and entry 10 of \"Box\"", "\"Box12\" and entry 20 of \"Box1\"",
                              "\"Box12\" and entry 120 of \"Box\"", "\"Cup3\" and entry 30 of \"Cup\"",
                              "\"Lever1\" and entry 10 of \"Lever\""};
    for (std::size_t i = 0; i < meetings.size(); ++i)
        EXPECT_NE(meetings[i].find(expected[i]), std::string::npos) << meetings[i];
}

// ---- when it saves ----

using SceneSavePointsTest = SaveSceneTest;

TEST_F(SceneSavePointsTest, QuitAndPauseSaveButResumingDoesNot) {
    BuildLevel();
    Frame();
    // The counter starts after the first frame, so a commit made while the scene starts is not
    // counted.
    CommitCounter commits;
    engine->Pause(false);
    EXPECT_TRUE(commits.files.empty());
    engine->Pause(true);
    EXPECT_EQ(commits.files, (std::vector<std::string>{"Quarnel.txt"}));
    engine->Quit();  // the manager's quit step and the character's each save
    EXPECT_EQ(commits.files.size(), 3u);
}

TEST_F(SceneSavePointsTest, TakingTheHeadsetOffSavesOncePerRemoval) {
    BuildLevel();
    Frame();
    CommitCounter commits;
    Run(1.0f);
    EXPECT_TRUE(commits.files.empty());

    probe->number = 5;
    // The number was changed just before the removal, so reading 5 back shows that the save took
    // the state of that moment.
    Headset::Script().RemoveHeadset();
    Run(0.3f);
    EXPECT_EQ(commits.files.size(), 1u);
    EXPECT_EQ(SaveFile::Load<std::string>("Chest1variableValue", FileName()), "5");
    Run(2.0f);  // still off
    EXPECT_EQ(commits.files.size(), 1u);

    // Putting the headset on commits nothing itself but makes the next removal count again, so the
    // total goes from 1 to 2 only after the second removal.
    Headset::Script().PutOnHeadset();
    Run(1.0f);
    EXPECT_EQ(commits.files.size(), 1u);
    Headset::Script().RemoveHeadset();
    Run(0.3f);
    EXPECT_EQ(commits.files.size(), 2u);
}

TEST_F(SceneSavePointsTest, SaveFromADisableStepDuringUnloadStillSeesTheWholeScene) {
    BuildLevel({.extra = [] { GameObject::Create("Dirazed")->AddComponent<SaveWhenDisabled>(); }});
    Frame();
    // Both changes are made after the last frame and never saved by the test, so they can reach
    // the file only through the disable step during the unload.
    probe->number = 42;
    bag->inventoryItems[2].hasItem = true;

    engine->BeginScene("Other");  // unloads the level
    engine->EndScene();
    EXPECT_FALSE(KeldSaveManager::instance);

    SaveFile::DropCache();
    const SaveReader reader("Quarnel.txt");
    EXPECT_EQ(reader.Load<std::string>("Chest1variableValue"), "42");
    const auto items = reader.LoadList<InventoryItem>("BaginvItems");
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 4u);
    EXPECT_TRUE((*items)[2].hasItem);
    // Besides the changed objects, QuestBook must be in the file too: a save made halfway through
    // an unload may not leave out objects.
    EXPECT_TRUE(reader.KeyExists("QuestBookhasQuests"));
}

TEST_F(SceneSavePointsTest, ASaveToDiskSyncsTheFileAndItsFolderOnceAQuickSaveNothing) {
    BuildLevel();
    manager->Save();  // the file exists from here on
    for (int save = 1; save <= 2; ++save) {
        // Each round has its own log, so the counts are for one save and do not add up over the
        // two.
        SyncLog log;
        // A new number in each round makes the saved content differ from the file already there.
        probe->number = save;
        manager->Save();
        EXPECT_EQ(log.files(), 1u);
        EXPECT_EQ(log.folders(), 1u);
    }
    SyncLog log;
    EXPECT_TRUE(manager->Save(false));
    EXPECT_TRUE(log.syncs().empty());
    // The quick save skips the syncs, not the writing: the value from the second round, 2, still
    // reads back.
    EXPECT_EQ(SaveFile::Load<std::string>("Chest1variableValue", FileName()), "2");
}

// ---- a save that fails ----

using SceneSaveFailureTest = SaveSceneTest;

TEST_F(SceneSaveFailureTest, SaveThatCannotBeWrittenLeavesThePreviousFileByteForByte) {
    BuildLevel();
    probe->number = 1;
    manager->Save();
    const std::string previous = FileBytes();
    ASSERT_FALSE(previous.empty());

    // In a child whose files may not grow past 64 bytes, the new file cannot be written.
    probe->number = 2;
    // The long label alone takes the file well past the 64 bytes the child may write.
    probe->label = std::string(500, 'x');
    // Text still waiting in the stdio buffers would be copied into the child and could be printed
    // twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process. Ignored, it lets the write fail with an error
        // instead, which Save can then report by returning false.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child has its own copy of the log, so the message must be looked for here. The exit
        // code carries both results back: 0 only if the save failed and was logged.
        const bool saved = manager->Save(true);
        const bool logged = LogContains("could not be written; the file on disk is unchanged");
        ::_exit(!saved && logged ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success or was not logged";
    EXPECT_EQ(FileBytes(), previous);

    // Loading that file gives the last good state.
    SaveFile::DropCache();
    // The probe in this process still holds 2 and the long label, so getting 1 and authored back
    // proves they came from the file.
    Reload();
    EXPECT_EQ(probe->number, 1);
    EXPECT_EQ(probe->label, "authored");
}

}  // namespace
}  // namespace keld::test
