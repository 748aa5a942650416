/*
 * Sends pointer events to bag icons and reads back what the player would see: the hint panel's
 * texts and place, the hub's message and the count drawn on an icon. Most tests share the Key icon
 * set up here and rewrite its bag entry in place, so the button has to read the entry when the
 * pointer arrives and not keep what it saw at its start. Enter opens the tooltip, exit hides it,
 * and a press matters for one entry name only. The bag must be open and one frame run before
 * events are sent, since the button prepares itself in its start step.
 */
#include "progress/inventory/item_hint_button.h"

#include "hint_panel_fixture.h"
#include "platform/log.h"

namespace keld {
namespace {

// The spelling is part of the expected value. The shown text is compared character by character,
// so correcting the grammar here alone fails the Mushroom case with a count of 2.
constexpr const char* kMushrooms = "Weird-looking mushrooms. They seems poisonous.";

// The open bag with a tooltip on the key's icon (entry 1).
class ItemHintButtonTest : public test::HintPanelFixture {
protected:
    void SetUp() override {
        HintPanelFixture::SetUp();
        key = Icon("Key");
        button = key->AddComponent<ItemHintButton>();
        button->hintObj = hint;
        button->inventoryItemNumber = 1;
        Give("Key", 1);
        inv->ShowInventory(true);
        Frame();  // the button's start step
    }

    GameObject* key = nullptr;
    ItemHintButton* button = nullptr;
};

TEST_F(ItemHintButtonTest, TooltipTitleAndDescriptionFollowTheEntry) {
    struct Case {
        const char* name;
        int count;
        const char* description;
        const char* title;
        const char* shown;
        const char* keptDescription;  // the entry's description afterwards
    };
    // The word "enter" with its spaces turns into one line break, so "Very old. enter Very round."
    // becomes two lines. The count goes in front of "Ancient Coin", but not of "Old Ancient Map",
    // where the word stands inside the name. Two mushrooms get a plural title and a warning, a
    // single one keeps its own texts.
    const Case cases[] = {
        {"Ancient Coin", 25, "Very old. enter Very round.", "25 Ancient Coin", "Very old.\nVery round.",
         "Very old. enter Very round."},
        {"Old Ancient Map", 2, "Torn.", "Old Ancient Map", "Torn.", "Torn."},
        {"Mushroom", 2, "A mushroom.", "Mushrooms", kMushrooms, kMushrooms},
        {"Mushroom", 1, "A mushroom.", "Mushroom", "A mushroom.", "A mushroom."},
        {"Key", 3, "Opens enter chests enter and doors", "Key", "Opens\nchests\nand doors",
         "Opens enter chests enter and doors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(c.count));
        Entry("Key").itemName = c.name;
        Entry("Key").numberOfItems = c.count;
        Entry("Key").itemDescription = c.description;
        Send(key, EventTriggerType::PointerEnter);
        EXPECT_TRUE(Shown());
        EXPECT_EQ(title->text, c.title);
        EXPECT_EQ(description->text, c.shown);
        // Line breaks are made for display only and the entry keeps its raw text. The exception is
        // Mushroom x2, where the warning is written into the entry itself. Each case sets the
        // description again, so that change does not reach the next one.
        EXPECT_EQ(Entry("Key").itemDescription, c.keptDescription);
        Send(key, EventTriggerType::PointerExit);
        EXPECT_TRUE(Hidden());
    }
}

TEST_F(ItemHintButtonTest, TooltipSitsBesideTheIconRowTowardTheCamera) {
    Send(key, EventTriggerType::PointerEnter);
    // The row (the layout) is 2 ahead; half its right vector to the side,
    // then 20 percent of the way to the camera at (0, 1.6, 0).
    const Vector3 at = hint->transform()->position();
    // Beside the row the point is (0.5, 0, 2). Going 20 percent of the way to the camera keeps 0.8
    // of it and adds 0.2 of (0, 1.6, 0): x = 0.4, y = 0.32, z = 1.6.
    EXPECT_NEAR(at.x, 0.4f, 1e-4f);
    EXPECT_NEAR(at.y, 0.32f, 1e-4f);
    EXPECT_NEAR(at.z, 1.6f, 1e-4f);
}

TEST_F(ItemHintButtonTest, TooltipTakesOverATimedMessageWithoutClearingIt) {
    // An empty title sends the text to the single message field, the last of the three that
    // Texts() joins with bars. The tooltip then fills the first two and leaves the third as it
    // was.
    panel->ShowMessage("", "Not useful here!");
    Frame();
    Send(key, EventTriggerType::PointerEnter);
    EXPECT_EQ(Texts(), "Key title|Key description|Not useful here!");

    Run(4.0f);  // the message's 3 s are long gone
    EXPECT_TRUE(Shown()) << "the tooltip stopped the message's hide";
    EXPECT_EQ(Texts(), "Key title|Key description|Not useful here!");

    Send(key, EventTriggerType::PointerExit);
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(Texts(), "Key title|Key description|Not useful here!") << "leaving hides without clearing";

    // Unlike the tooltip, ShowMessage empties the field it does not use, so the old single message
    // goes away here.
    panel->ShowMessage("Rope", "Strong.");
    EXPECT_EQ(Texts(), "Rope|Strong.|") << "the next message starts clean";
}

TEST_F(ItemHintButtonTest, PressOnTheTornPaperShowsItsRiddleFiveSecondsAPiece) {
    // The press is recognised by the entry's name, so renaming the Key entry is enough to turn
    // this icon into the torn paper.
    Entry("Key").itemName = "Torn Paper";
    Entry("Key").numberOfItems = 3;
    Send(key, EventTriggerType::PointerEnter);
    Send(key, EventTriggerType::PointerDown);
    EXPECT_EQ(hub->messageText->text,
              "Where the hell is the closest but you can't reach,\n"
              "and the blue-eyed guardians are not as strong,\n"
              "the scroll will reveal its wisdom to the worthy one,");
    EXPECT_TRUE(Hidden());
    // Three pieces at five seconds each make 15 s. The text must still be there after 14.98 s and
    // be gone one frame later, which pins the duration to a single frame.
    Run(14.98f);
    EXPECT_NE(hub->messageText->text, "");
    Frame();
    EXPECT_EQ(hub->messageText->text, "");
}

TEST_F(ItemHintButtonTest, PressOnAnyOtherEntryDoesNothing) {
    Send(key, EventTriggerType::PointerEnter);
    Send(key, EventTriggerType::PointerDown);
    EXPECT_EQ(hub->messageText->text, "");
    EXPECT_TRUE(Shown()) << "the tooltip stays";
}

TEST_F(ItemHintButtonTest, RiddleGrowsWithThePiecesAndIsEmptyOutsideOneToFive) {
    const std::string lines[] = {
        "Where the hell is the closest but you can't reach,",
        "and the blue-eyed guardians are not as strong,",
        "the scroll will reveal its wisdom to the worthy one,",
        "emerging from the remains of the two broken guardians,",
        "sacrificed to fulfill a prophecy.",
    };
    std::string expected;
    for (int count = 1; count <= 5; ++count) {
        // The riddle is cumulative: 2 pieces give the first two lines with one line break between
        // them and none at the end. Building the expected text the same way checks each length
        // against the one before.
        expected += (count > 1 ? "\n" : "") + lines[count - 1];
        EXPECT_EQ(ItemHintButton::TornPaperMessage(count), expected) << count;
    }
    for (int count : {-1, 0, 6}) EXPECT_EQ(ItemHintButton::TornPaperMessage(count), "") << count;
}

TEST_F(ItemHintButtonTest, IconShowsItsCountEachTimeTheBagShowsIt) {
    GameObject* rope = Icon("Rope");
    auto* amount = GameObject::Create("Amount", rope->transform())->AddComponent<TextMesh>();
    // The button is not told where its text is. It has to find the TextMesh on the child by
    // itself, which the itemAmountDisplay check below confirms.
    auto* counter = rope->AddComponent<ItemHintButton>();
    counter->hintObj = hint;
    counter->inventoryItemNumber = 7;
    counter->showItemAmount = true;
    Give("Rope", 2);
    // No frame runs between giving the rope and this check. With the bag already open, the count
    // has to be written as the icon appears.
    EXPECT_EQ(amount->text, "2");
    EXPECT_EQ(counter->itemAmountDisplay.get(), amount);

    inv->ShowInventory(false);
    // The count changes while the bag is closed, so reopening has to refresh it. Giving sets the
    // number and does not add to it: 5 after 2 shows 5, not 7.
    Give("Rope", 5);
    inv->ShowInventory(true);
    EXPECT_EQ(amount->text, "5");

    // Without the flag the text is left alone.
    counter->showItemAmount = false;
    inv->ShowInventory(false);
    Give("Rope", 7);
    inv->ShowInventory(true);
    EXPECT_EQ(amount->text, "5");
}

TEST_F(ItemHintButtonTest, EntryOutsideTheListOrNoPanelIsSkipped) {
    GameObject* wood = Icon("Wood");
    auto* lost = wood->AddComponent<ItemHintButton>();
    lost->hintObj = hint;
    // An index past the end of the list must not be read. The button logs it, keeps a null entry,
    // and then ignores both enter and press although its panel is set.
    lost->inventoryItemNumber = 99;
    lost->showItemAmount = true;
    Give("Wood", 1);
    Frame();
    EXPECT_TRUE(LogContains("no bag entry 99"));
    Send(wood, EventTriggerType::PointerEnter);
    Send(wood, EventTriggerType::PointerDown);
    EXPECT_TRUE(Hidden());
    EXPECT_EQ(Texts(), "||");
    EXPECT_EQ(lost->invItem, nullptr);

    // The panel is taken away after the start step, so both handlers have to check it on each
    // event and cannot rely on what was there at the start.
    button->hintObj = nullptr;
    Send(key, EventTriggerType::PointerEnter);
    Send(key, EventTriggerType::PointerExit);
    EXPECT_TRUE(Hidden());
}

}  // namespace
}  // namespace keld
