// The named characters of Tolvanir played as a player plays them, each
// followed by a second visit from the same data folder that shows what the
// first one left behind.
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

// Each test plays one bundled walkthrough, requires a zero exit and no error lines, and matches
// the expected transcript lines in order. Finer checks then use the line indexes from Find to
// compare positions, texts and times. The Dirazed and ghost tests go on to a second play with a
// short script of their own, which relies on the save the first play left in the same data folder,
// so the two plays can't be swapped.
class TolvanirCharactersTest : public test::WalkthroughTest {};

TEST_F(TolvanirCharactersTest, DirazedReadsTheScrollCastsHisSpellAndTeleportsAwayForGood) {
    const Played p = PlayBundled("Tolvanir", "tolvanir-dirazed.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    // The closing bracket ties the match to the end of the time stamp, so the word error inside a
    // spoken line doesn't count.
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    // Other lines may stand between the listed ones: the spell and the farewell are neighbours
    // here, yet two clicks are expected between them below. What must not happen in between needs
    // a check of its own.
    test::ExpectInOrder(p, {
                               "Dirazed says \"You again, traveller! Tolvanir burns, and my spells are weak here.\"",
                               "Dirazed says \"A scroll lies somewhere near. Bring it to me.\"",
                               "Bag: TolviteScroll +1 (now 1)",
                               "Dirazed says \"The Tolvite scroll! Let me read it.\"",
                               "Bag: TolviteScroll -1 (now 0)",
                               "Dirazed says \"A relic, two shards, four droppings and a lava lamp. Bring them all.\"",
                               "Bag: LavasaurusDroppings +1 (now 4)",
                               "Dirazed says \"You have them all! Give them to me.\"",
                               "Bag: ElectromagneticShards -1 (now 0)",
                               "Bag: LavasaurusDroppings -1 (now 0)",
                               "Bag: LavaLamp -1 (now 0)",
                               "Dirazed says \"Stand back. The spell begins.\"",
                               "Dirazed says \"The spell holds. My work here is done.\"",
                               "Dirazed says \"Where I am needed. Farewell, traveller.\"",
                               "Saved Tolvanir.txt",  // the teleport
                               "Application quit",
                           });
    // The press during the spell found no collider: the farewell waited for the next one.
    const int spell = p.Find("Dirazed says \"Stand back. The spell begins.\"");
    const int farewell = p.Find("Dirazed says \"The spell holds. My work here is done.\"");
    // Find gives -1 for a line that is missing, which must not reach the loop bounds or Time
    // below.
    ASSERT_GE(spell, 0);
    ASSERT_GE(farewell, 0);
    int clicksBetween = 0;
    // Counts the echoed click commands strictly between the two lines: with the spell at index 40
    // and the farewell at 50, indexes 41 to 49 are looked at.
    for (int i = spell + 1; i < farewell; ++i) clicksBetween += p.Text(static_cast<std::size_t>(i)) == "> click one" ? 1 : 0;
    EXPECT_EQ(clicksBetween, 2) << "one click inside the 4 s spell, one after it";
    EXPECT_GT(p.Time(farewell) - p.Time(spell), 4.0);

    // The teleport saved; back in Tolvanir he is gone from the first frame.
    const Played again =
        Play({"--scene", "Tolvanir", "--script", Script("look.txt", "aim head DirazedCamp/Dirazed\n").string()});
    // This play is meant to fail: aiming at an object that isn't active ends the script with exit
    // code 2, and the error text names the object, so another failure can't pass for his absence.
    EXPECT_EQ(again.exit, 2);
    EXPECT_NE(again.err.find("there is no active object 'DirazedCamp/Dirazed'"), std::string::npos) << again.err;
}

TEST_F(TolvanirCharactersTest, TheGhostTakesOnlyTheRightNumberVanishesAndLetsTheChestOpen) {
    const Played p = PlayBundled("Tolvanir", "tolvanir-ghost.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    // The chest is aimed at early, while the ghost is still there, but its opening is listed last.
    // The order alone would also accept an additional opening before that, so the count after the
    // list rules it out.
    test::ExpectInOrder(p, {
                               "ghost_fbx says \"Who walks in my hollow? I hear no song.\"",
                               "ghost_fbx says \"Where is the shell that sings?\"",
                               "> aim head ChestOfPastSpot/ChestOfPast",
                               "Bag: SingingShell +1 (now 1)",
                               "Hand: SingingShell",
                               "ghost_fbx says \"The singing shell! So you may hear my riddle.\"",
                               "Trigger ShowedSingingShell",
                               "Pad open",
                               "Pad entered 12",
                               "Pad open",
                               "Pad entered 13",
                               "Saved Tolvanir.txt",  // the ghost's holder switched off
                               "Trigger GhostDisappeared",
                               "Chest of the past 'ChestOfPast' opens",
                           });
    // The chest stayed shut while the ghost was there; a press on the ghost
    // while its pad waited started nothing; the wrong number only asked again.
    EXPECT_EQ(p.Count("Chest of the past 'ChestOfPast' opens"), 1) << p.out;
    const int riddle = p.Find("Pad open");
    const int wrong = p.Find("Pad entered 12");
    ASSERT_GE(riddle, 0);
    ASSERT_GE(wrong, 0);
    for (int i = riddle + 1; i < wrong - 1; ++i)
        EXPECT_EQ(p.Text(static_cast<std::size_t>(i)).find("ghost_fbx says"), std::string::npos) << p.Text(static_cast<std::size_t>(i));
    EXPECT_EQ(p.Find("ghost_fbx says \"No. Count again, and type it on the pad.\""), wrong - 1) << p.out;
    // The search from the top and the one from the wrong number agree only if no earlier trigger
    // exists. Both would also agree on -1, which the comparison of gone with freed further down
    // excludes.
    EXPECT_EQ(p.Find("Trigger GhostDisappeared"), p.Find("Trigger GhostDisappeared", wrong)) << "the wrong number left the ghost";
    const int freed = p.Find("ghost_fbx says \"Thirteen! At last I may rest. The chest is yours.\"");
    const int gone = p.Find("Trigger GhostDisappeared");
    ASSERT_GE(freed, 0);
    ASSERT_GT(gone, freed);

    // A second visit: the ghost stays gone and the chest is open, so a press
    // lifts its scroll at once.
    const Played again = Play({"--scene", "Tolvanir", "--script",
                               Script("look.txt",
                                      "wait 1\naim head ChestOfPastSpot/ChestOfPast\nclick one\nwait 2\n"
                                      "aim head GhostHollow/ghost_fbx\n")
                                   .string()});
    // The exit code comes from the last aim, at the vanished ghost. The chest steps stand before
    // it in the script, so they have already run and left their lines in the transcript.
    EXPECT_EQ(again.exit, 2);
    // A chest restored as open must not announce its opening again.
    test::ExpectNone(again, {"Chest of the past 'ChestOfPast' opens"});
    EXPECT_GE(again.Find("Chest of the past 'ChestOfPast': its scroll lifted up to read"), 0) << again.out;
    EXPECT_NE(again.err.find("there is no active object 'GhostHollow/ghost_fbx'"), std::string::npos) << again.err;
}

TEST_F(TolvanirCharactersTest, EngilavaTeachesThePassAndTakesEachShellAsItIsOffered) {
    const Played p = PlayBundled("Tolvanir", "tolvanir-engilava.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    test::ExpectInOrder(p, {
                               "Bag: LavaPassInactive +1 (now 1)",
                               "Engilava says \"Careful, the ground is hot. I am Engilava.\"",
                               "Engilava says \"Show me a lava pass and I will teach you its use.\"",
                               "Hand: LavaPassInactive",
                               "Engilava says \"A lava pass! Listen well.\"",
                               "Engilava says \"Now go, and bring me shells.\"",
                               "Trigger LavapassLearned",
                               "Engilava says \"Bring me shells: magma, droppered and magno.\"",
                               "Hand: MagmaShell",
                               "Engilava says \"A magma shell, still warm. Thank you.\"",
                               "Hand: DropperedShell",
                               "Engilava says \"A droppered shell! How rare.\"",
                               "Hand: MagnoShell",
                               "Engilava says \"A magno shell. It points north.\"",
                               "Engilava says \"All three shells. My collection is whole.\"",
                               "Engilava says \"May the lava spare you.\"",
                           });
    // Each shell leaves the bag as its conversation starts, not when it ends.
    for (const char* shell : {"MagmaShell", "DropperedShell", "MagnoShell"}) {
        const int offered = p.Find(std::string("Hand: ") + shell);
        ASSERT_GE(offered, 0) << shell;
        // The search starts at the offer, so the removal found belongs to this shell being held
        // out.
        const int gone = p.Find(std::string("Bag: ") + shell + " -1 (now 0)", offered);
        ASSERT_GE(gone, 0) << shell;
        // Walks forward to her first line after the offer and gives up at the removal; reaching it
        // means that she had not spoken yet, which the assertion below reports.
        int says = offered + 1;
        while (says < gone && p.Text(static_cast<std::size_t>(says)).rfind("Engilava says", 0) != 0) ++says;
        ASSERT_LT(says, gone) << shell << ": no line of hers before the shell left";
        // The first ten characters are the time stamp, as in "[  0.000] ", so equal prefixes mean
        // that both lines were printed at the same time, to the millisecond.
        EXPECT_EQ(p.lines[static_cast<std::size_t>(gone)].substr(0, 10), p.lines[static_cast<std::size_t>(says)].substr(0, 10))
            << shell << " left the bag in the frame her line began";
    }
    // She is spoken to again for the shells, but the lesson must fire its trigger only once.
    EXPECT_EQ(p.Count("Trigger LavapassLearned"), 1);
}

TEST_F(TolvanirCharactersTest, TheRockWakesWhenThePlayerComesNearAndSleepsForGoodOnceGivenTheTorch) {
    const Played p = PlayBundled("Tolvanir", "tolvanir-rock.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    test::ExpectInOrder(p, {
                               "Glide arrived at WaypointMeteorEdge",
                               "Rock says \"Who wakes a rock from its sleep?\"",
                               "Rock says \"It is dark down here. So dark.\"",
                               "Rock says \"Bring me light, and I will sleep again.\"",
                               "Bag: Torch +1 (now 1)",
                               "Rock says \"A torch! That warms my stone.\"",
                               "Rock says \"Good night, traveller.\"",
                           });
    // Asleep again, the last press finds nothing to talk to.
    const int night = p.Find("Rock says \"Good night, traveller.\"");
    // Must come before the loop: a missing line gives -1, which becomes the largest std::size_t,
    // and adding 1 wraps it to 0. The loop would then scan the whole transcript and blame the
    // rock's earlier lines.
    ASSERT_GE(night, 0);
    for (std::size_t i = static_cast<std::size_t>(night) + 1; i < p.lines.size(); ++i)
        EXPECT_EQ(p.Text(i).find("Rock says"), std::string::npos) << p.Text(i);
}

}  // namespace
}  // namespace keld
