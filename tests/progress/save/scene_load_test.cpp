// Reading a level scene's save file in the save manager's wake step: when it
// runs, how each saved value is applied, the bag, quest, character and map
// blocks, the coins carried into the second chapter, the older layout, and
// files that are damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/log.h"
#include "platform/preferences.h"
#include "progress/quests/map_piece_w.h"
#include "progress/save/save_scene_fixture.h"

namespace keld::test {

// Fields named as the probe's, on another type, and on a type derived from
// that one: a save and a load look fields up by type, and must not take one
// type's field for another's.
class SaveTwin : public Behaviour {
public:
    int number = 0;
    std::string label = "twin";
};
KELD_REGISTER(SaveTwin, Behaviour).Field("number", &SaveTwin::number).Field("label", &SaveTwin::label);

// Adds one field of its own and inherits number and label, so a lookup by this type has to reach
// the fields registered for its base.
class SaveTwinChild : public SaveTwin {
public:
    bool flag = false;
};
KELD_REGISTER(SaveTwinChild, SaveTwin).Field("flag", &SaveTwinChild::flag);

namespace {

// Counts load announcements while it lives.
class AnnouncementCounter {
public:
    // The listener captures this, so the counter must stay where it was made, and the destructor
    // has to remove the listener by its id; a later announcement would otherwise reach a dead
    // object. raised is declared before id_ and is therefore zero before the listener exists.
    AnnouncementCounter() : id_(KeldSaveManager::OnKeldLoaded.AddListener([this] { ++raised; })) {}
    ~AnnouncementCounter() { KeldSaveManager::OnKeldLoaded.RemoveListener(id_); }
    int raised = 0;

private:
    int id_;
};

// Writes one entry as four records whose tags join object name, index and part: entry 0 of Chest
// starts with Chest0variableName. The number of entries is a record of its own, which the caller
// writes.
void WriteEntry(SaveWriter& w, const std::string& n, int i, const KeldSaveObject& e) {
    const std::string prefix = n + std::to_string(i);
    w.Write(prefix + "variableName", e.variableName);
    w.Write(prefix + "variableType", e.variableType);
    w.Write(prefix + "variableValue", e.variableValue);
    w.Write(prefix + "variableScript", e.variableScript);
}

// Returns the position of the first line that holds the fragment, or the number of lines when none
// does. A missing line thus sorts after all others: in a less-than check a missing first fragment
// fails, but a missing second one does not, so that one needs its own check.
std::size_t LogIndex(const std::string& fragment) {
    const auto& lines = LogLines();
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text.find(fragment) != std::string::npos) return i;
    return lines.size();
}

// ---- when the load runs ----

using SceneLoadOrderTest = SaveSceneTest;

TEST_F(SceneLoadOrderTest, LoadRunsInTheManagersWakeBeforeAnyStartAndAnnouncesOnce) {
    BuildLevel();
    probe->number = 7;
    manager->Save();

    // A component enabled after the manager's wake misses the announcement
    // and still starts with the saved value.
    for (const bool managerFirst : {false, true}) {
        SCOPED_TRACE(managerFirst ? "manager first" : "manager last");
        AnnouncementCounter announcements;
        ClearLog();
        BuildLevel({.managerFirst = managerFirst});
        EXPECT_EQ(probe->number, 7);
        EXPECT_EQ(probe->announcementsAtStart, -1);  // nothing has started yet
        EXPECT_EQ(announcements.raised, 1);
        EXPECT_EQ(KeldSaveManager::instance.get(), manager);
        EXPECT_TRUE(LogContains("Using new save method"));

        Run(1.0f);
        EXPECT_EQ(probe->numberAtStart, 7);
        // With the manager last, the probe is already listening when the load announces. With the
        // manager first, the announcement has passed before the probe is enabled, so its count
        // stays at 0, though the saved number still arrives before Start.
        EXPECT_EQ(probe->announcementsAtStart, managerFirst ? 0 : 1);
        EXPECT_EQ(probe->announcements, managerFirst ? 0 : 1);
        EXPECT_EQ(announcements.raised, 1);
    }
}

TEST_F(SceneLoadOrderTest, SceneWithoutAFileStartsAsAuthoredWithoutAnnouncement) {
    AnnouncementCounter announcements;
    BuildLevel();
    Run(0.5f);
    EXPECT_EQ(announcements.raised, 0);
    EXPECT_EQ(probe->label, "authored");
    EXPECT_EQ(chestItem->objectsToSave, ProbeEntries());
    EXPECT_EQ(KeldSaveManager::instance.get(), manager);
    // The fragment is shared by both layout messages, "Using new save method" and "not using new
    // save method", so neither of them may have been logged.
    EXPECT_FALSE(LogContains("save method"));
}

// ---- what comes back ----

using SceneLoadRoundTripTest = SaveSceneTest;

TEST_F(SceneLoadRoundTripTest, EverySavedBlockComesBackInAFreshScene) {
    BuildLevel();
    probe->flag = true;
    probe->number = -12;
    probe->amount = 0.1f;
    probe->label = "h\xC3\xA9llo";
    bag->inventoryItems[0].hasItem = true;
    bag->inventoryItems[0].numberOfItems = 35;
    bag->inventoryItems[3].hasItem = true;
    bag->inventoryItems[3].numberOfItems = 1;
    guide->saveConversation = {{true, true, false, false}, {false, false, false, false}};
    guide->conversationsFinished = {true, false, true};
    quests->completedQuests = {false, true, false};
    quests->calledTriggers = {"ChestOpened", "GameStarted"};
    map->stateOfChangingImages = {true, false};
    manager->Save();

    // Reload replaces the fixture's pointers with those of the new scene, so the checks below look
    // at objects that started from authored values. The guide is switched off in the fixture and
    // is still saved and loaded.
    Reload();
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->number, -12);
    EXPECT_EQ(probe->amount, 0.1f);
    EXPECT_EQ(probe->label, "h\xC3\xA9llo");
    EXPECT_TRUE(bag->inventoryItems[0].hasItem);
    EXPECT_EQ(bag->inventoryItems[0].numberOfItems, 35);
    EXPECT_FALSE(bag->inventoryItems[1].hasItem);
    EXPECT_TRUE(bag->inventoryItems[3].hasItem);
    EXPECT_EQ(bag->inventoryItems[3].itemSceneObjectName, "Item3");
    EXPECT_EQ(guide->saveConversation, (std::vector<SaveConversation>{{true, true, false, false}, {}}));
    EXPECT_EQ(guide->conversationsFinished, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(quests->completedQuests, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(quests->calledTriggers, (std::vector<std::string>{"ChestOpened", "GameStarted"}));
    EXPECT_EQ(map->stateOfChangingImages, (std::vector<bool>{true, false}));

    // The list holds the records read; the values are the ones saved.
    ASSERT_EQ(chestItem->objectsToSave.size(), 4u);
    EXPECT_EQ(chestItem->objectsToSave[1], KeldSaveObject("number", "System.Int32", "-12", "SaveProbe"));
}

// ---- applying one saved entry ----

using SceneLoadApplyTest = SaveSceneTest;

TEST_F(SceneLoadApplyTest, EachTypeTextFollowsItsRule) {
    // Plain values only: a table of aggregates holding strings makes g++ -O3
    // warn (falsely) that their members may be used uninitialised.
    struct State {
        bool flag;
        int number;
        float amount;
        const char* label;
    };
    // authoredFlag is what the flag holds before the load. It defaults to true so that texts read
    // as false show a change; the first row starts from false, as "True" would otherwise change
    // nothing.
    struct Case {
        KeldSaveObject entry;
        State expected;
        const char* logged;  // a fragment of the log line for a content fault
        bool authoredFlag = true;
    };
    const State authored{true, 3, 1.5f, "authored"};
    // Of the texts tried for the flag, just "True" gives true; "true" and "1" give false without
    // counting as a fault. A comma works as the decimal sign, so "0,5" is 0.5. An empty text is a
    // real value for a string and replaces "authored". The System.Double entry changes nothing.
    const Case cases[] = {
        {{"flag", "System.Boolean", "True", "SaveProbe"}, {true, 3, 1.5f, "authored"}, "", false},
        {{"flag", "System.Boolean", "False", "SaveProbe"}, {false, 3, 1.5f, "authored"}, ""},
        {{"flag", "System.Boolean", "true", "SaveProbe"}, {false, 3, 1.5f, "authored"}, ""},
        {{"flag", "System.Boolean", "1", "SaveProbe"}, {false, 3, 1.5f, "authored"}, ""},
        {{"number", "System.Int32", "-5", "SaveProbe"}, {true, -5, 1.5f, "authored"}, ""},
        {{"amount", "System.Single", "0.25", "SaveProbe"}, {true, 3, 0.25f, "authored"}, ""},
        {{"amount", "System.Single", "0,5", "SaveProbe"}, {true, 3, 0.5f, "authored"}, ""},
        {{"amount", "System.Single", "1E-08", "SaveProbe"}, {true, 3, 1e-8f, "authored"}, ""},
        {{"label", "System.String", "h\xC3\xA9llo", "SaveProbe"}, {true, 3, 1.5f, "h\xC3\xA9llo"}, ""},
        {{"label", "System.String", "", "SaveProbe"}, {true, 3, 1.5f, ""}, ""},
        {{"number", "System.Double", "9", "SaveProbe"}, authored, ""},
        // Content faults: logged, the field keeps its value, the load goes on.
        {{"number", "System.Int32", "12abc", "SaveProbe"}, authored, "\"12abc\" is not a System.Int32"},
        {{"amount", "System.Single", "lots", "SaveProbe"}, authored, "\"lots\" is not a System.Single"},
        {{"number", "System.Single", "2.5", "SaveProbe"}, authored, "is a System.Int32, saved as System.Single"},
        {{"number", "System.Int32", "9", "Missing"}, authored, "Chest has no component Missing"},
        {{"nothing", "System.Int32", "9", "SaveProbe"}, authored, "Chest.SaveProbe.nothing is not a saveable field"},
        {{"notText", "System.String", "9", "SaveProbe"}, authored, "Chest.SaveProbe.notText is not a saveable field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.ToString());
        SaveWriter w(FileName());
        w.Write("UsingNewSaveMethod", true);
        w.Write("ChestSceneObjectName", std::string("Chest"));
        w.Write("ChestObjectsToSaveCount", 2);
        WriteEntry(w, "Chest", 0, c.entry);
        WriteEntry(w, "Chest", 1, {"note", "System.String", "after", "SaveProbe"});
        // The previous row's file goes first, so that this row's load finds just the records
        // written above.
        SaveFile::DeleteFile(FileName());
        ASSERT_TRUE(w.Commit(false));
        ClearLog();

        // extra runs before the manager is added, so these values are in place when the load runs;
        // set after BuildLevel, they would overwrite what was loaded.
        BuildLevel({.extra = [&] {
            probe->flag = c.authoredFlag;
            probe->number = 3;
            probe->amount = 1.5f;
        }});
        const State expected = c.expected;
        EXPECT_EQ(probe->flag, expected.flag);
        EXPECT_EQ(probe->number, expected.number);
        EXPECT_EQ(probe->amount, expected.amount);
        EXPECT_EQ(probe->label, std::string(expected.label));
        // The entry after it is applied either way; an entry that applies nothing still joins the list.
        EXPECT_EQ(probe->note, "after");
        // The loaded list replaces the four authored entries with the two from the file, in file
        // order and with their texts unchanged, even where nothing was applied.
        EXPECT_EQ(chestItem->objectsToSave,
                  (std::vector<KeldSaveObject>{c.entry, {"note", "System.String", "after", "SaveProbe"}}));
        // An empty fragment means that the row makes no claim about the log; it does not assert
        // silence.
        if (*c.logged) {
            EXPECT_TRUE(LogContains(c.logged));
        }
    }
}

TEST_F(SceneLoadRoundTripTest, FieldsOfOneNameOnSeveralTypesEachComeBackToTheirOwn) {
    const auto entry = [](const char* field, const char* type, const char* script) {
        return KeldSaveObject(field, type, "", script);
    };
    BuildLevel({.extra = [&] {
        // The label entries name the two components in the opposite order to the number entries,
        // so matching by position, or taking the first component that has such a field, would mix
        // up the values.
        GameObject* both = GameObject::Create("Both");
        both->AddComponent<SaveTwin>();
        both->AddComponent<SaveProbe>();
        both->AddComponent<KeldSavedItem>()->objectsToSave = {
            entry("number", "System.Int32", "SaveTwin"), entry("number", "System.Int32", "SaveProbe"),
            entry("label", "System.String", "SaveProbe"), entry("label", "System.String", "SaveTwin")};
        GameObject* child = GameObject::Create("Child");
        child->AddComponent<SaveTwinChild>();
        // Its own field, a field of its base, and the base named as the script.
        child->AddComponent<KeldSavedItem>()->objectsToSave = {entry("flag", "System.Boolean", "SaveTwinChild"),
                                                               entry("number", "System.Int32", "SaveTwinChild"),
                                                               entry("label", "System.String", "SaveTwin")};
    }});
    const auto parts = [] {
        GameObject* both = GameObject::Find("Both");
        GameObject* child = GameObject::Find("Child");
        return std::tuple{both->GetComponent<SaveTwin>(), both->GetComponent<SaveProbe>(),
                          child->GetComponent<SaveTwinChild>()};
    };
    {
        // The block ends the life of these names before the reload makes new objects. Values set
        // under one field name all differ, with numbers 1 to 4 across the components, so a mix-up
        // is visible.
        auto [twin, bothProbe, child] = parts();
        twin->number = 1;
        twin->label = "twin's";
        bothProbe->number = 2;
        bothProbe->label = "probe's";
        probe->number = 3;
        child->flag = true;
        child->number = 4;
        child->label = "child's";
    }
    manager->Save();
    SaveFile::DropCache();
    Reload();
    auto [twin, bothProbe, child] = parts();
    EXPECT_EQ(twin->number, 1);
    EXPECT_EQ(twin->label, "twin's");
    EXPECT_EQ(bothProbe->number, 2);
    EXPECT_EQ(bothProbe->label, "probe's");
    EXPECT_EQ(probe->number, 3);
    EXPECT_TRUE(child->flag);
    EXPECT_EQ(child->number, 4);
    EXPECT_EQ(child->label, "child's");
    EXPECT_FALSE(LogContains("not restored"));
}

// ---- the bag ----

using SceneLoadBagTest = SaveSceneTest;

TEST_F(SceneLoadBagTest, SavedEntriesAreCopiedByIndexOverTheScenesList) {
    struct Case {
        int saved;
        int scene;
    };
    for (const Case c : {Case{12, 14}, Case{14, 12}}) {
        SCOPED_TRACE(std::to_string(c.saved) + " saved, " + std::to_string(c.scene) + " in the scene");
        BuildLevel({.bagEntries = c.saved});
        for (int i = 0; i < c.saved; ++i) {
            bag->inventoryItems[static_cast<std::size_t>(i)].hasItem = true;
            bag->inventoryItems[static_cast<std::size_t>(i)].numberOfItems = i + 1;
            bag->inventoryItems[static_cast<std::size_t>(i)].itemSceneObjectName = "Saved" + std::to_string(i);
        }
        manager->Save();

        BuildLevel({.bagEntries = c.scene});
        ASSERT_EQ(bag->inventoryItems.size(), static_cast<std::size_t>(c.scene));
        for (int i = 0; i < c.scene; ++i) {
            const InventoryItem& entry = bag->inventoryItems[static_cast<std::size_t>(i)];
            // With 12 saved and 14 in the scene, indices 12 and 13 keep their authored empty
            // state. With 14 saved and 12 in the scene, the last two saved entries are dropped and
            // the list does not grow.
            const bool restored = i < std::min(c.saved, c.scene);
            EXPECT_EQ(entry.hasItem, restored) << i;
            EXPECT_EQ(entry.numberOfItems, restored ? i + 1 : 0) << i;
            EXPECT_EQ(entry.itemSceneObjectName, i == 0 ? "Coins" : "Item" + std::to_string(i)) << i;
            EXPECT_EQ(entry.itemDescription, "Description " + std::to_string(i)) << i;
        }
        SaveFile::DeleteFile(FileName());
    }
}

// ---- coins carried into the second chapter ----

using SceneLoadCoinsTest = SaveSceneTest;

TEST_F(SceneLoadCoinsTest, CarriedCoinsGoIntoTheCoinEntryOnlyWithoutAFileInTolvanir) {
    struct Case {
        std::string scene;
        int carried;
        bool file;  // a save with 3 coins exists
        bool held;
        int count;
    };
    // Row by row: carried coins fill the entry when there is no file; a file with 3 coins wins
    // over 35 carried; zero carried leaves the entry not held; another scene ignores the carried
    // amount.
    const Case cases[] = {
        {.scene = "Tolvanir", .carried = 35, .file = false, .held = true, .count = 35},
        {.scene = "Tolvanir", .carried = 35, .file = true, .held = true, .count = 3},
        {.scene = "Tolvanir", .carried = 0, .file = false, .held = false, .count = 0},
        {.scene = "Quarnel", .carried = 35, .file = false, .held = false, .count = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene + (c.file ? " with a file" : " without a file"));
        SaveFile::DeleteAll();
        // The amount left by the previous row must go before the file is prepared, since that
        // first build runs without a file and would take up the carried coins itself.
        PlayerPrefs::DeleteKey("QuarnishCoins");
        if (c.file) {
            BuildLevel({.scene = c.scene});
            bag->inventoryItems[0].hasItem = true;
            bag->inventoryItems[0].numberOfItems = 3;
            manager->Save();
        }
        PlayerPrefs::SetInt("QuarnishCoins", c.carried);
        AnnouncementCounter announcements;

        BuildLevel({.scene = c.scene});
        EXPECT_EQ(bag->inventoryItems[0].hasItem, c.held);
        EXPECT_EQ(bag->inventoryItems[0].numberOfItems, c.count);
        // Taking over carried coins is not a load, so it raises no announcement. The amount also
        // stays in the preferences and is not used up.
        EXPECT_EQ(announcements.raised, c.file ? 1 : 0);
        EXPECT_EQ(PlayerPrefs::GetInt("QuarnishCoins"), c.carried);
    }
}

// ---- saved arrays of another length ----

using SceneLoadLengthTest = SaveSceneTest;

TEST_F(SceneLoadLengthTest, ShorterSavedArraysAreFilledUpToTheScenesLists) {
    BuildLevel({.quests = 2, .conversations = 2, .mapIcons = 1});
    quests->completedQuests = {true, true};
    guide->conversationsFinished = {true, true};
    map->stateOfChangingImages = {true};
    manager->Save();

    // The content has grown since: more quests, conversations and map icons.
    BuildLevel({.quests = 5, .conversations = 4, .mapIcons = 3, .extra = [&] {
                    // The authored icons are set before the load, and the gap is filled from them:
                    // index 0 comes from the file, index 1 keeps its authored true and index 2 its
                    // false. Filling up with plain false would fail at index 1.
                    map->stateOfChangingImages = {false, true, false};
                }});
    EXPECT_EQ(quests->completedQuests, (std::vector<bool>{true, true, false, false, false}));
    EXPECT_EQ(guide->conversationsFinished, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(map->stateOfChangingImages, (std::vector<bool>{true, true, false}));
    Run(0.5f);

    // A longer saved array is kept whole.
    quests->completedQuests.assign(5, true);
    manager->Save();
    BuildLevel({.quests = 2});
    // Unlike the bag, the array is not cut down to the scene: five saved results stay five beside
    // two quests.
    EXPECT_EQ(quests->completedQuests, std::vector<bool>(5, true));
}

// ---- content that does not match the file ----

using SceneLoadMismatchTest = SaveSceneTest;

TEST_F(SceneLoadMismatchTest, MarkerBlockWhoseComponentIsMissingIsSkippedAndLogged) {
    SaveWriter w(FileName());
    w.Write("UsingNewSaveMethod", true);
    w.Write("ChestSceneObjectName", std::string("Chest"));
    w.Write("ChestObjectsToSaveCount", 1);
    WriteEntry(w, "Chest", 0, {"number", "System.Int32", "8", "SaveProbe"});
    // From here on each block is a flag followed by its data, for components the chest does not
    // have. The chest's own entry above has to be applied in spite of them, and the load still has
    // to announce itself once.
    w.Write("ChesthasNPC", true);
    w.WriteArray("ChestnpcSaveConversation", std::vector<SaveConversation>{{}});
    w.WriteArray("ChestnpcConversationsFinished", std::vector<bool>{true});
    w.Write("ChesthasInventory", true);
    w.WriteList("ChestinvItems", std::vector<InventoryItem>{{}});
    w.Write("ChesthasQuests", true);
    w.WriteArray("ChestcompletedQuests", std::vector<bool>{true});
    w.WriteList("ChestcalledTriggers", std::vector<std::string>{"X"});
    w.Write("ChesthasMap", true);
    w.WriteArray("CheststateOfChangingImages", std::vector<bool>{true});
    ASSERT_TRUE(w.Commit(false));

    AnnouncementCounter announcements;
    BuildLevel();
    EXPECT_EQ(probe->number, 8);
    for (const char* block : {"hasNPC", "hasInventory", "hasQuests", "hasMap"})
        EXPECT_TRUE(LogContains("Chest has " + std::string(block) + " in the save file but no")) << block;
    EXPECT_EQ(announcements.raised, 1);
    Run(0.5f);
}

TEST_F(SceneLoadMismatchTest, ObjectNewToTheFileKeepsItsAuthoredStateAndIsSavedFromThenOn) {
    BuildLevel();
    manager->Save();

    SaveProbe* lamp = nullptr;
    KeldSavedItem* lampItem = nullptr;
    const LevelSpec withLamp{.extra = [&] {
        GameObject* go = GameObject::Create("Lamp");
        lamp = go->AddComponent<SaveProbe>();
        lamp->number = 4;
        lampItem = go->AddComponent<KeldSavedItem>();
        // The text "authored" cannot be read as an integer, so applying it would be logged as a
        // fault. Finding it unchanged below shows that the entry was left alone.
        lampItem->objectsToSave = {{"number", "System.Int32", "authored", "SaveProbe"}};
    }};
    BuildLevel(withLamp);
    EXPECT_TRUE(LogContains("Object Lamp is new to the save file and was skipped"));
    EXPECT_EQ(lamp->number, 4);
    EXPECT_EQ(lampItem->objectsToSave, (std::vector<KeldSaveObject>{{"number", "System.Int32", "authored", "SaveProbe"}}));

    lamp->number = 9;
    manager->Save();
    // The lambda sets number to 4 again before the load, so 9 can only come from the file. The
    // save took it from the live field and not from the entry's text.
    BuildLevel(withLamp);
    EXPECT_EQ(lamp->number, 9);
}

// ---- the older layout ----

using SceneLoadOldLayoutTest = SaveSceneTest;

TEST_F(SceneLoadOldLayoutTest, OldFileSkipsBookMapAndPiecesAndHasTheQuestsRebuilt) {
    SaveWriter w(FileName());
    // No UsingNewSaveMethod record is written, and that absence marks the older layout.
    w.Write("ChestObjectsToSaveCount", 1);
    WriteEntry(w, "Chest", 0, {"number", "System.Int32", "9", "SaveProbe"});
    w.Write("BaghasInventory", true);
    InventoryItem held;
    held.hasItem = true;
    held.numberOfItems = 1;
    // The held item stands at index 1, which in the scene's bag is Item1. The quest added below
    // asks for exactly that item.
    w.WriteList("BaginvItems", std::vector<InventoryItem>{{}, held});
    w.Write("GuidehasNPC", true);
    // The guide has its character block but no ObjectsToSaveCount record. That is logged as a
    // possible problem, and the block is still applied.
    w.WriteArray("GuidenpcSaveConversation", std::vector<SaveConversation>{});
    w.WriteArray("GuidenpcConversationsFinished", std::vector<bool>{true, false, true});
    // Old files hold none of these; were they there, they would not be read.
    w.Write("QuestBookObjectsToSaveCount", 0);
    w.Write("QuestBookhasQuests", true);
    w.WriteArray("QuestBookcompletedQuests", std::vector<bool>{true, true, true, true});
    w.WriteList("QuestBookcalledTriggers", std::vector<std::string>{"Old"});
    w.Write("PieceObjectsToSaveCount", 1);
    WriteEntry(w, "Piece", 0, {"number", "System.Int32", "9", "SaveProbe"});
    ASSERT_TRUE(w.Commit(false));

    SaveProbe* piece = nullptr;
    BuildLevel({.extra = [&] {
        QuestRequiredObjects shell;
        shell.questName = "Tolvite Shell";
        shell.finishItems = {{"Item1", 1}};
        // Becomes index 3, after the fixture's three quests. It needs one Item1 and the file has
        // the bag hold one, so the rebuild finishes this quest and leaves the other three open.
        quests->quests->questsInfo.push_back(shell);
        GameObject* go = GameObject::Create("Piece");
        go->AddComponent<MapPieceW>();
        piece = go->AddComponent<SaveProbe>();
        go->AddComponent<KeldSavedItem>()->objectsToSave = {{"number", "System.Int32", "0", "SaveProbe"}};
    }});
    EXPECT_TRUE(LogContains("not using new save method"));
    EXPECT_EQ(probe->number, 9);
    EXPECT_TRUE(bag->inventoryItems[1].hasItem);
    EXPECT_EQ(guide->conversationsFinished, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(piece->number, 0);
    // The load leaves a request here instead of working out the quests itself. completedQuests is
    // filled when the quest engine starts, so the frame below has to run before the result is
    // checked.
    EXPECT_TRUE(quests->checkQuestsFromOldSave);
    EXPECT_TRUE(quests->calledTriggers.empty());
    EXPECT_TRUE(LogContains("Object Piece is new to the save file and was skipped"));
    EXPECT_TRUE(LogContains("Object Guide doesn't have any saved objects, something might be wrong or it might be new."));
    // Collection order, not name order: the book comes before the guide.
    EXPECT_LT(LogIndex("Object QuestBook is new"), LogIndex("Object Guide doesn't have"));

    Frame();  // the quest engine starts and rebuilds progress from the bag
    ASSERT_EQ(quests->completedQuests.size(), 4u);
    EXPECT_EQ(quests->completedQuests, (std::vector<bool>{false, false, false, true}));
}

TEST_F(SceneLoadOldLayoutTest, QuestBookWithoutQuestEngineIsSkippedAndLogged) {
    SaveWriter w(FileName());
    w.Write("ChestObjectsToSaveCount", 1);
    WriteEntry(w, "Chest", 0, {"number", "System.Int32", "9", "SaveProbe"});
    ASSERT_TRUE(w.Commit(false));

    BuildLevel({.extra = [] {
        // A second book beside the fixture's own, this one without a quest engine. The file has no
        // layout marker, so the load takes the older path, where the missing QuestManager is
        // logged and the chest's entry is still applied.
        GameObject* go = GameObject::Create("SpareBook");
        go->AddComponent<Questbook>();
        go->AddComponent<KeldSavedItem>();
    }});
    EXPECT_TRUE(LogContains("the quest book SpareBook carries no QuestManager"));
    EXPECT_EQ(probe->number, 9);
}

// ---- damaged files ----

class SceneLoadDamagedFileTest : public SaveSceneTest {
protected:
    void SetUp() override {
        SaveSceneTest::SetUp();
        // SetUp leaves an intact file in place and a copy of its bytes in full. The values saved
        // here differ from the authored ones, so the tests can tell which of the two a load
        // produced.
        BuildLevel();
        probe->flag = true;
        probe->number = 7;
        probe->amount = 2.5f;
        probe->label = "saved";
        for (std::size_t i = 1; i < 4; ++i) {
            bag->inventoryItems[i].hasItem = true;
            bag->inventoryItems[i].numberOfItems = 2;
        }
        guide->conversationsFinished = {true, false, true};
        quests->calledTriggers = {"ChestOpened"};
        manager->Save();
        full = FileBytes();
    }

    // Every value is either the saved one or the authored one.
    void ExpectSavedOrAuthored() {
        EXPECT_TRUE(probe->number == 7 || probe->number == 0) << probe->number;
        EXPECT_TRUE(probe->amount == 2.5f || probe->amount == 0.0f) << probe->amount;
        EXPECT_TRUE(probe->label == "saved" || probe->label == "authored") << probe->label;
        EXPECT_EQ(chestItem->objectsToSave.size(), 4u);
        for (std::size_t i = 1; i < 4; ++i) {
            const InventoryItem& e = bag->inventoryItems[i];
            // Flag and count must travel together: a held item with a count of 0, or a count
            // without the flag, would be a half-applied record.
            EXPECT_TRUE((e.hasItem && e.numberOfItems == 2) || (!e.hasItem && e.numberOfItems == 0)) << i;
        }
        const auto& finished = guide->conversationsFinished;
        EXPECT_TRUE(finished == (std::vector<bool>{true, false, true}) || finished == std::vector<bool>(3, false));
        EXPECT_TRUE(quests->calledTriggers.empty() || quests->calledTriggers == std::vector<std::string>{"ChestOpened"});
    }

    std::string full;
};

TEST_F(SceneLoadDamagedFileTest, TruncatedFileLoadsWhatCanBeReadAndLogsTheRest) {
    std::set<std::size_t> recordEnds;
    {
        const auto reader = SaveReader::FromBytes(full, FileName());
        // A record's end offset is the end of its bytes minus the start of the image's bytes,
        // which works because the record's bytes point into that same buffer. The offsets are
        // plain numbers and stay valid after the reader is gone.
        for (const auto& r : reader.image()->records())
            recordEnds.insert(static_cast<std::size_t>(r.bytes.data() + r.bytes.size() - reader.image()->bytes().data()));
    }
    // Every cut near the start and around each record boundary, and cuts inside records.
    std::set<std::size_t> cuts;
    for (std::size_t cut = 0; cut < 64; ++cut) cuts.insert(cut);
    for (const std::size_t end : recordEnds)
        for (const std::size_t cut : {end - 1, end, end + 1})
            if (cut < full.size()) cuts.insert(cut);
    // A fixed seed repeats the same cuts from run to run, so a failure can be reproduced. The set
    // drops cuts that were already chosen above.
    std::mt19937 random(1366u);
    std::uniform_int_distribution<std::size_t> anywhere(0, full.size() - 1);
    for (int i = 0; i < 100; ++i) cuts.insert(anywhere(random));
    for (const std::size_t cut : cuts) {
        SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(full.size()));
        PutFile(full.substr(0, cut));
        ClearLog();
        Reload();
        ExpectSavedOrAuthored();
        // A cut exactly at the end of a record leaves a shorter file made of whole records, so no
        // error is demanded there. Other cuts have to log one, the empty file at cut 0 included.
        if (!recordEnds.count(cut)) {
            const auto& lines = LogLines();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const LogLine& l) { return l.level == LogLevel::Error; }));
        }
    }
}

TEST_F(SceneLoadDamagedFileTest, FlippedBitsNeverCrashTheLoadOrTheNextSave) {
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<std::size_t> position(0, full.size() - 1);
    std::uniform_int_distribution<int> bit(0, 7);
    for (int run = 0; run < 150; ++run) {
        // Each run starts from the intact bytes, so a single flipped bit is the only damage and
        // does not add up with earlier runs.
        std::string damaged = full;
        const std::size_t at = position(random);
        damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit(random)));
        SCOPED_TRACE("bit flipped at " + std::to_string(at));
        PutFile(damaged);
        Reload();
        Frame();
        // The loaded values are not checked, because a flip inside a value can give another
        // readable one: 7 with its lowest bit flipped is 6. What must hold is that the scene runs,
        // saves, and leaves a file that reads to its end.
        EXPECT_TRUE(manager->Save(false));
        EXPECT_TRUE(SaveReader::FromBytes(FileBytes(), FileName()).image()->complete());
    }
}

TEST_F(SceneLoadDamagedFileTest, LoadingNeverWritesAndTheNextSaveKeepsTheDamagedFileAside) {
    // Three bytes short, so the last record is broken while those before it stay readable, the
    // chest's number among them.
    const std::string damaged = full.substr(0, full.size() - 3);
    PutFile(damaged);
    Reload();
    EXPECT_EQ(FileBytes(), damaged);
    EXPECT_EQ(probe->number, 7);

    probe->number = 8;
    // Here the save is what changes the disk: it writes a complete file under the usual name and
    // leaves the damaged bytes, unchanged, under a second name ending in .corrupt-1.
    ASSERT_TRUE(manager->Save(true));
    EXPECT_TRUE(SaveReader::FromBytes(FileBytes(), FileName()).image()->complete());
    EXPECT_EQ(ReadWholeFile(SaveFile::PathOf(FileName() + ".corrupt-1")), damaged);
    Reload();
    EXPECT_EQ(probe->number, 8);
    EXPECT_EQ(quests->calledTriggers, std::vector<std::string>{"ChestOpened"});
}

TEST_F(SceneLoadDamagedFileTest, FileWithNothingReadableCountsAsNoFile) {
    PutFile("not a save file");
    AnnouncementCounter announcements;
    Reload();
    // Text without a single record is handled like a missing file: no announcement, authored
    // values, and a log line that names the file.
    EXPECT_EQ(announcements.raised, 0);
    EXPECT_EQ(probe->number, 0);
    EXPECT_TRUE(LogContains("Quarnel.txt holds nothing readable"));
}

TEST_F(SceneLoadDamagedFileTest, FolderInPlaceOfTheFileIsLoggedAndLeftAlone) {
    // The file saved by SetUp has to be removed first, as a directory cannot be created over it.
    std::filesystem::remove(SaveFile::PathOf(FileName()));
    std::filesystem::create_directory(SaveFile::PathOf(FileName()));
    ClearLog();
    Reload();
    EXPECT_EQ(probe->number, 0);
    EXPECT_TRUE(LogContains("Save file \"Quarnel.txt\" is a folder, not a file; it counts as absent"));
    // The save reports failure and does not clear the path by deleting the folder.
    EXPECT_FALSE(manager->Save(true));
    EXPECT_TRUE(std::filesystem::is_directory(SaveFile::PathOf(FileName())));
}

}  // namespace
}  // namespace keld::test
