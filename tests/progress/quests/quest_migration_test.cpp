/*
 * Tests which evidence in an old save completes a quest: items held, conversations finished and
 * puzzle flags. A test body adds its quest first, then passes Build a callback that creates the
 * puzzle objects, writes the flags a save would have restored and sets checkQuestsFromOldSave. The
 * results are read back only after Build returns, through Completed, Page, the log and the
 * manager's calledTriggers. Most checks are table rows, where a near miss stands beside the case
 * that passes, so a changed rule shows up as one named row.
 */
#include <functional>

#include "areas/creatures/dark_area_controller.h"
#include "areas/fire/meteorite_puzzle.h"
#include "areas/fire/meteroite_shelter_controller.h"
#include "platform/preferences.h"
#include "progress/quests/quest_fixture.h"

namespace keld {
namespace {

// The world of an old save: puzzle objects whose flags were restored from it.
struct OldWorld {
    // Pointers to objects that belong to the scene, filled in by a test's Build callback. The test
    // for switched-off puzzles sets only the first three, so a restore function used there must
    // not touch ghost or dirazed, which stay null.
    DarkAreaController* darkArea = nullptr;
    MeteroiteShelterController* shelter = nullptr;
    MeteoritePuzzle* cannon = nullptr;
    GhostNPC* ghost = nullptr;
    DirazedNPCTolvanir* dirazed = nullptr;
};

// Rows fill this struct by position, so a field added in the middle shifts the values after it.
// New fields belong at the end with a default, as oldLayout and listed have.
struct MigrationCase {
    const char* label;
    const char* quest;
    const char* character;  // npcToCheckScriptName
    std::vector<int> finishConversations;
    std::vector<QuestRequiredItem> finishItems;
    // What the player has, as against finishItems, which is what the quest asks for. The two may
    // differ on purpose: CoinsByWetWood asks for 10 Coins, holds one WetWood and still expects
    // completion.
    std::vector<std::pair<std::string, int>> held;
    std::function<void(OldWorld&)> restore;  // flags restored from the old file
    bool completed;
    bool oldLayout = true;
    bool listed = true;  // a name of the migration table, written to the log
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MigrationCase. Without it a failing row would be printed as raw bytes instead of its label.
void PrintTo(const MigrationCase& c, std::ostream* os) { *os << c.label; }

class QuestMigrationTest : public test::QuestSceneTest, public ::testing::WithParamInterface<MigrationCase> {};

TEST_P(QuestMigrationTest, MarksTheQuestAsTheOldSaveShows) {
    const MigrationCase& c = GetParam();
    // Required items go through Hold first with a count of 0, and the held ones follow. An item in
    // both lists therefore gets its real count last: MagicalTorch is passed with 0 and then with 1
    // in TorchHeld.
    for (const QuestRequiredItem& item : c.finishItems) Hold(item.itemName, 0, false);
    for (const auto& [name, count] : c.held) Hold(name, count);
    QuestRequiredObjects& q = AddQuest(c.quest);
    q.npcToCheckScriptName = c.character;
    q.finishConversationsCompleted = c.finishConversations;
    q.finishItems = c.finishItems;
    q.finishTriggers = {"never"};  // a pass could not complete it
    // The callback sets everything the migration reads, so it has to be complete before Build goes
    // on. The world struct lives only inside the callback; a restore function gets it by reference
    // and must not keep it.
    Build([&] {
        OldWorld world;
        world.darkArea = GameObject::Create("DarkArea")->AddComponent<DarkAreaController>();
        world.shelter = GameObject::Create("Shelter")->AddComponent<MeteroiteShelterController>();
        world.cannon = GameObject::Create("Cannon")->AddComponent<MeteoritePuzzle>();
        world.ghost = ghost;
        world.dirazed = dirazed;
        // Many rows leave restore empty, and calling an empty std::function throws, hence the
        // test.
        if (c.restore) c.restore(world);
        // With false here, NewLayoutIsLeftAlone holds the same torch as TorchHeld yet expects an
        // open quest and no log entry.
        manager->checkQuestsFromOldSave = c.oldLayout;
    });
    EXPECT_EQ(Completed(0), c.completed);
    // The page must hold exactly one line, as one quest was added: "Torch [done]" when completed,
    // plain "Torch" when not.
    EXPECT_EQ(Page(), std::vector<std::string>{c.completed ? std::string(c.quest) + " [done]" : c.quest});
    // The log entry does not depend on completion. TorchNeither stays open and still expects its
    // name in the log, while "Find the Key" is not a listed name and expects none.
    EXPECT_EQ(LogContains(c.quest), c.oldLayout && c.listed);
}

// The gap at 1 is useful: TalkAllDone finishes only 0 and 2 and still completes, so the numbers
// must be read as indexes, not as a count of talks from the start.
const std::vector<int> kConversations{0, 2};
std::vector<QuestRequiredItem> Item(const char* name, int amount = 1) { return {QuestRequiredItem{name, amount}}; }
// The list is captured by value because the returned function runs later, inside the Build
// callback, when the parameter is gone. It writes by plain index, so the ghost needs an entry for
// the highest number used, which is 5.
std::function<void(OldWorld&)> GhostTalked(std::vector<int> done) {
    return [done](OldWorld& w) {
        for (int i : done) w.ghost->conversationsFinished[static_cast<std::size_t>(i)] = true;
    };
}

// Neighbouring rows fix the limits of each rule. Three LavasaurusDroppings leave "Lavasaurus" open
// and four complete it; two Shards of three are too few. "Gate of Hell" needs the MetalArtifact
// plus either droppings or conversation 5 of dirazed: the same conversation finished by the ghost
// does not count, even though the ghost is the quest's own character. A torch held without a
// finish item on the quest does not complete "Torch". The last argument turns labels into test
// names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    QuestRules, QuestMigrationTest,
    ::testing::Values(
        MigrationCase{"TalkAllDone", "Start Talking", "GhostNPC", kConversations, {}, {}, GhostTalked({0, 2}), true},
        MigrationCase{"TalkOneMissing", "Relic of Bygone Shells", "GhostNPC", kConversations, {}, {}, GhostTalked({0}), false},
        MigrationCase{"TalkNoCharacter", "Dirazed Talk", "LavaNPC", kConversations, {}, {}, GhostTalked({0, 2}), false},
        MigrationCase{"TorchHeld", "Torch", "", {}, Item("MagicalTorch"), {{"MagicalTorch", 1}}, {}, true},
        MigrationCase{"TorchUsed", "Torch", "", {}, Item("MagicalTorch"), {}, [](OldWorld& w) { w.darkArea->torchUsed = true; }, true},
        MigrationCase{"TorchNeither", "Torch", "", {}, Item("MagicalTorch"), {}, {}, false},
        MigrationCase{"TorchNoFinishItem", "Torch", "", {}, {}, {{"MagicalTorch", 1}}, {}, false},
        MigrationCase{"NewLayoutIsLeftAlone", "Torch", "", {}, Item("MagicalTorch"), {{"MagicalTorch", 1}}, {}, false, false},
        MigrationCase{"CoinsByWetWood", "Collect Coins", "", {}, Item("Coins", 10), {{"WetWood", 1}}, {}, true},
        MigrationCase{"CoinsByTorchUsed", "Collect Coins", "", {}, Item("Coins", 10), {}, [](OldWorld& w) { w.darkArea->torchUsed = true; }, true},
        MigrationCase{"CoinsNothing", "Collect Coins", "", {}, Item("Coins", 10), {}, {}, false},
        MigrationCase{"TolviteShell", "Tolvite Shell", "", {}, Item("TolviteShell"), {{"TolviteShell", 1}}, {}, true},
        MigrationCase{"LampByLavaLamp", "Lamp", "", {}, Item("MagicLamp"), {{"LavaLamp", 1}}, {}, true},
        MigrationCase{"LavaPass", "LavaPass", "", {}, {}, {{"MetalArtifact", 1}}, {}, true},
        MigrationCase{"GateByDroppings", "Gate of Hell", "GhostNPC", {}, {}, {{"MetalArtifact", 1}, {"LavasaurusDroppings", 1}}, {}, true},
        MigrationCase{"GateByDirazedTalk", "Gate of Hell", "GhostNPC", {}, {}, {{"MetalArtifact", 1}},
                      [](OldWorld& w) { w.dirazed->conversationsFinished[5] = true; }, true},
        MigrationCase{"GateNotByItsOwnCharacter", "Gate of Hell", "GhostNPC", {}, {}, {{"MetalArtifact", 1}}, GhostTalked({5}), false},
        MigrationCase{"GateWithoutArtifact", "Gate of Hell", "", {}, {}, {{"LavasaurusDroppings", 1}}, {}, false},
        MigrationCase{"LavasaurusThreeDroppings", "Lavasaurus", "", {}, {}, {{"MetalArtifact", 1}, {"LavasaurusDroppings", 3}}, {}, false},
        MigrationCase{"LavasaurusFourDroppings", "Lavasaurus", "", {}, {}, {{"MetalArtifact", 1}, {"LavasaurusDroppings", 4}}, {}, true},
        MigrationCase{"LavasaurusByTalk", "Lavasaurus", "GhostNPC", {}, {}, {{"MetalArtifact", 1}}, GhostTalked({5}), true},
        MigrationCase{"TornPaper", "Torn Paper", "", {}, {}, {{"TolviteScroll", 1}}, {}, true},
        MigrationCase{"SnakeHeadOpen", "Snake Head", "", {}, {}, {}, [](OldWorld& w) { w.shelter->open = true; }, true},
        MigrationCase{"SnakeHeadShut", "Snake Head", "", {}, {}, {}, {}, false},
        MigrationCase{"RoadBlockRemoved", "Explosive Bugs Area", "", {}, {}, {},
                      [](OldWorld&) { PlayerPrefs::SetInt("isRoadBlockRemove", 1); }, true},
        MigrationCase{"RoadBlockStands", "Explosive Bugs Area", "", {}, {}, {}, {}, false},
        MigrationCase{"MinionByItem", "Lava Minion", "GhostNPC", {}, Item("LavaBone"), {{"LavaBone", 1}}, {}, true},
        MigrationCase{"MinionByTalk", "Lava Minion", "GhostNPC", {}, Item("LavaBone"), {}, GhostTalked({4}), true},
        MigrationCase{"CannonFixed", "Fix Cannon", "", {}, {}, {}, [](OldWorld& w) { w.cannon->isFixed = true; }, true},
        MigrationCase{"ShardsTooFew", "Electromagnetic Shards", "GhostNPC", {}, Item("Shard", 3), {{"Shard", 2}}, {}, false},
        MigrationCase{"ShardsEnough", "Electromagnetic Shards", "GhostNPC", {}, Item("Shard", 3), {{"Shard", 3}}, {}, true},
        MigrationCase{"ShardsByTalk", "Electromagnetic Shards", "GhostNPC", {}, Item("Shard", 3), {}, GhostTalked({5}), true},
        MigrationCase{"GhostItem", "Ghost Item", "GhostNPC", {}, {}, {}, GhostTalked({1}), true},
        MigrationCase{"GhostItemOtherTalk", "Ghost Item", "GhostNPC", {}, {}, {}, GhostTalked({0}), false},
        MigrationCase{"GhostGone", "Ghost Secrets", "GhostNPC", {}, {}, {}, [](OldWorld& w) { w.ghost->disappeared = true; }, true},
        MigrationCase{"GhostSecretsNotAGhost", "Ghost Secrets", "DirazedNPCTolvanir", {}, {}, {},
                      [](OldWorld& w) { w.ghost->disappeared = true; }, false},
        MigrationCase{"OtherNamesAreLeftAlone", "Find the Key", "GhostNPC", kConversations, {}, {}, GhostTalked({0, 2}), false, true, false}),
    [](const ::testing::TestParamInfo<MigrationCase>& info) { return std::string(info.param.label); });

// "Dark Area": a save where the area was entered records the trigger and
// completes only if the torch was used.
struct DarkAreaCase {
    const char* label;
    bool entered;
    bool torchUsed;
    // Whether "DarkAreaEntered" is expected in the list, kept apart from completed because
    // entering alone gives the first without the second.
    bool trigger;
    bool completed;
};

void PrintTo(const DarkAreaCase& c, std::ostream* os) { *os << c.label; }

// WithParamInterface ties a fixture to one parameter type, so this table needs a class of its own.
class QuestDarkAreaMigrationTest : public test::QuestSceneTest, public ::testing::WithParamInterface<DarkAreaCase> {};

TEST_P(QuestDarkAreaMigrationTest, EnteringRecordsTheTriggerAndOnlyTheTorchCompletes) {
    const DarkAreaCase& c = GetParam();
    // Nothing in this test calls "DarkAreaGone", so a completed quest can only be the work of the
    // migration.
    AddQuest("Dark Area").finishTriggers = {"DarkAreaGone"};
    Build([&] {
        auto* area = GameObject::Create("DarkArea")->AddComponent<DarkAreaController>();
        // The flag is stored the other way round: it stays true until the area has been entered.
        area->firstEntered = !c.entered;
        area->torchUsed = c.torchUsed;
        // A trigger from earlier play shows that the migration appends to the list and keeps what
        // was there, with the new name last.
        manager->calledTriggers = {"ChestOpened"};
        manager->checkQuestsFromOldSave = true;
    });
    EXPECT_EQ(Completed(0), c.completed);
    // The parentheses keep the comma inside the braces from being read by the macro as a further
    // argument.
    EXPECT_EQ(manager->calledTriggers, c.trigger ? (std::vector<std::string>{"ChestOpened", "DarkAreaEntered"})
                                                 : std::vector<std::string>{"ChestOpened"});
}

// EnteredInTheDark is the row that separates the two effects: the trigger is recorded, yet the
// quest stays open because the torch was not used.
INSTANTIATE_TEST_SUITE_P(QuestSaves, QuestDarkAreaMigrationTest,
                         ::testing::Values(DarkAreaCase{.label = "NeverEntered",
                                                        .entered = false,
                                                        .torchUsed = false,
                                                        .trigger = false,
                                                        .completed = false},
                                           DarkAreaCase{.label = "EnteredInTheDark",
                                                        .entered = true,
                                                        .torchUsed = false,
                                                        .trigger = true,
                                                        .completed = false},
                                           DarkAreaCase{.label = "EnteredAndCleared",
                                                        .entered = true,
                                                        .torchUsed = true,
                                                        .trigger = true,
                                                        .completed = true}),
                         [](const ::testing::TestParamInfo<DarkAreaCase>& info) { return std::string(info.param.label); });

// A cleared dark area switches its own object off; the shelter and the cannon
// may sit in a part of the level that is switched off. Their flags still count.
struct SwitchedOffCase {
    const char* label;
    const char* quest;
    // Called without a check for emptiness, so each row has to supply a function.
    std::function<void(OldWorld&)> restore;
};

void PrintTo(const SwitchedOffCase& c, std::ostream* os) { *os << c.label; }

class QuestSwitchedOffPuzzleTest : public test::QuestSceneTest, public ::testing::WithParamInterface<SwitchedOffCase> {};

TEST_P(QuestSwitchedOffPuzzleTest, APuzzleOnAnInactiveObjectStillCompletesItsQuest) {
    const SwitchedOffCase& c = GetParam();
    AddQuest(c.quest).finishTriggers = {"never"};
    Build([&] {
        OldWorld world;
        world.darkArea = GameObject::Create("DarkArea")->AddComponent<DarkAreaController>();
        world.shelter = GameObject::Create("Shelter")->AddComponent<MeteroiteShelterController>();
        world.cannon = GameObject::Create("Cannon")->AddComponent<MeteoritePuzzle>();
        c.restore(world);
        // Naming the list type turns three unrelated pointer types into Component*, which a bare
        // braced list could not do. The objects go off before Build finishes, so a lookup limited
        // to active objects would find none of them and the quest would stay open.
        for (Component* puzzle : std::initializer_list<Component*>{world.darkArea, world.shelter, world.cannon})
            puzzle->gameObject()->SetActive(false);
        manager->checkQuestsFromOldSave = true;
    });
    EXPECT_TRUE(Completed(0));
}

// Two rows rely on the dark area and one each on the shelter and the cannon, so each of the three
// lookups is tried on an inactive object.
INSTANTIATE_TEST_SUITE_P(
    QuestSaves, QuestSwitchedOffPuzzleTest,
    ::testing::Values(
        SwitchedOffCase{"DarkAreaCleared", "Dark Area",
                        [](OldWorld& w) {
                            w.darkArea->firstEntered = false;
                            w.darkArea->torchUsed = true;
                        }},
        SwitchedOffCase{"TorchUsed", "Torch", [](OldWorld& w) { w.darkArea->torchUsed = true; }},
        SwitchedOffCase{"SnakeHeadOpen", "Snake Head", [](OldWorld& w) { w.shelter->open = true; }},
        SwitchedOffCase{"CannonFixed", "Fix Cannon", [](OldWorld& w) { w.cannon->isFixed = true; }}),
    [](const ::testing::TestParamInfo<SwitchedOffCase>& info) { return std::string(info.param.label); });

using QuestDarkAreaSaveTest = test::QuestSceneTest;

TEST_F(QuestDarkAreaSaveTest, ATriggerAlreadyRecordedIsNotAddedTwice) {
    AddQuest("Dark Area");
    Build([&] {
        // An entered area would normally add the trigger, but the next line puts it in the list
        // beforehand. Comparing the whole list then catches a second copy, which a mere search for
        // the name would miss.
        GameObject::Create("DarkArea")->AddComponent<DarkAreaController>()->firstEntered = false;
        manager->calledTriggers = {"DarkAreaEntered"};
        manager->checkQuestsFromOldSave = true;
    });
    EXPECT_EQ(manager->calledTriggers, std::vector<std::string>{"DarkAreaEntered"});
}

// No DarkAreaController is created here, so the migration must cope with finding none: it may
// neither complete the quest nor record that the area was entered.
TEST_F(QuestDarkAreaSaveTest, ASceneWithoutTheDarkAreaLeavesTheQuestOpen) {
    QuestRequiredObjects& q = AddQuest("Dark Area");
    q.finishTriggers = {"DarkAreaGone"};
    Build([&] { manager->checkQuestsFromOldSave = true; });
    EXPECT_FALSE(Completed(0));
    EXPECT_TRUE(manager->calledTriggers.empty());
}

}  // namespace
}  // namespace keld
