#include <cmath>
#include <string>
#include <vector>

#include "areas/creatures/fountain_fixture.h"

namespace keld::test {
namespace {

class ChestKeyTest : public FountainAreaTest {
protected:
    // The colours written to the key's "_Color", one per change, over `seconds` of 0.005 s frames.
    std::vector<Color> GlowWrites(float seconds) {
        std::vector<Color> writes;
        Color last = keyMat->GetColor("_Color");
        const int frames = static_cast<int>(std::lround(seconds / 0.005f));
        for (int i = 0; i < frames; ++i) {
            Frame(0.005f);
            const Color now = keyMat->GetColor("_Color");
            if (now != last) writes.push_back(now);
            last = now;
        }
        return writes;
    }
};

// Three phases of 41 steps, each wait of 0.025 s lasting two frames of 0.02 s.
constexpr float kFlightSeconds = 3.0f * 41.0f * 0.04f;

TEST_F(ChestKeyTest, APressWithinTenUnitsActsInTheNextFrameOnlyWithTheWoodInTheHand) {
    struct Case {
        float distance;
        std::string inHand;
        bool taken;
        bool refused;  // the message and the trigger
    };
    const std::vector<Case> cases = {
        {.distance = 10.0f, .inHand = "PieceOfWood", .taken = true, .refused = false},
        {.distance = 10.01f, .inHand = "PieceOfWood", .taken = false, .refused = false},
        {.distance = 10.0f, .inHand = "", .taken = false, .refused = true},
        {.distance = 10.0f, .inHand = "EmptyBottle", .taken = false, .refused = true},
        {.distance = 10.01f, .inHand = "", .taken = false, .refused = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " with '" + c.inHand + "'");
        Load();
        Give("PieceOfWood");
        Give("EmptyBottle");
        if (!c.inHand.empty()) Hold(c.inHand);
        PlayerAt(kKeyAt, c.distance);

        PointAndPress(key->gameObject());
        EXPECT_EQ(Count("Key"), 0);  // not on the press itself
        Frame();

        EXPECT_EQ(key->inInventory, c.taken);
        EXPECT_EQ(Count("Key"), c.taken ? 1 : 0);
        EXPECT_EQ(Count("WetWood"), c.taken ? 1 : 0);
        EXPECT_EQ(Count("PieceOfWood"), c.taken ? 0 : 1);
        EXPECT_EQ(Count("EmptyBottle"), 1);
        if (c.taken) {
            EXPECT_EQ(Hint(), "Key title|Key description|");  // the key's own bag entry
            EXPECT_EQ(inv->SelectedItem(), "");
        } else {
            EXPECT_EQ(inv->SelectedItem(), c.inHand);
            EXPECT_EQ(Hint(), c.refused ? "||Something glowing\ndeep in the water." : "");
        }
        EXPECT_EQ(Triggers(), c.refused ? std::vector<std::string>{"FountainClicked"} : std::vector<std::string>{});

        // The taken key flies into the bag and its holder goes away.
        Run(kFlightSeconds + 0.1f);
        EXPECT_EQ(keyHolder->activeSelf(), !c.taken);
    }
}

TEST_F(ChestKeyTest, EachPressWithoutTheWoodShowsTheMessageAgainButRecordsTheTriggerOnce) {
    Load();
    PlayerAt(kKeyAt, 3.0f);
    for (int press = 0; press < 3; ++press) {
        SCOPED_TRACE(press);
        PointAndPress(key->gameObject());
        Frame();
        EXPECT_EQ(single->text, "Something glowing\ndeep in the water.");
        // Nothing more while the pointer stays: the press was used up.
        Run(3.5f);
        EXPECT_EQ(Hint(), "");
        Send(key->gameObject(), EventTriggerType::PointerExit);
    }
    EXPECT_EQ(Triggers(), std::vector<std::string>{"FountainClicked"});
}

TEST_F(ChestKeyTest, APressThenLeavingInTheSameFrameDoesNotAct) {
    Load();
    Give("PieceOfWood");
    Hold("PieceOfWood");
    PlayerAt(kKeyAt, 3.0f);
    PointAndPress(key->gameObject());
    Send(key->gameObject(), EventTriggerType::PointerExit);
    Frame();
    EXPECT_FALSE(key->inInventory);
    EXPECT_EQ(inv->SelectedItem(), "PieceOfWood");
    EXPECT_FLOAT_EQ(key->budget.timer, key->budget.gazeTimer);
}

TEST_F(ChestKeyTest, TheGlowPulsesDownToHalfGreyAndBackOncePerSecondWithOneSequenceAtATime) {
    Load();
    // The first 0.025 s is a wait; the pulse has written nothing yet.
    EXPECT_EQ(keyMat->GetColor("_Color"), Color::white);

    std::vector<Color> writes = GlowWrites(2.1f);
    // Two pulses of 40 steps each (the third begins at about 2.025 s).
    ASSERT_GE(writes.size(), 80u);
    for (std::size_t i = 0; i < 80; ++i) {
        SCOPED_TRACE(i);
        const int step = static_cast<int>(i % 40);
        const float expected = step < 20 ? 1.0f - 0.025f * static_cast<float>(step + 1)
                                         : 0.5f + 0.025f * static_cast<float>(step - 19);
        EXPECT_NEAR(writes[i].r, expected, 1e-4f);
        EXPECT_EQ(writes[i].r, writes[i].g);
        EXPECT_EQ(writes[i].r, writes[i].b);
        EXPECT_EQ(writes[i].a, 1.0f);
    }

    // Hidden, the key stops glowing; shown again, it starts a fresh pulse from white.
    keyHolder->SetActive(false);
    EXPECT_TRUE(GlowWrites(1.0f).empty());
    keyHolder->SetActive(true);
    writes = GlowWrites(0.3f);
    ASSERT_GE(writes.size(), 3u);
    EXPECT_NEAR(writes[0].r, 0.975f, 1e-4f);
    EXPECT_NEAR(writes[1].r, 0.95f, 1e-4f);
    EXPECT_NEAR(writes[2].r, 0.925f, 1e-4f);
}

TEST_F(ChestKeyTest, TheTakenKeyStopsGlowingAndAReloadedGameKeepsItInTheBagAndOutOfTheWater) {
    Load();
    Give("PieceOfWood");
    Hold("PieceOfWood");
    PlayerAt(kKeyAt, 3.0f);
    Run(0.3f);
    PointAndPress(key->gameObject());
    Frame();
    const Color atPickup = keyMat->GetColor("_Color");
    Run(1.0f);
    EXPECT_EQ(keyMat->GetColor("_Color"), atPickup);

    // Saved mid-flight: the key counts as taken.
    manager->Save();
    Load();
    EXPECT_TRUE(key->inInventory);
    EXPECT_EQ(Count("Key"), 1);
    EXPECT_EQ(Count("WetWood"), 1);
    EXPECT_EQ(Count("PieceOfWood"), 0);
    EXPECT_FALSE(keyHolder->activeSelf());  // hidden by its companion
}

}  // namespace
}  // namespace keld::test
