/*
 * Presses on the hot stones with different items in hand and checks their collider, colour, steam
 * and the player's bag. A test loads the fountain scene, gives an item, takes it into the hand,
 * places the player and then presses; that order matters, since the press is judged by what is
 * held and how far away the player stands. Water starts a 15-second cooling during which the
 * collider is off, and the colour fades from cooledColor back to white.
 */
#include <string>
#include <vector>

#include "areas/creatures/fountain_fixture.h"

namespace keld::test {
namespace {

using HotRocksTest = FountainAreaTest;

// The collider decides whether the pointer can hit the stones, so it also serves as the sign that
// they are hot: it is off while they cool and once the fragment is taken.
bool ColliderOn(const HotRocks* s) { return s->GetComponent<BoxCollider>()->enabled(); }

void ExpectColorNear(const Color& actual, const Color& expected, float tolerance) {
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST_F(HotRocksTest, WaterCoolsTheStonesForFifteenSecondsAndGivesTheBottleBack) {
    Load();
    Give("WaterBottle");
    Hold("WaterBottle");
    PlayerAt(kStonesAt, 10.0f);
    PointAndPress(stones->gameObject());
    Frame(0.02f);

    // At once: the bottle is empty again, steam rises, the pointer passes.
    EXPECT_EQ(Count("WaterBottle"), 0);
    EXPECT_EQ(Count("EmptyBottle"), 1);
    EXPECT_TRUE(steam->isPlaying());
    EXPECT_TRUE(steamBurst->isPlaying());
    EXPECT_TRUE(stonesAud->isPlaying());
    EXPECT_FALSE(ColliderOn(stones));
    // The tolerance leaves no room for any warming yet: a single 0.02 s step would already move
    // red by 0.8 * 0.02 / 15, about 0.001.
    ExpectColorNear(stonesMat->color, area_.cooledColor, 1e-6f);
    EXPECT_EQ(Message(), "");

    // Halfway: half-way back to white, the steam at half volume.
    Run(7.5f, 0.02f);
    // With the fixture's cooled colour of 0.2, 0.4, 0.6 this comes to 0.6, 0.7, 0.8.
    const Color half = Color::Lerp(area_.cooledColor, Color::white, 0.5f);
    ExpectColorNear(stonesMat->color, half, 0.01f);
    EXPECT_NEAR(stonesAud->volume, 0.5f, 0.01f);
    EXPECT_FALSE(ColliderOn(stones));

    // Hot again at 15 s.
    Run(7.44f, 0.02f);
    // The frames so far add up to 0.02 + 7.5 + 7.44 = 14.96 s, just short of the end; the next 0.1
    // s crosses it.
    EXPECT_FALSE(ColliderOn(stones));
    Run(0.1f, 0.02f);
    EXPECT_TRUE(ColliderOn(stones));
    EXPECT_FALSE(stonesAud->isPlaying());
    ExpectColorNear(stonesMat->color, Color::white, 0.01f);
}

TEST_F(HotRocksTest, WithoutWaterTheStonesRefuseAndRecordTheTriggerOnlyWhileTheMagnetIsHeld) {
    struct Case {
        std::string inHand;
        bool magnet;
        float distance;
        std::string message;
        std::vector<std::string> triggers;
    };
    const std::string hot = "Hot stones can't\nbe touched.";
    // Reach is 10 units inclusive, so 10.01 gives neither message nor trigger, and even held water
    // stays unspent. Within reach the message appears with or without the magnet, while the
    // trigger needs it.
    const std::vector<Case> cases = {
        {"", false, 10.0f, hot, {}},
        {"", true, 10.0f, hot, {"HotRocksClicked"}},
        {"EmptyBottle", true, 10.0f, hot, {"HotRocksClicked"}},
        {"", true, 10.01f, "", {}},
        {"WaterBottle", true, 10.01f, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.inHand + "' magnet " + std::to_string(c.magnet) + " at " + std::to_string(c.distance));
        // A fresh scene for each case keeps triggers and item counts from carrying over into the
        // next one.
        Load();
        Give("EmptyBottle");
        Give("WaterBottle");
        if (c.magnet) Give("OrbMagnet");
        if (!c.inHand.empty()) Hold(c.inHand);
        PlayerAt(kStonesAt, c.distance);
        PointAndPress(stones->gameObject());
        Frame();
        EXPECT_EQ(Message(), c.message);
        EXPECT_EQ(Triggers(), c.triggers);
        EXPECT_EQ(inv->SelectedItem(), c.inHand);
        EXPECT_EQ(Count("WaterBottle"), 1);
        EXPECT_TRUE(ColliderOn(stones));
        EXPECT_FALSE(steam->isPlaying());
    }
}

TEST_F(HotRocksTest, CooledStonesSpendTheWaterAndStayAsTheyAre) {
    FountainArea area;
    area.isCooled = true;
    Load(area);
    Give("WaterBottle");
    Hold("WaterBottle");
    PlayerAt(kStonesAt, 3.0f);
    PointAndPress(stones->gameObject());
    Frame();
    // The bottle is emptied as usual, but no cooling starts: the collider stays on and the colour
    // is white, not cooledColor.
    EXPECT_EQ(Count("WaterBottle"), 0);
    EXPECT_EQ(Count("EmptyBottle"), 1);
    EXPECT_TRUE(ColliderOn(stones));
    EXPECT_FALSE(steam->isPlaying());
    EXPECT_FALSE(stonesAud->isPlaying());
    EXPECT_EQ(stonesMat->color, Color::white);
    EXPECT_EQ(Message(), "");
}

TEST_F(HotRocksTest, EnablingStonesWhoseFragmentIsTakenSwitchesTheirColliderOffAndMakesThemWhite) {
    FountainArea area;
    area.fragmentTaken = true;
    Load(area);
    EXPECT_FALSE(ColliderOn(stones));
    EXPECT_EQ(stonesMat->color, Color::white);

    // Loading has already enabled the stones once. Undoing both results by hand shows that a later
    // enabling sets them again, without waiting for a frame.
    stonesMat->color = Color::red;
    stones->GetComponent<BoxCollider>()->SetEnabled(true);
    stones->gameObject()->SetActive(false);
    stones->gameObject()->SetActive(true);
    EXPECT_FALSE(ColliderOn(stones));
    EXPECT_EQ(stonesMat->color, Color::white);
}

// Switched off halfway through the warm-up, the stones would otherwise come
// back white but with their collider off, letting the pointer through for good.
TEST_F(HotRocksTest, StonesSwitchedOffWhileCoolingComeBackHot) {
    Load();
    Give("WaterBottle");
    Hold("WaterBottle");
    PlayerAt(kStonesAt, 3.0f);
    PointAndPress(stones->gameObject());
    Frame();
    // Five of the fifteen seconds leave the cooling well under way when the object is switched
    // off.
    Run(5.0f);
    stones->gameObject()->SetActive(false);
    Run(1.0f);
    stones->gameObject()->SetActive(true);
    EXPECT_TRUE(ColliderOn(stones));
    EXPECT_FALSE(stonesAud->isPlaying());
    EXPECT_EQ(stonesMat->color, Color::white);

    // And the water works on them as before.
    Give("WaterBottle");
    // The first bottle was spent, so a new one has to be taken into the hand. A full cooling must
    // then run to its end, with nothing left over from the interrupted one.
    Hold("WaterBottle");
    PointAndPress(stones->gameObject());
    Frame();
    EXPECT_FALSE(ColliderOn(stones));
    Run(15.1f);
    EXPECT_TRUE(ColliderOn(stones));
}

}  // namespace
}  // namespace keld::test
