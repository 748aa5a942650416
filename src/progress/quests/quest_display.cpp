/*
 * Fills in one entry of the quest page: puts the description on the text with its line breaks, and
 * tints text and icon for an optional or completed quest. An open quest that is not optional gets
 * no colour call and keeps the colours it was copied with. A missing text or icon is skipped.
 */
#include "progress/quests/quest_display.h"

#include "platform/registry.h"

namespace keld {

// Copies the stretches between markers and puts one line break for each marker. The marker
// includes its two spaces, so "Find the key newline Open it" gives two lines without stray blanks.
void QuestDisplay::SetDescriptionText(const std::string& text) {
    if (!questDescriptionText) return;
    static const std::string kBreak = " newline ";
    std::string shown;
    std::size_t from = 0;
    for (std::size_t at = text.find(kBreak); at != std::string::npos; at = text.find(kBreak, from)) {
        shown.append(text, from, at - from);
        shown += '\n';
        from = at + kBreak.size();
    }
    shown.append(text, from, std::string::npos);
    questDescriptionText->text = shown;
}

void QuestDisplay::SetOptionalColor() {
    if (questDescriptionText) questDescriptionText->color = textOptionalColor;
    if (icon) icon->color = iconOptinalColor;
}

// Sets both colours again, so for an optional quest that starts completed it has to come after
// SetOptionalColor.
void QuestDisplay::SetCompleted(bool isOptional) {
    if (questDescriptionText) questDescriptionText->color = isOptional ? textOptionalCompletedColor : textCompletedColor;
    if (icon) icon->color = isOptional ? iconOptinalCompletedColor : iconCompletedColor;
}

KELD_REGISTER(QuestDisplay, Behaviour)
    .Field("questDescriptionText", &QuestDisplay::questDescriptionText)
    .Field("icon", &QuestDisplay::icon)
    .Field("textCompletedColor", &QuestDisplay::textCompletedColor)
    .Field("iconCompletedColor", &QuestDisplay::iconCompletedColor)
    .Field("textOptionalColor", &QuestDisplay::textOptionalColor)
    .Field("iconOptinalColor", &QuestDisplay::iconOptinalColor)
    .Field("textOptionalCompletedColor", &QuestDisplay::textOptionalCompletedColor)
    .Field("iconOptinalCompletedColor", &QuestDisplay::iconOptinalCompletedColor)
    .Method("SetDescriptionText", &QuestDisplay::SetDescriptionText)
    .Method("SetOptionalColor", &QuestDisplay::SetOptionalColor)
    .Method("SetCompleted", &QuestDisplay::SetCompleted);

}  // namespace keld
