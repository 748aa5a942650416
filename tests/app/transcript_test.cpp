// The transcript observer on a small scene built here: what each change of
// the bag, the hint panel, the quests, the hub and the save files reads as.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>

#include "app/transcript.h"
#include "frame/choices.h"
#include "frame/game_controller.h"
#include "platform/content.h"
#include "platform/save_file.h"
#include "platform/slider.h"
#include "platform/ui.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// A bag of three entries, the hint panel, a quest book and the hub. Quests:
//   Explore  open from the start, done by the trigger "Done"
//   Climb    opened by holding a Rope, done by "Done" (open or not)
std::string CaveScene(bool keyHeld) {
    return std::string(R"({"objects": [
      {"name": "Hub", "components": [{"type": "GameController", "fields": {"messageText": "Hub/Text"}}],
       "children": [{"name": "Text", "components": [{"type": "TextMesh"}]}]},
      {"name": "Bag", "components": [{"type": "InventoryController", "fields": {"inventoryItems": [
          {"itemName": "Coins", "itemSceneObjectName": "Coins", "hasItem": true, "numberOfItems": 3},
          {"itemName": "Key", "itemSceneObjectName": "Key", "hasItem": )") +
           (keyHeld ? "true" : "false") + R"(, "numberOfItems": )" + (keyHeld ? "1" : "0") + R"(},
          {"itemName": "A rope", "itemSceneObjectName": "Rope"}]}}]},
      {"name": "Icon"},
      {"name": "Panel", "scale": [0, 0, 0],
       "components": [{"type": "HintObject", "fields": {
           "hintTitle": "Panel/Title", "hintDescription": "Panel/Description", "hintSingleMessage": "Panel/Single"}}],
       "children": [{"name": "Title", "components": [{"type": "Text"}]},
                    {"name": "Description", "components": [{"type": "Text"}]},
                    {"name": "Single", "components": [{"type": "Text"}]}]},
      {"name": "Entry", "components": [{"type": "QuestDisplay", "fields": {"questDescriptionText": "Entry/Text"}}],
       "children": [{"name": "Text", "components": [{"type": "Text"}]}]},
      {"name": "Book", "components": [{"type": "QuestManager", "fields": {
          "quests": {"questsInfo": [
              {"questName": "Explore", "finishTriggers": ["Done"]},
              {"questName": "Climb", "prerequisiteItems": [{"itemName": "Rope", "itemAmount": 1}],
               "finishTriggers": ["Done"]}]},
          "inventory": "Bag", "questInfoParent": "Book/Page", "questDisplayTemplate1": "Entry"}}],
       "children": [{"name": "Page"}]}]})";
}

class TranscriptTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        transcript = std::make_unique<app::Transcript>([this](const std::string& line) { lines.push_back(line); });
        transcript->ListenToAnnouncements();
        transcript->ListenToSaves();
    }
    void TearDown() override {
        transcript.reset();
        EngineTest::TearDown();
    }
    void Build(bool keyHeld = false) {
        engine->BeginScene("Cave");
        const Outcome built = Content::BuildSceneFromJson(Json::parse(CaveScene(keyHeld)), "cave");
        ASSERT_TRUE(built.ok) << built.error;
        engine->EndScene();
        bag = FindObjectOfType<InventoryController>();
        hint = FindObjectOfType<HintObject>();
        hub = FindObjectOfType<GameController>();
        ASSERT_TRUE(bag && hint && hub && QuestManager::instance);
    }
    // The lines of one more frame and its poll.
    std::vector<std::string> Next() {
        Frame();
        transcript->Poll();
        return std::exchange(lines, {});
    }
    using Lines = std::vector<std::string>;

    std::vector<std::string> lines;
    std::unique_ptr<app::Transcript> transcript;
    InventoryController* bag = nullptr;
    HintObject* hint = nullptr;
    GameController* hub = nullptr;
};

TEST_F(TranscriptTest, ALoadReportsTheSceneAndWhatTheBagHoldsNotEachEntry) {
    Build();
    transcript->Poll();
    EXPECT_EQ(std::exchange(lines, {}), (Lines{"Scene 'Cave' loaded", "Bag holds: Coins 3"}));
    EXPECT_EQ(Next(), (Lines{"Quest opened: Explore"}));  // the quest book starts in the first frame
    EXPECT_EQ(Next(), Lines{});

    Build(true);
    transcript->Poll();
    EXPECT_EQ(std::exchange(lines, {}), (Lines{"Scene 'Cave' loaded", "Bag holds: Coins 3, Key 1"}));
    EXPECT_EQ(Next(), (Lines{"Quest opened: Explore"}));
}

TEST_F(TranscriptTest, BagChangesReadAsCountsFlagsOpeningAndTheHand) {
    Build();
    Next();
    bag->AddItem("Coins", 2, false);
    bag->AddItem("Rope", false);
    EXPECT_EQ(Next(), (Lines{"Bag: Coins +2 (now 5)", "Bag: Rope +1 (now 1)", "Quest opened: Climb"}));

    ASSERT_TRUE(bag->RemoveItem("Coins", 5));
    EXPECT_EQ(Next(), (Lines{"Bag: Coins -5 (now 0)"}));

    // A held flag set without a count.
    bag->inventoryItems[1].hasItem = true;
    EXPECT_EQ(Next(), (Lines{"Bag: Key held (0)"}));
    bag->inventoryItems[1].hasItem = false;
    EXPECT_EQ(Next(), (Lines{"Bag: Key no longer held (0)"}));

    bag->inventoryOpen = true;
    bag->currentlySelectedItem = GameObject::Find("Icon");
    EXPECT_EQ(Next(), (Lines{"Bag opened", "Hand: Icon"}));
    bag->currentlySelectedItem = nullptr;
    bag->inventoryOpen = false;
    EXPECT_EQ(Next(), (Lines{"Bag closed", "Hand: empty"}));
}

TEST_F(TranscriptTest, HintsReadAsTheirTextsUntilThePanelHides) {
    Build();
    Next();
    hint->ShowMessage("Chest", "It needs a key.\nA small one.");
    EXPECT_EQ(Next(), (Lines{"Hint \"Chest\": \"It needs a key.\\nA small one.\""}));
    EXPECT_EQ(Next(), Lines{});
    // A new message while one is up, then one without a title.
    hint->ShowMessage("Door", "Locked");
    EXPECT_EQ(Next(), (Lines{"Hint \"Door\": \"Locked\""}));
    hint->ShowMessage("", "Too hot to touch", 0.5f);
    EXPECT_EQ(Next(), (Lines{"Hint \"Too hot to touch\""}));
    Run(0.5f);
    transcript->Poll();
    EXPECT_EQ(std::exchange(lines, {}), (Lines{"Hint hidden"}));
    hint->HideMessage();
    EXPECT_EQ(Next(), Lines{});
}

TEST_F(TranscriptTest, TriggersComeInOrderAndAQuestDoneUnopenedIsOnlyCompleted) {
    Build();
    Next();
    QuestManager::instance->CallTrigger("Jumped");
    QuestManager::instance->CallTrigger("Done");
    QuestManager::instance->CallTrigger("Jumped");  // recorded once
    EXPECT_EQ(Next(), (Lines{"Trigger Jumped", "Trigger Done", "Quest completed: Explore", "Quest completed: Climb"}));
    EXPECT_EQ(Next(), Lines{});
}

TEST_F(TranscriptTest, ADeathReadsAsItsCauseAndSavesOncePerFileAndFrame) {
    Build();
    Next();
    hub->KillPlayer("Burnt by the lava");
    EXPECT_EQ(Next(), (Lines{"Message \"You Died!\\nBurnt by the lava\"", "Player died: Burnt by the lava"}));
    hub->KillPlayer("again");  // once per scene
    EXPECT_EQ(Next(), Lines{});

    ASSERT_TRUE(SaveFile::Save("a", 1, "Cave.txt"));
    ASSERT_TRUE(SaveFile::Save("b", 2, "Other.txt"));
    ASSERT_TRUE(SaveFile::Save("c", 3, "Cave.txt"));
    EXPECT_EQ(Next(), (Lines{"Saved Cave.txt", "Saved Other.txt"}));
    EXPECT_EQ(Next(), Lines{});
}

// The scene is searched again only after its objects changed: a component
// added in mid-scene, and one whose object is switched on long after the
// load with nothing else changing, are still found.
TEST_F(TranscriptTest, ComponentsThatTurnUpAfterTheLoadAreFound) {
    Build();
    Next();
    Run(3.0f);
    transcript->Poll();
    lines.clear();

    GameObject* gate = GameObject::Create("Gate");
    gate->SetActive(false);
    GameObject::Create("Question", gate->transform())->AddComponent<TextMesh>()->text = "Open the gate?";
    gate->AddComponent<Choices>();
    EXPECT_EQ(Next(), Lines{});
    gate->SetActive(true);
    EXPECT_EQ(Next(), (Lines{"Prompt: \"Open the gate?\""}));

    GameObject* knob = GameObject::Create("Volume");
    knob->SetActive(false);
    auto* slider = knob->AddComponent<Slider>();
    Run(3.0f);
    transcript->Poll();
    knob->SetActive(true);  // only an active flag changes
    Run(1.1f);              // the next search finds it; its first value is not reported
    transcript->Poll();
    EXPECT_EQ(std::exchange(lines, {}), Lines{});
    slider->value = 0.5f;
    EXPECT_EQ(Next(), (Lines{"Slider 'Volume' = 0.5"}));
}

// Numbers in scenery lines: at most two decimals, no trailing zeros, no
// negative zero; whole numbers take a shorter way that must read the same.
TEST(TranscriptNumber, ReadsWithAtMostTwoDecimals) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"},      {-0.0f, "0"},           {100.0f, "100"},     {-3.0f, "-3"},
        {0.5f, "0.5"},    {-1.25f, "-1.25"},      {2.999f, "3"},       {-0.001f, "0"},
        {0.125f, "0.12"}, {16777216.0f, "16777216"}, {1e9f, "1000000000"}, {-2.5e9f, "-2500000000"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(app::watch::Number(value), text) << value;
}

}  // namespace
}  // namespace keld
