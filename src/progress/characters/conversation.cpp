/*
 * Registers the conversation records field by field, so that content can name them, and gives an
 * exchange its form for the log.
 */
#include "progress/characters/conversation.h"

namespace keld {

// Quotes inside the line are not escaped, so the result is for reading, not parsing.
std::string DialogArray::ToString() const { return "DialogArray(\"" + hostSpeak + "\")"; }

KELD_REGISTER(LipSyncSequence, void).Field("name", &LipSyncSequence::name);

KELD_REGISTER(DialogArray, void)
    .Field("hostSpeak", &DialogArray::hostSpeak)
    .Field("hostSpeakClip", &DialogArray::hostSpeakClip)
    .Field("playerSpeak", &DialogArray::playerSpeak)
    .Field("takenItems", &DialogArray::takenItems)
    .Field("coinsValue", &DialogArray::coinsValue)
    .Field("rewardItems", &DialogArray::rewardItems)
    .Field("lipSyncSequence", &DialogArray::lipSyncSequence);

KELD_REGISTER(Conversation, void).Field("conversation", &Conversation::conversation);

}  // namespace keld
