// The meteorite area of Tolvanir played end to end through `keld play`
// along its bundled walkthroughs.
#include <filesystem>
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

class MeteoriteAreaWalkthroughTest : public test::WalkthroughTest {
protected:
    // Fixes the scene, so that each test names only its walkthrough file.
    Played PlayTolvanir(const std::string& walkthrough) { return PlayBundled("Tolvanir", walkthrough); }
};

// The answer is 280: 140 years earlier the age was 140, half of today's. The doubled backslashes
// are meant, as the transcript prints a line break inside a message as a backslash and an n,
// keeping the message on one line.
const char* const kRiddle =
    "Message \"When you were 140 years younger,\\nyour age was half of today.\\nAge comes at a cost.\\n"
    "Give me ancient coins equal to your age.\"";

// Two plays share one data folder: the first solves the riddle and saves, the second starts from
// that save.
TEST_F(MeteoriteAreaWalkthroughTest, TheShelterOpensToItsNumberAndCoinsAndStaysOpen) {
    const Played p = PlayTolvanir("tolvanir-shelter.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    // Looked for apart from the exit code, so that an error line in the transcript fails the test
    // even when the play ends with 0.
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    // Both refusals come before the success: 14 is the wrong number, while 280 is right but the
    // bag has too few coins. With 300 coins the same number opens the shelter and the price is
    // taken, 300 - 280 = 20.
    test::ExpectInOrder(p, {
        "Glide arrived at WaypointMeteorEdge",
        kRiddle,
        "Pad open",
        "Trigger ClickedSnakeHeadLever",
        "Pad shows \"14\"",
        "Message \"Incorrect\"",
        "Pad shows \"280\"",
        "Message \"Not Enough Coins\"",
        "Bag: Coins +300 (now 300)",
        kRiddle,
        "Pad entered 280",
        "Bag: Coins -280 (now 20)",
        "Trigger SnakeHeadOpened",
        "Saved Tolvanir.txt",
    });
    // The riddle comes up twice in this play, but the opening may be triggered only once.
    EXPECT_EQ(p.Count("Trigger SnakeHeadOpened"), 1);

    // Back in the level: the jaw is open, the shelter takes no more clicks
    // and keeps the coins where they were.
    const std::filesystem::path again = Script("again.txt",
                                               "wait 3\n"
                                               "aim head MeteoriteArea/WaypointMeteorEdge\n"
                                               "click one\n"
                                               "wait 11\n"
                                               "aim head SnakeHeadShelter/SnakeHead\n"
                                               "click one\n"
                                               "wait 2\n");
    // Names the scene and script directly instead of a bundled walkthrough; the 20 coins listed
    // next show that the first play's save was loaded.
    const Played q = Play({"--scene", "Tolvanir", "--script", again.string()});
    ASSERT_EQ(q.exit, 0) << q.err;
    test::ExpectInOrder(q, {"Bag holds: Coins 20", "Glide arrived at WaypointMeteorEdge"});
    // Find gives -1 when no line matches, so the riddle and the pad must both stay away after the
    // click on the open head.
    EXPECT_EQ(q.Find(kRiddle), -1) << q.out;
    EXPECT_EQ(q.Find("Pad open"), -1) << q.out;
    test::ExpectNone(q, {"Trigger"});
}

TEST_F(MeteoriteAreaWalkthroughTest, AMeteorLandingKillsThePlayerInTheFieldAndTheLevelStartsAgain) {
    const Played p = PlayTolvanir("tolvanir-meteor-death.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    // The order matters: the death is reported and the level saved before the scene loads afresh.
    test::ExpectInOrder(p, {
        "Glide arrived at WaypointMeteorEdge",
        "Glide started",
        "Message \"You Died!\\nGot Hit by a Meteorite!\"",
        "Player died: Got Hit by a Meteorite!",
        "Saved Tolvanir.txt",
        "Scene 'Tolvanir' loaded",
    });
    // One landing every 7.5 s: the one that comes once the player is inside.
    const int died = p.Find("Player died: Got Hit by a Meteorite!");
    // Stops here if the line is missing, since -1 is no index to ask a time for.
    ASSERT_GE(died, 0);
    // 22.5 is 3 x 7.5, the third landing; those at 7.5 and 15 s must not kill.
    EXPECT_NEAR(p.Time(died), 22.5, 0.05);
    EXPECT_EQ(p.Count("Player died"), 1);
}

// The counterpart of the death test: the shell is taken first, and the player then waits in the
// field until the headset comes off.
TEST_F(MeteoriteAreaWalkthroughTest, WithTheShellThePlayerStandsInTheShowerUnharmed) {
    const Played p = PlayTolvanir("tolvanir-meteor-shell.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    test::ExpectInOrder(p, {
        "Bag: TolviteShell +1 (now 1)",
        "Glide arrived at WaypointMeteorEdge",
        "Glide arrived at WaypointMeteorField",
        "Headset off",
    });
    const int arrived = p.Find("Glide arrived at WaypointMeteorField");
    const int off = p.Find("Headset off");
    ASSERT_GE(off, 0);
    // With 7.5 s between landings, a stay longer than 15 s takes in two of them wherever in the
    // cycle it begins; a shorter one could pass without proving the shell's protection.
    EXPECT_GT(p.Time(off) - p.Time(arrived), 15.0);  // two landings at least
    test::ExpectNone(p, {"Player died"});
    // The one load is that of the start; a second would mean the level had begun again, as it does
    // after a death.
    EXPECT_EQ(p.Count("Scene 'Tolvanir' loaded"), 1);
}

TEST_F(MeteoriteAreaWalkthroughTest, TheCannonIsRepairedEnteredFiredAndLeft) {
    const Played p = PlayTolvanir("tolvanir-cannon.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    // The ring is spent on the repair, going from 1 to 0 in the bag, before the cannon can be
    // entered. The heap left by the electromagnetic meteor is counted as 1 when it falls and as 0
    // once its shard is in the bag.
    test::ExpectInOrder(p, {
        "Glide arrived at WaypointMeteorEdge",
        "Message \"The Cannon doesn\u2019t\\nwork! Maybe\\nmissing a part!\"",
        "Trigger BrokenCannonClicked",
        "Bag: WiredRing +1 (now 1)",
        "Hand: WiredRing",
        "Bag: WiredRing -1 (now 0)",
        "Trigger CannonFixed",
        "Cannon 'Cannon' repaired",
        "Fade out 1s",
        "Seated in the cannon 'Cannon'",
        "Fade in 1s",
        "Fade in done",
        "> aim remote MeteoriteField/Holder/Meteor",
        "Cannon 'FiringRig' fired, ready again at 25.8 s",
        "Meteor shot down",
        "> aim remote ElectromagneticMeteor",
        "Shard heaps on the ground: 1",
        "Electromagnetic meteor shot down",
        "> click trigger",
        "Fade out 1s",
        "Fade in 1s",
        "Out of the cannon 'Cannon'",
        "Bag: ElectromagneticShards +1 (now 1)",
        "Shard heaps on the ground: 0",
        "Saved Tolvanir.txt",
    });
    // Seated from the first frame of the way in, and until the view is back.
    EXPECT_EQ(p.Time(p.Find("Seated in the cannon 'Cannon'")), p.Time(p.Find("Fade out 1s")));
    EXPECT_EQ(p.Count("Player died"), 0);

    // Back in the level the cannon is still repaired: the first click seats the player.
    const std::filesystem::path again = Script("again.txt",
                                               "wait 3\n"
                                               "aim head MeteoriteArea/WaypointMeteorEdge\n"
                                               "click one\n"
                                               "wait 11\n"
                                               "aim head MeteoriteCannon/Cannon\n"
                                               "click one\n"
                                               "wait 3\n");
    // Runs on the save left by the play above, where the cannon was repaired and one shard
    // collected.
    const Played q = Play({"--scene", "Tolvanir", "--script", again.string()});
    ASSERT_EQ(q.exit, 0) << q.err;
    test::ExpectInOrder(q, {"Bag holds: ElectromagneticShards 1", "Glide arrived at WaypointMeteorEdge",
                            "Seated in the cannon 'Cannon'"});
    // A cannon restored from the save must not report a repair again, nor take the first click as
    // one on a broken cannon.
    EXPECT_EQ(q.Find("Cannon 'Cannon' repaired"), -1) << q.out;
    test::ExpectNone(q, {"Trigger BrokenCannonClicked"});
}

}  // namespace
}  // namespace keld
