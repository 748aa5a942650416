#pragma once
// The resume flags of one exchange of a character's conversation: which of
// its steps have already run, so that a conversation left part-way resumes
// at the first step whose flag is clear. All flags are clear when made.
#include <string>

#include "platform/registry.h"

namespace keld {

struct SaveConversation {
    KELD_RECORD;
    bool finishedHostSpeak = false;
    bool finishedRewardItems = false;
    bool finishedPlayerSpeak = false;
    bool finishedTakenItems = false;

    // The four flags' texts ("True" or "False") joined without separators.
    std::string ToString() const;

    bool operator==(const SaveConversation&) const = default;
};

}  // namespace keld
