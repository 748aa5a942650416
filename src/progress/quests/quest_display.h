#pragma once
// One entry on the quest book's page: the quest's text and icon, coloured
// for open, optional and completed quests.
#include <string>

#include "platform/mathf.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace keld {

class QuestDisplay : public Behaviour {
public:
    Ref<Text> questDescriptionText;
    Ref<Image> icon;
    Color textCompletedColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color iconCompletedColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color textOptionalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color iconOptinalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color textOptionalCompletedColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color iconOptinalCompletedColor{1.0f, 1.0f, 1.0f, 1.0f};

    // Shows the text; every " newline " becomes a line break.
    void SetDescriptionText(const std::string& text);
    void SetOptionalColor();
    void SetCompleted(bool isOptional);
};

}  // namespace keld
