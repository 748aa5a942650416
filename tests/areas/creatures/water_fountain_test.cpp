/*
 * Checks what a press on the fountain does at various distances and with various items in the
 * hand, and which pointer entries the area's objects set up for themselves. A test loads the area,
 * fills the inventory, places the player and then sends the pointer event. That order matters,
 * because the press is judged at the moment it arrives. Results are read back through the fixture:
 * the hint texts, item counts, last sound and recorded triggers. The last test loads the area a
 * second time with event triggers already in place and expects presses to do nothing.
 */
#include <string>
#include <vector>

#include "areas/creatures/fountain_fixture.h"

namespace keld::test {
namespace {

using WaterFountainTest = FountainAreaTest;

TEST_F(WaterFountainTest, APressWithinTwentyUnitsActsAtOnceWhateverIsInTheHand) {
    struct Case {
        float distance;
        std::string inHand;
        std::string hint;  // "" when nothing happens
        int waterBottles;
    };
    const std::string filled = "Bottle Filled|Bottle full of\ncool water from\nthe fountain|";
    const std::string plain = "Fountain|An ancient source of\nwater and treasures|";
    // The limit is inclusive: 20.0 units still works and 20.01 does nothing, even with the bottle
    // in hand.
    const std::vector<Case> cases = {
        {20.0f, "EmptyBottle", filled, 1},
        {0.0f, "EmptyBottle", filled, 1},
        {20.01f, "EmptyBottle", "", 0},
        {20.0f, "", plain, 0},
        {20.0f, "Key", plain, 0},
        {20.01f, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " with '" + c.inHand + "'");
        // A fresh load for each case, so that items, sounds and recorded triggers left by the case
        // before cannot count towards this one.
        Load();
        // Both items are owned in every case. With an empty hand or the key the plain hint
        // appears, which shows that the bottle must be held, not just carried.
        Give("EmptyBottle");
        Give("Key");
        if (!c.inHand.empty()) Hold(c.inHand);
        PlayerAt(kFountainAt, c.distance);

        // On the press itself, with no frame in between.
        Send(fountain->gameObject(), EventTriggerType::PointerDown);

        EXPECT_EQ(Hint(), c.hint);
        EXPECT_EQ(Count("WaterBottle"), c.waterBottles);
        const bool filledIt = c.waterBottles == 1;
        EXPECT_EQ(Count("EmptyBottle"), filledIt ? 0 : 1);
        EXPECT_EQ(inv->SelectedItem(), filledIt ? "" : c.inHand);  // a failed use keeps the selection
        EXPECT_EQ(LastClip(fountainAud), filledIt ? "BottleFilled" : "");
        // Any press within range records the trigger, filled bottle or not. Out of range even that
        // is left out.
        EXPECT_EQ(Triggers(), c.hint.empty() ? std::vector<std::string>{} : std::vector<std::string>{"FountainClicked"});
    }
}

TEST_F(WaterFountainTest, EveryPressActsWithoutABudgetAndTheTriggerIsRecordedOnce) {
    Load();
    Give("EmptyBottle");
    Hold("EmptyBottle");
    PlayerAt(kFountainAt, 5.0f);

    Send(fountain->gameObject(), EventTriggerType::PointerDown);
    EXPECT_EQ(title->text, "Bottle Filled");
    // The next press, in the same frame: the hand is empty now.
    Send(fountain->gameObject(), EventTriggerType::PointerDown);
    EXPECT_EQ(title->text, "Fountain");
    Frame();
    Send(fountain->gameObject(), EventTriggerType::PointerDown);
    EXPECT_EQ(title->text, "Fountain");

    // Three presses make one filled bottle, one sound and one recorded trigger, since the first
    // press used up the bottle.
    EXPECT_EQ(Count("WaterBottle"), 1);
    EXPECT_EQ(Count("EmptyBottle"), 0);
    EXPECT_EQ(fountainAud->history().size(), 1u);
    EXPECT_EQ(Triggers(), std::vector<std::string>{"FountainClicked"});
}

// The fountain, the chest and the stones: each adds its own five pointer
// entries, unless its object already carries an event trigger, which then
// alone decides what reaches it.
TEST_F(WaterFountainTest, AreaObjectsWireTheirOwnTriggerOnlyWhenTheSceneGaveThemNone) {
    const std::vector<std::string> objects = {"Fountain", "Chest", "Stones"};
    Load();
    for (const std::string& name : objects) {
        SCOPED_TRACE(name);
        std::vector<EventTrigger*> triggers = GameObject::Find(name)->GetComponents<EventTrigger>();
        ASSERT_EQ(triggers.size(), 1u);
        std::vector<EventTriggerType> kinds;
        // The kinds are compared as a sequence, so the order in which the entries are added counts
        // too.
        for (const EventTriggerEntry& entry : triggers[0]->triggers) kinds.push_back(entry.eventID);
        EXPECT_EQ(kinds, (std::vector<EventTriggerType>{EventTriggerType::PointerEnter, EventTriggerType::PointerExit,
                                                        EventTriggerType::PointerClick, EventTriggerType::PointerUp,
                                                        EventTriggerType::PointerDown}));
    }

    FountainArea area;
    // Without the need for a key, a missing key cannot be the reason the chest stays shut below.
    area.needsKey = false;
    area.extra = [this] {
        // Added during the load, so that the objects find a trigger already there when they come
        // to wire their own.
        for (Behaviour* b : std::vector<Behaviour*>{fountain, chest, stones}) b->gameObject()->AddComponent<EventTrigger>();
    };
    Load(area);
    Give("EmptyBottle");
    Give("WaterBottle");
    for (const std::string& name : objects) {
        SCOPED_TRACE(name);
        GameObject* go = GameObject::Find(name);
        EXPECT_EQ(go->GetComponents<EventTrigger>().size(), 1u);
        EXPECT_TRUE(go->GetComponent<EventTrigger>()->triggers.empty());
        // One unit away and with bottles in the inventory, the empty trigger is what stops the
        // presses, not range or missing items.
        PlayerAt(go->transform()->position(), 1.0f);
        PointAndPress(go);
        Frame();
    }
    EXPECT_FALSE(chest->isOpened);
    EXPECT_EQ(Hint(), "");
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(Triggers().empty());
}

}  // namespace
}  // namespace keld::test
