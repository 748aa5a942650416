/*
 * Builds a small scene from JSON, with component types given as strings and object references as
 * paths, and checks that the quest engine runs on it. The scene is built between BeginScene and
 * EndScene, and a frame runs before the page is read. A trigger called by name then completes the
 * one quest, and the test follows the effect through the flags, the entry's colour, the
 * character's icon and the sound history.
 */
#include <nlohmann/json.hpp>

#include "platform/audio.h"
#include "platform/content.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "progress/characters/ghost_npc.h"
#include "progress/quests/quest_manager.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

using QuestContentTest = test::EngineTest;

// A book written as scene content: the quest list inline with its records,
// references by path, and the engine driven by name as other content does.
TEST_F(QuestContentTest, ASceneWrittenAsContentRunsItsQuests) {
    // The quest can open at once because its prerequisite conversation 0 is the true one in
    // Ghost's [true, false]. Its two description lines select questDisplayTemplate2, the one
    // template filled in here, so changing the line count would leave it without an entry.
    const Json scene = Json::parse(R"({"objects": [
        {"name": "Ghost", "components": [{"type": "GhostNPC", "fields": {"conversationsFinished": [true, false]}}]},
        {"name": "GhostNPCIcon", "active": false},
        {"name": "Templates", "children": [
            {"name": "Entry", "components": [{"type": "QuestDisplay", "fields": {
                "questDescriptionText": "Templates/Entry/Text", "icon": "Templates/Entry/Icon",
                "textCompletedColor": [0, 1, 0, 1]}}],
             "children": [{"name": "Text", "components": [{"type": "Text"}]},
                          {"name": "Icon", "components": [{"type": "Image"}]}]}]},
        {"name": "QuestBook", "components": [
            {"type": "AudioSource"},
            {"type": "QuestManager", "fields": {
                "quests": {"questsInfo": [
                    {"questName": "Open the chest", "questDescription": "Open the chest newline in the cave",
                     "numberOfQuestDescriptionLines": 2, "npcToCheckScriptName": "GhostNPC",
                     "showConversationIcon": true, "isOptional": false,
                     "prerequisiteConversationsCompleted": [0],
                     "finishTriggers": ["ChestOpened"], "finishItems": []}]},
                "npcs": ["Ghost"],
                "conversationIcons": ["GhostNPCIcon"],
                "questInfoParent": "QuestBook/Page",
                "questDisplayTemplate2": "Templates/Entry",
                "audioSource": "QuestBook",
                "completedQuestClip": {"name": "QuestDone", "length": 1.0}}}],
         "children": [{"name": "Page"}]}]})");
    engine->BeginScene("Quarnel");
    const Outcome built = Content::BuildSceneFromJson(scene, "inline");
    // Stops here with the builder's error text, because the lookups below dereference what Find
    // returns.
    ASSERT_TRUE(built.ok) << built.error;
    engine->EndScene();
    Frame();

    auto* manager = GameObject::Find("QuestBook")->GetComponent<QuestManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(QuestManager::instance.get(), manager);
    Transform* page = GameObject::Find("QuestBook/Page")->transform();
    ASSERT_EQ(page->childCount(), 1);
    // This pointer is read again after the trigger, so completion has to recolour the existing
    // entry and not replace it.
    auto* entry = page->GetChild(0)->gameObject()->GetComponent<QuestDisplay>();
    // The word "newline" and the spaces around it have become one line break.
    EXPECT_EQ(entry->questDescriptionText->text, "Open the chest\nin the cave");
    // Finding the icon by name doubles as a check that it is active: it was written inactive, is
    // found once the quest is open, and is no longer found after completion.
    EXPECT_TRUE(GameObject::Find("GhostNPCIcon"));

    ASSERT_TRUE(TypeRegistry::Call(manager, "CallTrigger", std::string("ChestOpened")));
    EXPECT_EQ(manager->completedQuests, std::vector<bool>{true});
    // Reads the counter as text through the registry, so the field must stay registered under this
    // name.
    EXPECT_EQ(TypeRegistry::GetFieldText(manager, "completedQuestsAmount"), "1");
    EXPECT_EQ(entry->questDescriptionText->color, (Color{0.0f, 1.0f, 0.0f, 1.0f}));
    EXPECT_FALSE(GameObject::Find("GhostNPCIcon"));
    EXPECT_EQ(manager->audioSource->history().back().clip, "QuestDone");
}

}  // namespace
}  // namespace keld
