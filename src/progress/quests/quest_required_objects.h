#pragma once
// One quest: its entry text and template choice, the character it watches,
// and the four lists that open it and the four that complete it. The first
// six fields and the eight lists are content; the rest is filled in by the
// quest engine when it starts.
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/registry.h"
#include "progress/quests/quest_required_item.h"

namespace keld {

class NPC;
class QuestDisplay;

struct QuestRequiredObjects {
    KELD_RECORD;
    std::string questName;
    std::string questDescription;
    int numberOfQuestDescriptionLines = 1;
    std::string npcToCheckScriptName;
    bool showConversationIcon = false;
    bool isOptional = false;
    Ref<NPC> npcToCheck;
    int conversationIconListPosition = -1;
    std::vector<std::string> prerequisiteQuests;
    std::vector<int> prerequisiteConversationsCompleted;
    std::vector<QuestRequiredItem> prerequisiteItems;
    std::vector<std::string> prerequisiteTriggers;
    std::vector<std::string> finishQuests;
    std::vector<int> finishConversationsCompleted;
    std::vector<QuestRequiredItem> finishItems;
    std::vector<std::string> finishTriggers;
    int positionInList = 0;
    Ref<QuestDisplay> questDisplay;
};

}  // namespace keld
