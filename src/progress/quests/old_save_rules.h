#pragma once
// The rules that turn the progress of an old-layout save file into completed
// quests: one row per quest name, in old_save_rules.cpp. The quest manager
// runs the row of each listed quest once, after such a file was loaded.
//
// A rule reads the bag, the quest's character and the flags that the level's
// puzzles restored from the file. The puzzles live in areas/; each one
// answers the flags it knows through OldSaveFacts, so a rule names a flag,
// never a puzzle class.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

class NPC;
class QuestManager;
struct QuestRequiredObjects;

// A puzzle's flags as its old save restored them, by name ("torchUsed").
class OldSaveFacts {
public:
    virtual ~OldSaveFacts() = default;
    // The flag's value; nothing when this puzzle has no flag of that name.
    virtual std::optional<bool> OldSaveFact(std::string_view fact) const = 0;
};

// What a rule sees of one quest and its scene.
class OldSaveCheck {
public:
    OldSaveCheck(QuestManager& manager, const QuestRequiredObjects& quest) : manager_(manager), quest_(quest) {}

    // The first finish item's name ("" without one) and amount (0 without one).
    std::string FinishItem() const;
    int FinishAmount() const;
    // The bag holds the item (at least `count` of it).
    bool Has(const std::string& item) const;
    bool Has(const std::string& item, int count) const;
    // The quest's own character, and a listed character by its class name.
    const NPC* Character() const;
    const NPC* CharacterWith(const std::string& className) const;
    // Every finish conversation of the quest's character is done.
    bool FinishConversationsDone() const;
    // Conversation `index` of `npc` is done (false without a character).
    static bool ConversationDone(const NPC* npc, int index);
    // A puzzle flag: the first puzzle in the scene, switched off or not, that
    // knows the flag answers; false when none does.
    bool Fact(std::string_view fact) const;
    // Records a trigger as called, once.
    void RecordTrigger(const std::string& trigger) const;

private:
    QuestManager& manager_;
    const QuestRequiredObjects& quest_;
};

struct OldSaveRule {
    const char* quest;
    bool (*completed)(const OldSaveCheck& check);
};

// The table; a quest name not in it is left as it is.
const std::vector<OldSaveRule>& OldSaveRules();
const OldSaveRule* FindOldSaveRule(std::string_view quest);

}  // namespace keld
