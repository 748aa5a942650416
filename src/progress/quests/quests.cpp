/*
 * Registers the quest records with the type registry, tying each field's text name to its member
 * so that code holding only the name can reach the field.
 */
#include "progress/quests/quests.h"

#include "progress/characters/npc.h"
#include "progress/quests/quest_display.h"

namespace keld {

// The compiler checks the member pointer but not the quoted text, so renaming a member leaves its
// registered name as it was until the string is changed too.
KELD_REGISTER(QuestRequiredItem, void)
    .Field("itemName", &QuestRequiredItem::itemName)
    .Field("itemAmount", &QuestRequiredItem::itemAmount);

// A member added to the struct stays unknown to lookups by name until it gets a row here.
KELD_REGISTER(QuestRequiredObjects, void)
    .Field("questName", &QuestRequiredObjects::questName)
    .Field("questDescription", &QuestRequiredObjects::questDescription)
    .Field("numberOfQuestDescriptionLines", &QuestRequiredObjects::numberOfQuestDescriptionLines)
    .Field("npcToCheckScriptName", &QuestRequiredObjects::npcToCheckScriptName)
    .Field("showConversationIcon", &QuestRequiredObjects::showConversationIcon)
    .Field("isOptional", &QuestRequiredObjects::isOptional)
    .Field("npcToCheck", &QuestRequiredObjects::npcToCheck)
    .Field("conversationIconListPosition", &QuestRequiredObjects::conversationIconListPosition)
    .Field("prerequisiteQuests", &QuestRequiredObjects::prerequisiteQuests)
    .Field("prerequisiteConversationsCompleted", &QuestRequiredObjects::prerequisiteConversationsCompleted)
    .Field("prerequisiteItems", &QuestRequiredObjects::prerequisiteItems)
    .Field("prerequisiteTriggers", &QuestRequiredObjects::prerequisiteTriggers)
    .Field("finishQuests", &QuestRequiredObjects::finishQuests)
    .Field("finishConversationsCompleted", &QuestRequiredObjects::finishConversationsCompleted)
    .Field("finishItems", &QuestRequiredObjects::finishItems)
    .Field("finishTriggers", &QuestRequiredObjects::finishTriggers)
    .Field("positionInList", &QuestRequiredObjects::positionInList)
    .Field("questDisplay", &QuestRequiredObjects::questDisplay);

// Order matters in this list: loading restores completion flags by index. With flags {true} saved
// for one quest, a quest inserted at the front would take that true, while one appended at index 1
// gets the scene's own flag, or false if it has none.
KELD_REGISTER(Quests, void).Field("questsInfo", &Quests::questsInfo);

}  // namespace keld
