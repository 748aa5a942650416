/*
 * Turns an exchange's four resume flags into one text and registers the same flags by name.
 */
#include "progress/characters/save_conversation.h"

namespace keld {

namespace {
const char* FlagText(bool flag) { return flag ? "True" : "False"; }
}  // namespace

// The order is fixed: host, reward, player, taken. With just the first two set the text is
// "TrueTrueFalseFalse".
std::string SaveConversation::ToString() const {
    std::string text;
    text += FlagText(finishedHostSpeak);
    text += FlagText(finishedRewardItems);
    text += FlagText(finishedPlayerSpeak);
    text += FlagText(finishedTakenItems);
    return text;
}

KELD_REGISTER(SaveConversation, void)
    .Field("finishedHostSpeak", &SaveConversation::finishedHostSpeak)
    .Field("finishedRewardItems", &SaveConversation::finishedRewardItems)
    .Field("finishedPlayerSpeak", &SaveConversation::finishedPlayerSpeak)
    .Field("finishedTakenItems", &SaveConversation::finishedTakenItems);

}  // namespace keld
