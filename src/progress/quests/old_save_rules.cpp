/*
 * Holds a table that pairs quest names with tests for whether the game's state shows the quest as
 * done. FindOldSaveRule picks the entry by name, and its test receives an OldSaveCheck, which
 * gathers evidence from the quest, the manager and the scene's puzzles. The evidence is held
 * items, finished conversations, puzzle facts or a stored preference. The tests only read, except
 * the "Dark Area" one, which also records a trigger.
 */
#include "progress/quests/old_save_rules.h"

#include <algorithm>

#include "platform/preferences.h"
#include "platform/scene_object.h"
#include "progress/characters/ghost_npc.h"
#include "progress/characters/npc.h"
#include "progress/quests/quest_manager.h"
#include "progress/quests/quest_required_objects.h"

namespace keld {

// Only the first finish item counts. The empty check here and in FinishAmount is needed because
// front() on an empty list is undefined.
std::string OldSaveCheck::FinishItem() const {
    return quest_.finishItems.empty() ? std::string() : quest_.finishItems.front().itemName;
}

int OldSaveCheck::FinishAmount() const { return quest_.finishItems.empty() ? 0 : quest_.finishItems.front().itemAmount; }

bool OldSaveCheck::Has(const std::string& item) const { return manager_.HasItem(item); }
bool OldSaveCheck::Has(const std::string& item, int count) const { return manager_.HasItem(item, count); }

const NPC* OldSaveCheck::Character() const { return quest_.npcToCheck.get(); }
const NPC* OldSaveCheck::CharacterWith(const std::string& className) const { return manager_.FindNpcWith(className); }

bool OldSaveCheck::ConversationDone(const NPC* npc, int index) {
    // A null character or an index outside the list reads as not finished, so a rule may ask for
    // conversation 5 of a character that has only five (0 to 4) and get false. The negative test
    // must precede the cast to an unsigned type.
    if (!npc || index < 0 || index >= static_cast<int>(npc->conversationsFinished.size())) return false;
    return npc->conversationsFinished[static_cast<std::size_t>(index)];
}

bool OldSaveCheck::FinishConversationsDone() const {
    // A quest that lists no conversations passes at once, even without a character; with one
    // listed and no character it fails.
    for (int index : quest_.finishConversationsCompleted)
        if (!ConversationDone(Character(), index)) return false;
    return true;
}

bool OldSaveCheck::Fact(std::string_view fact) const {
    // Switched-off objects count: a cleared dark area switches its own object off.
    for (const OldSaveFacts* puzzle : FindObjectsOfType<OldSaveFacts>(true))
        if (const std::optional<bool> value = puzzle->OldSaveFact(fact)) return *value;
    return false;
}

void OldSaveCheck::RecordTrigger(const std::string& trigger) const {
    // The method is const, yet the manager's list does change through this reference. The search
    // keeps a trigger from being entered twice when a rule runs again.
    std::vector<std::string>& called = manager_.calledTriggers;
    if (std::find(called.begin(), called.end(), trigger) == called.end()) called.push_back(trigger);
}

namespace {

bool ByConversations(const OldSaveCheck& c) { return c.FinishConversationsDone(); }

}  // namespace

const std::vector<OldSaveRule>& OldSaveRules() {
    using C = const OldSaveCheck&;
    // Built on the first call and never changed afterwards, so the pointers that FindOldSaveRule
    // hands out stay valid.
    static const std::vector<OldSaveRule> rules = {
        {"Start Talking", ByConversations},
        {"Orb Of Duvevuz", ByConversations},
        {"Dirazed Talk", ByConversations},
        {"Find Scroll", ByConversations},
        {"Ingredients", ByConversations},
        {"Shells", ByConversations},
        {"Magma Shell", ByConversations},
        {"Droppered Shell", ByConversations},
        {"Magno Shell", ByConversations},
        {"Relic of Bygone Shells", ByConversations},
        {"Torch", [](C c) { return c.Has(c.FinishItem()) || c.Fact("torchUsed"); }},
        {"Collect Coins",
         [](C c) {
             // Any one of these is enough, so the quest still counts when the finish item itself
             // is no longer held.
             return c.Has(c.FinishItem()) || c.Has("WetWood") || c.Has("ModifiedWood") || c.Has("Torch") ||
                    c.Has("MagicalTorch") || c.Fact("torchUsed");
         }},
        {"Dark Area",
         [](C c) {
             if (!c.Fact("darkAreaEntered")) return false;
             // Recorded before the torch is considered: an area entered without the torch used
             // still gets its trigger, though the rule returns false.
             c.RecordTrigger("DarkAreaEntered");
             return c.Fact("torchUsed");
         }},
        {"Tolvite Shell", [](C c) { return c.Has(c.FinishItem()); }},
        {"Lamp", [](C c) { return c.Has(c.FinishItem()) || c.Has("LavaLamp"); }},
        {"LavaPass", [](C c) { return c.Has("MetalArtifact"); }},
        {"Gate of Hell",
         [](C c) {
             // The artifact is required in both cases. The conversation is looked up on the
             // character found by class name, not on the quest's own.
             return c.Has("MetalArtifact") &&
                    (c.Has("LavasaurusDroppings") ||
                     OldSaveCheck::ConversationDone(c.CharacterWith("DirazedNPCTolvanir"), 5));
         }},
        {"Lavasaurus",
         [](C c) {
             // Here the droppings are asked for with a count of 4, and the conversation belongs to
             // the quest's own character.
             return c.Has("MetalArtifact") &&
                    (c.Has("LavasaurusDroppings", 4) || OldSaveCheck::ConversationDone(c.Character(), 5));
         }},
        {"Torn Paper", [](C c) { return c.Has("TolviteScroll"); }},
        {"Snake Head", [](C c) { return c.Fact("shelterOpen"); }},
        {"Explosive Bugs Area", [](C) { return PlayerPrefs::GetInt("isRoadBlockRemove") == 1; }},
        {"Lava Minion", [](C c) { return c.Has(c.FinishItem()) || OldSaveCheck::ConversationDone(c.Character(), 4); }},
        {"Fix Cannon", [](C c) { return c.Fact("cannonFixed"); }},
        {"Electromagnetic Shards",
         [](C c) {
             return c.Has(c.FinishItem(), c.FinishAmount()) || OldSaveCheck::ConversationDone(c.Character(), 5);
         }},
        {"Ghost Item", [](C c) { return OldSaveCheck::ConversationDone(c.Character(), 1); }},
        {"Ghost Secrets",
         [](C c) {
             const NPC* npc = c.Character();
             // A quest without a character, or whose character carries no GhostNPC, counts as not
             // done.
             const GhostNPC* ghost = npc ? npc->gameObject()->GetComponent<GhostNPC>() : nullptr;
             return ghost && ghost->disappeared;
         }},
    };
    return rules;
}

const OldSaveRule* FindOldSaveRule(std::string_view quest) {
    // Names must match exactly, including case and spaces. A quest without a rule gives null,
    // which the caller has to test.
    for (const OldSaveRule& rule : OldSaveRules())
        if (quest == rule.quest) return &rule;
    return nullptr;
}

}  // namespace keld
