// The rune door, the orb statue, the dark area and a vision trip in Quarnel,
// played end to end through `keld play` along their bundled walkthroughs,
// and the level played again from the saves they leave.
#include <filesystem>
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

// Plays the level Quarnel in this process and judges it by the printed transcript. The plays of
// one test share its data folder, so a second play starts from the saves of the first; that is how
// each lasting change is checked, and why the order of plays within a test matters. Between tests
// the folder is emptied, so no test depends on another.
class TreasureWalkthroughTest : public test::WalkthroughTest {
protected:
    Played PlayQuarnel(const std::string& walkthrough) { return PlayBundled("Quarnel", walkthrough); }
    // Each call overwrites the same script file in the scratch folder but leaves the data folder
    // alone, so saves carry over to the next call.
    Played PlayScript(const std::string& text) { return PlayText("Quarnel", text); }
};

TEST_F(TreasureWalkthroughTest, TheRuneDoorOpensToItsLayoutAndStaysOpen) {
    const Played p = PlayQuarnel("quarnel-rune-door.txt");
    ExpectClean(p);
    // Other lines may come between these. The search goes on after each match, so the second "Fade
    // out 1s" has to be a new fade, later than the fade in.
    test::ExpectInOrder(p, {"Glide arrived at WaypointRuneDoor", "Trigger StoneClick", "Fade out 1s", "Fade in 1s",
                            "Fade out 1s", "Trigger StoneDoorComplete", "Saved Quarnel.txt"});
    // The wrong layout came first: the door opened only after the right one.
    const int opened = p.Find("Trigger StoneDoorComplete");
    // Time() indexes the lines directly, so a -1 from Find must be stopped before it gets there.
    ASSERT_GE(opened, 0);
    // Find gives the first click on the stones, so the span covers the wrong layout as well as the
    // right one.
    EXPECT_GT(p.Time(opened) - p.Time(p.Find("Trigger StoneClick")), 12.0);

    // Loaded open: the face takes no more clicks.
    const Played q = PlayScript("wait 3\n"
                                "aim head RuneDoorArea/WaypointRuneDoor\n"
                                "click one\n"
                                "wait 24\n"
                                "aim head RuneDoorArea/RuneDoor/Face\n"
                                "click one\n"
                                "wait 3\n");
    ExpectClean(q);
    // Shows that the player did reach the door; without it, the absence of clicks and fades below
    // would prove nothing.
    EXPECT_GE(q.Find("Glide arrived at WaypointRuneDoor"), 0) << q.out;
    test::ExpectNone(q, {"Trigger StoneClick", "Fade out"});
}

TEST_F(TreasureWalkthroughTest, TheOrbStatueBreaksWithTheMagnetInHandAndGivesItBack) {
    const Played p = PlayQuarnel("quarnel-orb-statue.txt");
    ExpectClean(p);
    // The magnet is gained twice: once when picked up, and again after its use took it out of the
    // bag. The second gain must come before the trigger.
    test::ExpectInOrder(p, {
        "Glide arrived at WaypointStatue",
        "Message \"Who in their right mind \\nputs a statue in the middle of a pathway?!\"",
        "Trigger BlockStatueClick",
        "Bag: OrbMagnet +1 (now 1)",
        "Hand: OrbMagnet",
        "Bag: OrbMagnet -1 (now 0)",
        "Bag: OrbMagnet +1 (now 1)",
        "Trigger BlockStatueBreak",
    });
    const int used = p.Find("Bag: OrbMagnet -1 (now 0)");
    const int back = p.Find("Trigger BlockStatueBreak");
    ASSERT_GE(used, 0);
    ASSERT_GE(back, 0);
    // The time runs from the magnet leaving the bag to the trigger, not to its return. The next
    // test relies on this length: its 3 s wait ends well inside the 5.8 s.
    EXPECT_NEAR(p.Time(back) - p.Time(used), 5.8, 0.02);
}

// The headset comes off three seconds into the breaking: the save holds the
// broken statue while the magnet is out of the bag. The next load gives the
// magnet back and records the trigger, so the fragments can still be found.
TEST_F(TreasureWalkthroughTest, ASaveInsideTheBreakingLosesNeitherTheMagnetNorTheTrigger) {
    const Played p = PlayScript("wait 3\n"
                                "aim head OrbStatueArea/WaypointStatue\n"
                                "click one\n"
                                "wait 32\n"
                                "aim head OrbStatueArea/MagnetSpot/OrbMagnet\n"
                                "click one\n"
                                "wait 6\n"
                                "aim head VRMain/CarriedBag\n"
                                "click one\n"
                                "aim head VRMain/Inventory/Bag/InventoryLayout/OrbMagnet\n"
                                "click one\n"
                                "aim head VRMain/Inventory/Bag/Close\n"
                                "click one\n"
                                "aim head OrbStatueArea/OrbStatue/Statue\n"
                                "click one\n"
                                "wait 3\n"
                                "headset off\n");
    ExpectClean(p);
    test::ExpectInOrder(p, {"Bag: OrbMagnet -1 (now 0)", "Headset off", "Saved Quarnel.txt"});
    // The trigger must not have come yet, or its appearance in the second play would not show that
    // loading recorded it.
    test::ExpectNone(p, {"Trigger BlockStatueBreak"});

    // This play only waits, so the magnet and the trigger can come from nothing but the load.
    const Played q = PlayScript("wait 3\n");
    ExpectClean(q);
    test::ExpectInOrder(q, {"Scene 'Quarnel' loaded", "Bag: OrbMagnet +1 (now 1)", "Trigger BlockStatueBreak"});
    // The ordered check would also pass with a repeated trigger; the count rules that out.
    EXPECT_EQ(q.Count("Trigger BlockStatueBreak"), 1) << q.out;
}

TEST_F(TreasureWalkthroughTest, TheTorchClearsTheDarkAreaForGood) {
    const Played p = PlayQuarnel("quarnel-dark.txt");
    ExpectClean(p);
    // ExpectClean looks for error lines only, so warnings are checked separately here.
    EXPECT_EQ(p.out.find("warning: "), std::string::npos) << p.out;
    // The inner waypoint is listed twice: the first visit is followed by an arrival back at the
    // edge, and the heart is reached only after the torch has been used up and the dark area is
    // gone.
    test::ExpectInOrder(p, {
        "Glide arrived at WaypointDarkEdge",
        "Trigger DarkAreaEntered",
        "Glide arrived at WaypointDarkInner",
        "Glide arrived at WaypointDarkEdge",
        "Bag: MagicalTorch +1 (now 1)",
        "Bag: MagicalTorch -1 (now 0)",
        "Trigger DarkAreaGone",
        "Glide arrived at WaypointDarkInner",
        "Glide arrived at WaypointDarkHeart",
        "Saved Quarnel.txt",
    });

    // Loaded cleared: no torch needed, nothing dark happens again.
    const Played q = PlayQuarnel("quarnel-dark-continue.txt");
    ExpectClean(q);
    test::ExpectInOrder(q, {"Glide arrived at WaypointDarkInner", "Glide arrived at WaypointDarkHeart"});
    // The bare prefix matches any trigger line, so this play must record none at all, not just
    // none of the dark area's.
    test::ExpectNone(q, {"Trigger"});
}

TEST_F(TreasureWalkthroughTest, AVisionTripGoesToTheSunAndBackToTheGatesWaypoint) {
    const Played p = PlayQuarnel("quarnel-vision.txt");
    ExpectClean(p);
    test::ExpectInOrder(p, {
        "Glide arrived at WaypointVision",
        "Fade out 0.2s",
        "Saved Quarnel.txt",
        "Scene 'visionMessage' loaded",
        "Fade in 0.5s",
        "Scene 'Sun' loaded",
        "Fade in 1s",
        "Scene 'visionMessage' loaded",
        "Scene 'Quarnel' loaded",
        "Glide arrived at WaypointVision",
    });
    const int message = p.Find("Scene 'visionMessage' loaded");
    const int sun = p.Find("Scene 'Sun' loaded");
    // The message scene loads both on the way out and on the way back, so the search starts at the
    // sun to find the second load. The level's return is likewise searched for from there, past
    // its load at the start of the play.
    const int back = p.Find("Scene 'visionMessage' loaded", sun);
    const int level = p.Find("Scene 'Quarnel' loaded", back);
    // One check covers the chain: a -1 passed on as a starting point becomes a huge index, so the
    // look-ups after a miss also give -1.
    ASSERT_TRUE(message >= 0 && sun >= 0 && back >= 0 && level >= 0) << p.out;
    EXPECT_NEAR(p.Time(sun) - p.Time(message), 7.2, 0.1);
    EXPECT_NEAR(p.Time(back) - p.Time(sun), 49.2, 0.1);
    EXPECT_NEAR(p.Time(level) - p.Time(back), 2.7, 0.1);
    // The helpers reload the preferences from the play's data folder, so these two checks see what
    // was saved to disk, not values still in memory.
    EXPECT_EQ(PrefString("waypointname"), "WaypointSunGate");
    EXPECT_FALSE(HasKey("backvision"));
}

}  // namespace
}  // namespace keld
