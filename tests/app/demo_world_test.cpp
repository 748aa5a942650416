// The demo world Quarnel and its bundled walkthrough, played end to end
// through `keld play` in this process: the fountain, key, chest and stones
// chain, the transcript's stability, and a second start from the save file.
#include "keld_paths.h"
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "app/play.h"
#include "app/play_capture.h"
#include "app/played_transcript.h"
#include "areas/creatures/chest.h"
#include "areas/creatures/chest_key.h"
#include "areas/creatures/hot_rocks.h"
#include "platform/animator.h"
#include "platform/content.h"
#include "platform/data_folder.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/preferences.h"
#include "platform/save_file.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {
namespace {

namespace fs = std::filesystem;

class DemoWorldTest : public test::WalkthroughTest {
protected:
    void TearDown() override {
        engine.reset();
        test::WalkthroughTest::TearDown();
    }

    // `keld play` of the demo world, its own walkthrough unless `script` is
    // given, with the data folder `dataName` under the test's folder.
    Played Play(const std::string& dataName, const std::string& script = "") {
        std::vector<std::string> args = {"--data-dir", (dir / dataName).string()};
        if (!script.empty()) args.insert(args.end(), {"--script", Script(dataName + "-script.txt", script).string()});
        return test::PlayInProcess<Played>(args);
    }

    // Loads the demo world in an engine of the test's own, from the data folder `dataName`.
    void LoadWorld(const std::string& dataName) {
        Resources::ClearCache();
        SaveFile::DropCache();
        SetDataFolder(dir / dataName);
        PlayerPrefs::Reload();
        engine = std::make_unique<Engine>();
        Content::Install(*engine);
        ASSERT_TRUE(engine->LoadScene("Quarnel"));
        engine->Step(1.0f / 72.0f);
    }

    static int Count(const InventoryController* bag, const std::string& item) {
        for (const InventoryItem& e : bag->inventoryItems)
            if (e.itemSceneObjectName == item) return e.hasItem ? e.numberOfItems : 0;
        return -1;
    }
    // The object at `path`, active or not.
    static GameObject* Object(const std::string& path) {
        const std::size_t slash = path.find('/');
        const std::string rootName = path.substr(0, slash);
        for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) {
            if (root->name != rootName) continue;
            if (slash == std::string::npos) return root;
            Transform* t = root->transform()->Find(path.substr(slash + 1));
            return t ? t->gameObject() : nullptr;
        }
        return nullptr;
    }
    static bool Active(const std::string& path) {
        GameObject* go = Object(path);
        EXPECT_NE(go, nullptr) << path;
        return go && go->activeInHierarchy();
    }

    static void ExpectInOrder(const Played& p, const std::vector<std::string>& texts) { test::ExpectInOrder(p, texts); }

    std::unique_ptr<Engine> engine;
};

using WalkthroughQuarnelTest = DemoWorldTest;

TEST_F(WalkthroughQuarnelTest, TheBundledWalkthroughPlaysThePuzzleChainToItsEnd) {
    const Played p = Play("data");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.err, "");
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    ExpectInOrder(p, {
        "Scene 'Quarnel' loaded",
        "Bag holds: Coins 5",
        "Quest opened: Firewood",
        // The wood, then the bottle.
        "Bag: PieceOfWood +1 (now 1)",
        "Quest completed: Firewood",
        "Bag: EmptyBottle +1 (now 1)",
        "Quest opened: Fresh water",
        // The walk to the fountain.
        "Glide started",
        "Glide arrived at WaypointFountain",
        // The bottle is filled at the fountain.
        "Bag opened",
        "Hand: EmptyBottle",
        "Bag closed",
        "Bag: EmptyBottle -1 (now 0)",
        "Bag: WaterBottle +1 (now 1)",
        "Hand: empty",
        "Hint \"Bottle Filled\": \"Bottle full of\\ncool water from\\nthe fountain\"",
        "Trigger FountainClicked",
        "Quest completed: Fresh water",
        "Quest opened: The glowing key",
        // The wood fishes out the key.
        "Hand: PieceOfWood",
        "Bag: PieceOfWood -1 (now 0)",
        "Bag: WetWood +1 (now 1)",
        "Bag: Key +1 (now 1)",
        "Hint \"Glowing Key\": \"A key that glows\\nin the dark\"",
        "Quest completed: The glowing key",
        "Quest opened: The locked chest",
        // The key opens the chest; what lies inside is taken.
        "Glide started",
        "Glide arrived at WaypointChest",
        "Hand: Key",
        "Bag: Key -1 (now 0)",
        "Trigger ChestOpened",
        "Quest completed: The locked chest",
        "Message \"There is something inside!\"",
        "Bag: Coins +1 (now 6)",
        // The water cools the stones and the rope under them is taken.
        "Glide started",
        "Glide arrived at WaypointStones",
        "Hand: WaterBottle",
        "Bag: EmptyBottle +1 (now 1)",
        "Bag: WaterBottle -1 (now 0)",
        "Bag: Rope +1 (now 1)",
        // Off with the headset, which saves; then quit.
        "> headset off",
        "Headset off",
        "Saved Quarnel.txt",
        "Application quit",
    });
    EXPECT_EQ(p.Find("Trigger ChestClicked"), -1);
    EXPECT_EQ(p.Find("Message \"Can't open chest,\\nit needs a key.\""), -1);
    EXPECT_EQ(p.Find("Message \"Hot stones can't\\nbe touched.\""), -1);

    // The lid opens once the unlock sound (1.5 s) has played.
    const int unlocked = p.Find("Trigger ChestOpened");
    const int opened = p.Find("Message \"There is something inside!\"");
    ASSERT_GE(unlocked, 0);
    ASSERT_GE(opened, 0);
    EXPECT_NEAR(p.Time(opened) - p.Time(unlocked), 1.5, 0.02);

    ASSERT_FALSE(p.lines.empty());
    EXPECT_NE(p.lines.back().find("0 warnings, 0 errors"), std::string::npos) << p.lines.back();
}

TEST_F(WalkthroughQuarnelTest, TwoPlaysFromFreshDataFoldersPrintTheSameTranscriptByteForByte) {
    const Played first = Play("first");
    const Played second = Play("second");
    ASSERT_EQ(first.exit, 0) << first.err;
    ASSERT_EQ(second.exit, 0) << second.err;
    EXPECT_GT(first.lines.size(), 100u);
    EXPECT_EQ(first.out, second.out);
}

TEST_F(DemoWorldTest, ASecondStartComesBackFromTheSaveWithEverythingAsItWasLeft) {
    const Played played = Play("data");
    ASSERT_EQ(played.exit, 0) << played.err;
    ASSERT_TRUE(fs::exists(dir / "data" / "Quarnel.txt"));

    // The next play starts from the save.
    const Played again = Play("data", "wait 3\nquit\n");
    ASSERT_EQ(again.exit, 0) << again.err;
    EXPECT_GE(again.Find("Bag holds: Coins 6, EmptyBottle 1, WetWood 1, Rope 1"), 0) << again.out;
    EXPECT_EQ(again.Find("Quest opened: Firewood"), -1) << again.out;
    EXPECT_EQ(again.out.find("Message "), std::string::npos) << again.out;  // the chest shows open silently

    LoadWorld("data");
    // The chest is open, silently, with its collider off.
    auto* chest = Object("FountainArea/Chest")->GetComponent<Chest>();
    EXPECT_TRUE(chest->isOpened);
    EXPECT_FALSE(chest->GetComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(chest->GetComponent<Animator>()->GetBool("opened"));
    EXPECT_TRUE(chest->GetComponent<AudioSource>()->history().empty());
    // Every item taken stays taken; the key is hidden by its companion.
    EXPECT_TRUE(Object("FountainArea/KeyHolder/Key")->GetComponent<ChestKey>()->inInventory);
    for (const char* holder : {"WoodPile", "BottleSpot", "FountainArea/KeyHolder", "FountainArea/Chest/PouchHolder",
                               "FountainArea/RopeSpot"})
        EXPECT_FALSE(Active(holder)) << holder;
    // The stones are hot again.
    EXPECT_TRUE(Object("FountainArea/Stones")->GetComponent<BoxCollider>()->enabled());

    auto* bag = FindObjectOfType<InventoryController>();
    ASSERT_NE(bag, nullptr);
    const std::vector<std::pair<std::string, int>> held = {
        {"Coins", 6}, {"PieceOfWood", 0}, {"EmptyBottle", 1}, {"WaterBottle", 0},
        {"WetWood", 1}, {"Key", 0},        {"Rope", 1},        {"Raft", 0}};
    for (const auto& [item, count] : held) EXPECT_EQ(Count(bag, item), count) << item;

    QuestManager* quests = QuestManager::instance.get();
    ASSERT_NE(quests, nullptr);
    EXPECT_EQ(quests->completedQuests, (std::vector<bool>{true, true, true, true, false, false}));  // Ayla and Dirazed not met
    EXPECT_EQ(quests->calledTriggers, (std::vector<std::string>{"FountainClicked", "ChestOpened"}));
}

// A save of the older layout (no "UsingNewSaveMethod") knows nothing of the
// quest book: the book is skipped, and its quests are rebuilt from the old
// progress when it starts.
TEST_F(DemoWorldTest, AnOlderSaveSkipsTheQuestBookAndHasItsQuestsRebuilt) {
    SetDataFolder(dir / "old");
    {
        SaveWriter old("Quarnel.txt");
        old.Write("QuestBookhasQuests", true);
        old.WriteArray("QuestBookcompletedQuests", std::vector<bool>{true, true, true, true});
        old.WriteList("QuestBookcalledTriggers", std::vector<std::string>{"ChestOpened"});
        ASSERT_TRUE(old.Commit(false));
    }
    LoadWorld("old");
    EXPECT_TRUE(LogContains("Object QuestBook is new to the save file and was skipped"));
    QuestManager* quests = QuestManager::instance.get();
    ASSERT_NE(quests, nullptr);
    EXPECT_TRUE(quests->checkQuestsFromOldSave);
    EXPECT_TRUE(quests->calledTriggers.empty());
    EXPECT_EQ(quests->completedQuests, (std::vector<bool>{false, false, false, false, false, false}));
}

// Pieces of a walk through the demo world, for plays that leave the bundled walkthrough.
std::string Select(const std::string& item) {
    return "aim head VRMain/CarriedBag\nclick one\n"
           "aim head VRMain/Inventory/Bag/InventoryLayout/" + item + "\nclick one\n"
           "aim head VRMain/Inventory/Bag/Close\nclick one\n";
}
std::string ClickOn(const std::string& object) { return "aim head " + object + "\nclick one\n"; }
const std::string kToTheFountainWithWoodAndWater =
    "wait 3\n" + ClickOn("WoodPile/PieceOfWood") + "wait 5\n" + ClickOn("BottleSpot/Bottle") + "wait 5\n" +
    ClickOn("Waypoints/WaypointFountain") + "wait 10\n" + Select("EmptyBottle") + ClickOn("FountainArea/Fountain") +
    "wait 1\n";

// The rope lies inside the stones' box: hot stones take the press instead,
// cooled ones let it through for 15 s.
TEST_F(DemoWorldTest, TheRopeUnderTheStonesIsOutOfReachUntilTheWaterCoolsThem) {
    const std::string reachForTheRope = ClickOn("FountainArea/RopeSpot/Rope") + "wait 2\n";
    const Played p = Play("data", kToTheFountainWithWoodAndWater + ClickOn("Waypoints/WaypointStones") + "wait 12\n" +
                                      reachForTheRope + Select("WaterBottle") + ClickOn("FountainArea/Stones") +
                                      "wait 16\n" + reachForTheRope + "quit\n");
    ASSERT_EQ(p.exit, 0) << p.err;
    const std::string hot = "Message \"Hot stones can't\\nbe touched.\"";
    const int first = p.Find(hot);
    ASSERT_GE(first, 0) << p.out;
    const int poured = p.Find("Bag: WaterBottle -1 (now 0)", first);
    ASSERT_GE(poured, 0) << p.out;
    EXPECT_GE(p.Find(hot, poured), 0) << "hot again after 15 s\n" << p.out;
    EXPECT_EQ(p.out.find("Bag: Rope"), std::string::npos) << p.out;
}

// The key leaves the bag as the lock starts to turn; the player quits
// before the lid has opened. The next start has the chest open, not the
// key lost with the chest still locked.
TEST_F(DemoWorldTest, QuittingWhileTheLockTurnsKeepsTheChestOpenForTheNextStart) {
    const Played p = Play("data", kToTheFountainWithWoodAndWater + Select("PieceOfWood") +
                                      ClickOn("FountainArea/KeyHolder/Key") + "wait 5\n" +
                                      ClickOn("Waypoints/WaypointChest") + "wait 10\n" + Select("Key") +
                                      ClickOn("FountainArea/Chest") + "headset off\nquit\n");
    ASSERT_EQ(p.exit, 0) << p.err;
    ASSERT_GE(p.Find("Trigger ChestOpened"), 0) << p.out;
    ASSERT_EQ(p.Find("Message \"There is something inside!\""), -1) << "the lid opened before the quit\n" << p.out;

    LoadWorld("data");
    auto* chest = Object("FountainArea/Chest")->GetComponent<Chest>();
    EXPECT_TRUE(chest->isOpened);
    EXPECT_FALSE(chest->GetComponent<BoxCollider>()->enabled());
    EXPECT_TRUE(chest->GetComponent<Animator>()->GetBool("opened"));
    EXPECT_EQ(Count(FindObjectOfType<InventoryController>(), "Key"), 0);
    EXPECT_TRUE(Active("FountainArea/Chest/PouchHolder"));  // what lies inside is still there to take
}

// Crafting the raft uses up the wood that fishes out the key; a second
// piece of wood, by the stones, keeps the key and the chest within reach,
// later in the same visit and in the next one, from the save.
TEST_F(DemoWorldTest, AfterTheRaftTakesTheWoodTheKeyAndTheChestCanStillBeReached) {
    const std::string toTheStones = ClickOn("Waypoints/WaypointStones") + "wait 12\n";
    const std::string craftTheRaft = toTheStones + Select("WaterBottle") + ClickOn("FountainArea/Stones") + "wait 1\n" +
                                     ClickOn("FountainArea/RopeSpot/Rope") + "wait 5\n" +
                                     "aim head VRMain/CarriedBag\nclick one\n"
                                     "aim head VRMain/Inventory/Bag/InventoryLayout/PieceOfWood\nclick one\n"
                                     "aim head VRMain/Inventory/Bag/InventoryLayout/Rope\nclick one\n"
                                     "aim head VRMain/Inventory/Bag/Close\nclick one\n";
    // From the stones: the second piece of wood, the key, the chest.
    const std::string openTheChest = ClickOn("DriftwoodSpot/Driftwood") + "wait 5\n" + Select("PieceOfWood") +
                                     ClickOn("FountainArea/KeyHolder/Key") + "wait 5\n" +
                                     ClickOn("Waypoints/WaypointChest") + "wait 16\n" + Select("Key") +
                                     ClickOn("FountainArea/Chest") + "wait 2\nquit\n";
    const std::vector<std::string> theKeyAndTheChest = {
        "Bag: PieceOfWood +1 (now 1)", "Bag: PieceOfWood -1 (now 0)", "Bag: WetWood +1 (now 1)",
        "Bag: Key +1 (now 1)",         "Trigger ChestOpened",         "Message \"There is something inside!\""};

    struct Visit {
        const char* what;
        std::string first, second;  // the second play, when not empty, starts from the first's save
    };
    const Visit visits[] = {
        {"in the same visit", kToTheFountainWithWoodAndWater + craftTheRaft + openTheChest, ""},
        {"after a save and a new start", kToTheFountainWithWoodAndWater + craftTheRaft + "headset off\nquit\n",
         "wait 3\n" + ClickOn("Waypoints/WaypointFountain") + "wait 10\n" + toTheStones + openTheChest},
    };
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.what);
        const std::string data = v.second.empty() ? "same" : "saved";
        const Played first = Play(data, v.first);
        ASSERT_EQ(first.exit, 0) << first.err;
        const int raft = first.Find("Bag: Raft +1 (now 1)");
        ASSERT_GE(raft, 0) << first.out;
        const int woodUsed = first.Find("Bag: PieceOfWood -1 (now 0)");
        EXPECT_GE(woodUsed, 0) << first.out;
        EXPECT_LT(woodUsed, raft) << first.out;
        Played last = v.second.empty() ? first : Play(data, v.second);
        ASSERT_EQ(last.exit, 0) << last.err;
        if (v.second.empty()) {
            last.lines.erase(last.lines.begin(), last.lines.begin() + raft);
        } else {
            EXPECT_EQ(last.Find("Bag holds: Coins 5, EmptyBottle 1, Raft 1"), 1) << last.out;
        }
        ExpectInOrder(last, theKeyAndTheChest);
    }
}

// A scene-event listener may pass a scene object: the demo world's bag icons
// hand themselves to the bag this way.
TEST_F(DemoWorldTest, AListenerPassesTheSceneObjectItNames) {
    const std::string scene = R"({"objects": [
        {"name": "Bag", "components": [{"type": "InventoryController", "fields": {"inventoryItems": [
            {"itemName": "Key", "itemSceneObjectName": "Key", "hasItem": true, "numberOfItems": 1}]}}],
         "children": [{"name": "InventoryLayout", "children": [{"name": "Key"}]}]},
        {"name": "Button", "components": [{"type": "EventTrigger", "fields": {"triggers": [{"eventID": 2, "callback": [
            {"target": "Bag", "method": "SelectedItem", "argument": {"object": "Bag/InventoryLayout/Key"}}]}]}}]}]})";
    engine = std::make_unique<Engine>();
    Content::Install(*engine);
    engine->BeginScene("Listeners");
    const Outcome built = Content::BuildSceneFromJson(Json::parse(scene), "inline");
    ASSERT_TRUE(built.ok) << built.error;
    engine->EndScene();
    engine->Step(0.02f);
    PointerEventData data;
    ExecuteEvents::Execute(GameObject::Find("Button"), data, EventTriggerType::PointerDown);
    EXPECT_EQ(FindObjectOfType<InventoryController>()->SelectedItem(), "Key");

    for (const auto& [argument, fault] : std::vector<std::pair<std::string, std::string>>{
             {R"({"object": "Nowhere"})", "reference to nothing: no object 'Nowhere'"},
             {R"({"object": "Bag:Chest"})", "has no component of that type"},
             {R"({"thing": "Bag"})", "must be a bool, number, string or {\"object\": path}"}}) {
        SCOPED_TRACE(argument);
        const std::string bad = R"({"objects": [{"name": "Bag"}, {"name": "Button", "components": [
            {"type": "EventTrigger", "fields": {"triggers": [{"eventID": 2, "callback": [
                {"target": "Bag", "method": "SetActive", "argument": )" + argument + "}]}]}}]}]}";
        engine->BeginScene("Listeners");
        const Outcome refused = Content::BuildSceneFromJson(Json::parse(bad), "inline");
        EXPECT_FALSE(refused.ok);
        engine->EndScene();
        EXPECT_NE(refused.error.find(fault), std::string::npos) << refused.error;
    }
}

// Once the runner's `play` command is wired, the binary prints what the
// play in this process prints.
TEST_F(DemoWorldTest, TheKeldBinaryPlaysTheSameWalkthrough) {
    const std::string quiet = " >/dev/null 2>&1";
    if (std::system((std::string("'") + KELD_BINARY + "' play --help" + quiet).c_str()) != 0)
        GTEST_SKIP() << "the keld binary has no play command yet";
    const fs::path out = dir / "out.txt";
    const std::string cmd = "KELD_DATA_DIR='" + (dir / "binary-data").string() + "' '" + KELD_BINARY +
                            "' play >'" + out.string() + "' 2>/dev/null";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(out);
    std::stringstream printed;
    printed << in.rdbuf();
    const Played here = Play("data");
    EXPECT_EQ(printed.str(), here.out);
}

}  // namespace
}  // namespace keld
