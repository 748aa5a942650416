#pragma once
// A content folder of its own for `keld play`: a small level with the hub,
// the pointer, a bag, a hint panel and a quest book, and objects to click.
//   Signpost  straight ahead; a press shows "Welcome to the test level"
//   Lever     to the right; a press calls the quest trigger "LeverPulled"
//   Gift      to the left; a press puts a Key in the bag, shows a hint and hides the gift
//   Drifter   far off, gliding sideways at 2 units a second; a press shows "Caught"
//   Lava      on the floor ahead; a press kills the player ("the lava")
// Quests: PullTheLever (open from the start, done by the trigger) and
// FindTheKey (opened by the first, done by holding a Key). A save manager
// writes PlayTest.txt.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/play.h"
#include "app/play_capture.h"
#include "platform/content.h"
#include "platform/data_folder.h"

namespace keld::test {

inline const char* kPlayTestScene = R"({"objects": [
  {"name": "VRMain", "tag": "Player", "components": [
      {"type": "AudioSource"},
      {"type": "VRCameraFade", "fields": {
          "m_FadeImage": "VRMain/TrackingSpace/CenterEyeAnchor/FadeImage", "m_FadeColor": [0, 0, 0, 1]}},
      {"type": "GameController", "fields": {
          "eventSystem": "EventSystem",
          "messageText": "VRMain/TrackingSpace/CenterEyeAnchor/MessageText",
          "playerCenterCamera": "VRMain/TrackingSpace/CenterEyeAnchor"}}],
   "children": [
      {"name": "TrackingSpace", "children": [
          {"name": "CenterEyeAnchor", "tag": "MainCamera", "position": [0, 1.6, 0],
           "components": [{"type": "Camera"}],
           "children": [
              {"name": "FadeImage", "position": [0, 0, 0.3],
               "components": [{"type": "Image", "fields": {"color": [0, 0, 0, 1], "size": [4, 4]}}]},
              {"name": "MessageText", "position": [0, -0.3, 3], "components": [{"type": "TextMesh"}]}]}]},
      {"name": "Bag", "components": [
          {"type": "AudioSource"},
          {"type": "InventoryController", "fields": {
              "gameScript": "VRMain",
              "inventoryItems": [
                  {"itemName": "Coins", "itemSceneObjectName": "Coins", "hasItem": true, "numberOfItems": 5},
                  {"itemName": "Key", "itemSceneObjectName": "Key"}]}}],
       "children": [{"name": "Anchor"}]}]},
  {"name": "SaveManager", "components": [{"type": "KeldSaveManager"}]},
  {"name": "EventSystem", "components": [
      {"type": "EventSystem"},
      {"type": "PointerRayModule", "fields": {
          "rayTransform": "VRMain/TrackingSpace/CenterEyeAnchor",
          "trackingSpace": "VRMain/TrackingSpace",
          "gamecontroller": "VRMain"}},
      {"type": "PhysicsRaycaster"}]},
  {"name": "HintPanel", "scale": [0, 0, 0],
   "components": [{"type": "HintObject", "fields": {
       "hintTitle": "HintPanel/Title", "hintDescription": "HintPanel/Description",
       "hintSingleMessage": "HintPanel/Single", "inventory": "VRMain/Bag"}}],
   "children": [
       {"name": "Title", "components": [{"type": "Text"}]},
       {"name": "Description", "components": [{"type": "Text"}]},
       {"name": "Single", "components": [{"type": "Text"}]}]},
  {"name": "Templates", "children": [
      {"name": "Entry", "components": [{"type": "QuestDisplay", "fields": {
          "questDescriptionText": "Templates/Entry/Text", "icon": "Templates/Entry/Icon"}}],
       "children": [{"name": "Text", "components": [{"type": "Text"}]},
                    {"name": "Icon", "components": [{"type": "Image"}]}]}]},
  {"name": "QuestBook", "components": [
      {"type": "AudioSource"},
      {"type": "QuestManager", "fields": {
          "quests": {"questsInfo": [
              {"questName": "PullTheLever", "questDescription": "Pull the lever",
               "finishTriggers": ["LeverPulled"]},
              {"questName": "FindTheKey", "questDescription": "Find the key",
               "prerequisiteQuests": ["PullTheLever"], "finishItems": [{"itemName": "Key", "itemAmount": 1}]}]},
          "inventory": "VRMain/Bag",
          "questInfoParent": "QuestBook/Page",
          "questDisplayTemplate1": "Templates/Entry",
          "audioSource": "QuestBook"}}],
   "children": [{"name": "Page"}]},
  {"name": "Signpost", "position": [0, 1.6, 5], "components": [
      {"type": "BoxCollider", "fields": {"size": [1, 1, 0.2]}},
      {"type": "EventTrigger", "fields": {"triggers": [{"eventID": 2, "callback": [
          {"target": "VRMain", "component": "GameController", "method": "ShowMessage",
           "argument": "Welcome to the test level"}]}]}}]},
  {"name": "Lever", "position": [4, 1.6, 4], "components": [
      {"type": "BoxCollider", "fields": {"size": [0.5, 1, 0.5]}},
      {"type": "EventTrigger", "fields": {"triggers": [{"eventID": 2, "callback": [
          {"target": "QuestBook", "component": "QuestManager", "method": "CallTrigger",
           "argument": "LeverPulled"}]}]}}]},
  {"name": "Gift", "position": [-4, 1.6, 4], "components": [
      {"type": "BoxCollider", "fields": {"size": [0.5, 0.5, 0.5]}},
      {"type": "PlayTestGift", "fields": {"item": "Key", "title": "Key", "description": "A small key"}},
      {"type": "EventTrigger", "fields": {"triggers": [{"eventID": 2, "callback": [
          {"target": "Gift", "component": "PlayTestGift", "method": "Give"}]}]}}]},
  {"name": "Drifter", "position": [-20, 3, 12], "components": [
      {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}},
      {"type": "PlayTestDrift", "fields": {"velocity": [2, 0, 0]}},
      {"type": "EventTrigger", "fields": {"triggers": [{"eventID": 2, "callback": [
          {"target": "VRMain", "component": "GameController", "method": "ShowMessage", "argument": "Caught"}]}]}}]},
  {"name": "Lava", "position": [0, 0, 2], "components": [
      {"type": "BoxCollider", "fields": {"size": [1, 0.2, 1]}},
      {"type": "EventTrigger", "fields": {"triggers": [{"eventID": 2, "callback": [
          {"target": "VRMain", "component": "GameController", "method": "KillPlayer",
           "argument": "the lava"}]}]}}]}
]})";

inline const char* kFootstepList = R"({"type": "FootstepList", "fields": {"footsteps": [
    {"name": "Footstep1", "length": 0.35}]}})";

struct PlayResult {
    int exit = -1;
    std::string out, err;
    std::vector<std::string> lines;  // of out
    bool Has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    // The first line at or after `from` whose text (after the time stamp) is `text`; -1 when none.
    int Find(const std::string& text, int from = 0) const {
        for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i)
            if (lines[i].size() > 10 && lines[i].substr(10) == text) return static_cast<int>(i);
        return -1;
    }
};

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = std::filesystem::temp_directory_path() / ("keld-play-test-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "content" / "scenes");
        std::filesystem::create_directories(dir / "content" / "resources");
        std::filesystem::create_directories(dir / "content" / "walkthroughs");
        Write(dir / "content" / "scenes" / "PlayTest.json", kPlayTestScene);
        Write(dir / "content" / "resources" / "FootstepList.json", kFootstepList);
    }
    void TearDown() override {
        Content::SetRoot({});
        SetDataFolder({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    static void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
    std::string Script(const std::string& name, const std::string& text) {
        const auto p = dir / name;
        Write(p, text);
        return p.string();
    }
    // `keld play` in this process, on the test level, with a fresh data folder per `dataName`.
    PlayResult Play(std::vector<std::string> args, const std::string& input = "", const std::string& dataName = "data") {
        args.insert(args.end(), {"--content", (dir / "content").string(), "--data-dir", (dir / dataName).string()});
        bool hasScene = false;
        for (const auto& a : args) hasScene |= a == "--scene";
        if (!hasScene) args.insert(args.end(), {"--scene", "PlayTest"});
        return test::PlayInProcess<PlayResult>(args, input);
    }

    std::filesystem::path dir;
};

}  // namespace keld::test
