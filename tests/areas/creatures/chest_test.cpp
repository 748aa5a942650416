/*
 * Drives a chest through pointer events and checks the lid, collider, sounds, messages, quest
 * triggers and bag after each step. A press is acted on in the next frame: an unlocked chest opens
 * at once, while a locked one uses up the key, plays the unlock sound and opens when that ends.
 * The tests interrupt that wait with a second press, a save and a switch-off, since the key is
 * already gone by then. The last test covers the copy that shows the chest's state.
 */
#include <string>
#include <vector>

#include "areas/creatures/fountain_fixture.h"

namespace keld::test {

namespace {

using ChestTest = FountainAreaTest;

// An opened chest switches its collider off, so this reads as the opposite of open throughout the
// tests.
bool ColliderOn(const Chest* c) { return c->GetComponent<BoxCollider>()->enabled(); }

// Reach includes exactly 10 units, and 10.01 is already too far. The lock is checked before the
// hand: an unlocked chest opens with the key in hand and doesn't use it.
TEST_F(ChestTest, OnePressWithinReachActsInTheNextFrameByLockAndHand) {
    struct Case {
        bool needsKey;
        bool hasItem;
        std::string inHand;
        float distance;
        std::string message;            // "" when nothing happens
        std::vector<std::string> triggers;
        bool opensNow;
        // Unlocking and opening exclude each other in the frame after the press, because the lid
        // waits for the sound.
        bool unlocks;
    };
    const std::string needs = "Can't open chest,\nit needs a key.";
    const std::vector<Case> cases = {
        {.needsKey = false,
         .hasItem = true,
         .inHand = "",
         .distance = 10.0f,
         .message = "There is something inside!",
         .triggers = {},
         .opensNow = true,
         .unlocks = false},
        {.needsKey = false,
         .hasItem = false,
         .inHand = "",
         .distance = 10.0f,
         .message = "There is nothing inside.",
         .triggers = {},
         .opensNow = true,
         .unlocks = false},
        {.needsKey = false,
         .hasItem = true,
         .inHand = "Key",
         .distance = 10.0f,
         .message = "There is something inside!",
         .triggers = {},
         .opensNow = true,
         .unlocks = false},  // the key stays in the hand
        {.needsKey = false,
         .hasItem = true,
         .inHand = "",
         .distance = 10.01f,
         .message = "",
         .triggers = {},
         .opensNow = false,
         .unlocks = false},
        {.needsKey = true,
         .hasItem = true,
         .inHand = "Key",
         .distance = 10.0f,
         .message = "",
         .triggers = {"ChestOpened"},
         .opensNow = false,
         .unlocks = true},
        {.needsKey = true,
         .hasItem = true,
         .inHand = "Key",
         .distance = 10.01f,
         .message = "",
         .triggers = {},
         .opensNow = false,
         .unlocks = false},
        {.needsKey = true,
         .hasItem = true,
         .inHand = "",
         .distance = 10.0f,
         .message = needs,
         .triggers = {"ChestClicked"},
         .opensNow = false,
         .unlocks = false},
        {.needsKey = true,
         .hasItem = true,
         .inHand = "EmptyBottle",
         .distance = 10.0f,
         .message = needs,
         .triggers = {"ChestClicked"},
         .opensNow = false,
         .unlocks = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.needsKey ? "locked" : "open") + " with '" + c.inHand + "' at " +
                     std::to_string(c.distance));
        // A new area is loaded for each case, so triggers, messages and used keys can't carry over
        // from the one before.
        FountainArea area;
        area.needsKey = c.needsKey;
        area.hasItem = c.hasItem;
        Load(area);
        // Both items are in the bag in each case; only what is in the hand differs. A key left in
        // the bag doesn't open the lock.
        Give("Key");
        Give("EmptyBottle");
        if (!c.inHand.empty()) Hold(c.inHand);
        PlayerAt(kChestAt, c.distance);

        PointAndPress(chest->gameObject());
        EXPECT_EQ(Message(), "");  // not on the press itself
        Frame();

        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Triggers(), c.triggers);
        EXPECT_EQ(chestAnim->GetBool("opened"), c.opensNow);
        EXPECT_EQ(ColliderOn(chest), !c.opensNow);
        EXPECT_EQ(LastClip(chestAud), c.opensNow ? "ChestOpen" : c.unlocks ? "ChestUnlock" : "");
        // Unlocking takes the key out of the bag and empties the hand; in the other cases both
        // stay as they were.
        EXPECT_EQ(Count("Key"), c.unlocks ? 0 : 1);
        EXPECT_EQ(inv->SelectedItem(), c.unlocks ? "" : c.inHand);
        EXPECT_EQ(Count("EmptyBottle"), 1);
        // Looking at the chest doesn't depend on reach, so this holds even at 10.01 units.
        EXPECT_TRUE(chestAnim->GetBool("lookedAt"));
    }
}

TEST_F(ChestTest, TheLidOpensOnlyWhenTheUnlockSoundHasPlayedEvenAfterASecondPressMeanwhile) {
    FountainArea area;
    // Long enough to fit a second press in the middle of the wait.
    area.unlockSeconds = 2.0f;
    Load(area);
    Give("Key");
    Hold("Key");
    PlayerAt(kChestAt, 4.0f);
    PointAndPress(chest->gameObject());
    Frame(0.02f);
    EXPECT_EQ(Triggers(), std::vector<std::string>{"ChestOpened"});
    EXPECT_TRUE(chestAud->isPlaying());

    // A second press while the lock turns finds no key in the hand.
    Run(1.0f);
    // The first press has used up the key, so this one is refused like a press with an empty hand.
    // It must neither cancel nor restart the wait that is running.
    PointAndPress(chest->gameObject());
    Frame(0.02f);
    EXPECT_EQ(Message(), "Can't open chest,\nit needs a key.");
    EXPECT_EQ(Triggers(), (std::vector<std::string>{"ChestOpened", "ChestClicked"}));

    // Just before the end of the sound the lid is still shut.
    Run(0.9f);
    EXPECT_FALSE(chestAnim->GetBool("opened"));
    EXPECT_TRUE(ColliderOn(chest));
    // So far 0.02 + 1.0 + 0.02 + 0.9 = 1.94 s have passed; this step goes to 2.04 s, past the 2 s
    // sound.
    Run(0.1f);
    EXPECT_TRUE(chestAnim->GetBool("opened"));
    EXPECT_FALSE(ColliderOn(chest));
    EXPECT_EQ(Message(), "There is something inside!");
    EXPECT_EQ(LastClip(chestAud), "ChestOpen");
    EXPECT_TRUE(chest->isOpened);
}

TEST_F(ChestTest, TheBudgetCountsPressesWithinReachAndLeavingResetsIt) {
    FountainArea area;
    area.needsKey = false;
    Load(area);
    // The whole budget and what is left of it are set together, because leaving refills the second
    // from the first. With a press costing half, two presses in one stay are needed.
    chest->budget.gazeTimer = 4.0f;
    chest->budget.timer = 4.0f;
    PlayerAt(kChestAt, 2.0f);

    PointAndPress(chest->gameObject());
    Frame();
    EXPECT_TRUE(chestAnim->GetBool("lookedAt"));
    EXPECT_FALSE(chest->isOpened);  // half the budget

    // Leaving puts the whole budget back: one more press is not enough.
    Send(chest->gameObject(), EventTriggerType::PointerExit);
    EXPECT_FALSE(chestAnim->GetBool("lookedAt"));
    PointAndPress(chest->gameObject());
    Frame();
    EXPECT_FALSE(chest->isOpened);

    // A press from beyond reach costs nothing; one more from within does it.
    PlayerAt(kChestAt, 10.5f);
    // No exit was sent since the last press, so the pointer still counts as being on the chest and
    // half the budget is still spent.
    Send(chest->gameObject(), EventTriggerType::PointerDown);
    Frame();
    EXPECT_FALSE(chest->isOpened);
    PlayerAt(kChestAt, 2.0f);
    Send(chest->gameObject(), EventTriggerType::PointerDown);
    Frame();
    EXPECT_TRUE(chest->isOpened);
    // Opening refills the budget and clears the pointer state, just as a fresh chest would have
    // them.
    EXPECT_FLOAT_EQ(chest->budget.timer, 4.0f);
    EXPECT_FALSE(chest->pointerEnter);
}

// The key leaves the bag when the lock starts to turn. A save made before
// the lid opens must not lose it: the reloaded chest is open, silently.
TEST_F(ChestTest, ASaveWhileTheLockTurnsReloadsWithTheChestOpenAndTheKeyUsed) {
    Load();
    Give("Key");
    Hold("Key");
    PlayerAt(kChestAt, 4.0f);
    PointAndPress(chest->gameObject());
    Frame();
    Run(0.5f);
    // These three lines make sure the save really falls between the key's use and the lid's
    // opening; otherwise the checks after the reload would prove nothing.
    ASSERT_FALSE(chestAnim->GetBool("opened"));
    ASSERT_EQ(Count("Key"), 0);
    ASSERT_TRUE(manager->Save(true));

    Load();
    EXPECT_TRUE(chest->isOpened);
    EXPECT_TRUE(chestAnim->GetBool("opened"));
    EXPECT_FALSE(ColliderOn(chest));
    EXPECT_EQ(Count("Key"), 0);
    // The trigger comes back from the save once and isn't raised a second time by restoring the
    // open chest.
    EXPECT_EQ(Triggers(), std::vector<std::string>{"ChestOpened"});
    EXPECT_EQ(Message(), "");
    EXPECT_TRUE(chestAud->history().empty());

    // The level-of-detail copy shows open when it comes on.
    chestCopy->SetActive(true);
    EXPECT_TRUE(copyAnim->GetBool("opened"));
}

TEST_F(ChestTest, ChestSwitchedOffWhileTheLockTurnsShowsOpenWhenItComesBack) {
    Load();
    Give("Key");
    Hold("Key");
    PlayerAt(kChestAt, 4.0f);
    PointAndPress(chest->gameObject());
    Frame();
    // The key is gone and the lid still shut at this point. If the chest came back closed, the
    // player could no longer open it.
    chest->gameObject()->SetActive(false);
    Run(3.0f);
    chest->gameObject()->SetActive(true);
    EXPECT_TRUE(chestAnim->GetBool("opened"));
    EXPECT_FALSE(ColliderOn(chest));
    EXPECT_EQ(Count("Key"), 0);
}

TEST_F(ChestTest, TheCopyMirrorsAnOpenedChestWhenEnabledAndNeverClosesIt) {
    FountainArea area;
    area.needsKey = false;
    Load(area);
    chestCopy->SetActive(true);
    // Switching the copy on while the chest is closed must leave it closed.
    EXPECT_FALSE(copyAnim->GetBool("opened"));
    chestCopy->SetActive(false);

    PlayerAt(kChestAt, 2.0f);
    PointAndPress(chest->gameObject());
    Frame();
    ASSERT_TRUE(chest->isOpened);
    EXPECT_FALSE(copyAnim->GetBool("opened"));  // only when enabled
    chestCopy->SetActive(true);
    EXPECT_TRUE(copyAnim->GetBool("opened"));

    // Enabled again while the chest reads closed, it leaves the copy as it is.
    chest->isOpened = false;
    auto* mirror = chestCopy->GetComponent<ChestLODController>();
    // Toggling only the component runs its enable step again while the copy's object and animator
    // stay on.
    mirror->SetEnabled(false);
    mirror->SetEnabled(true);
    EXPECT_TRUE(copyAnim->GetBool("opened"));
}

}  // namespace
}  // namespace keld::test
