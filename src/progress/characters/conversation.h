#pragma once
// A character's conversations, as content: a conversation is a list of
// exchanges, each the character's line, the items it gives, the player's
// reply and the items it takes.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/registry.h"

namespace keld {

// Mouth shapes timed to a voice line; carried with an exchange for the
// art, not read by the game.
struct LipSyncSequence {
    KELD_RECORD;
    std::string name;
};

// One exchange.
struct DialogArray {
    KELD_RECORD;
    std::string hostSpeak;                // the character's line
    AudioClipRef hostSpeakClip;           // its voice, or none
    std::vector<std::string> playerSpeak; // one line shows; none skips the reply; two or more show nothing
    std::vector<std::string> takenItems;  // bag-object names taken, in order
    int coinsValue = 0;                   // coins a taken "Coins" removes
    std::vector<std::string> rewardItems; // bag-object names given, in order
    std::shared_ptr<LipSyncSequence> lipSyncSequence;

    // For the log: the line in quotes.
    std::string ToString() const;
};

// Content: resources/<Name>.json holding {"type": "Conversation", "fields": {"conversation": [...]}}.
struct Conversation {
    KELD_RECORD;
    std::vector<DialogArray> conversation;
};
using ConversationRef = std::shared_ptr<Conversation>;

}  // namespace keld
