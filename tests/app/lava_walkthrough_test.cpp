// The lava side of Tolvanir's fire area played end to end through `keld
// play` along its bundled walkthroughs: the lava minion and its fetch, the
// lamp, the pass and the gate, and the explosive bugs and the nest.
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

// Plays bundled walkthroughs through the lava area and reads from the transcript what happened,
// after checking that the run exited with 0 and logged no error. Ordered lists follow each chain
// of cause and effect, with bag counts showing what a step gave or took. The tests of what lasts
// play a second walkthrough on the data saved by the first, so their two plays can't be swapped;
// the death tests instead watch the scene load again within one run.
class LavaWalkthroughTest : public test::WalkthroughTest {
protected:
    // The checks are EXPECT because ASSERT macros work only in functions returning void. A failed
    // run is therefore still returned, and the caller's own checks report on it too.
    Played PlayTolvanir(const std::string& walkthrough) const {
        Played p = PlayBundled("Tolvanir", walkthrough);
        EXPECT_EQ(p.exit, 0) << p.err;
        EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
        return p;
    }
};

TEST_F(LavaWalkthroughTest, TheMinionIsBefriendedByNodsFetchesTheShellThenABoneAndStaysAFriend) {
    const Played p = PlayTolvanir("tolvanir-lava-minion.txt");
    // The third nod is logged as the friendship itself, not as 3 of 3. The two bones are then
    // spent one by one, 2 to 1 to 0: the first throw brings out the magma shell, and the second
    // makes the minion drop it and take a bone.
    test::ExpectInOrder(p, {
        "Glide arrived at WaypointLava",
        "Hint \"Lava Minion\": \"An unknown lava creature!\\nIt seems hostile.\"",
        "Lava minion watches for nods",
        "> nod",
        "Lava minion answered a nod (1 of 3)",
        "Hint \"Lava Minion\": \"Communicated back\\nand seems to enjoy playing.\"",
        "Lava minion answered a nod (2 of 3)",
        "Hint \"Lava Minion\": \"Seems to be\\nstarting to like you.\"",
        "Lava minion is a friend",
        "Hint \"Lava Minion\": \"Now seems very friendly.\"",
        "Bag: LavaBone +1 (now 1)",
        "Bag: LavaBone +1 (now 2)",
        "Message \"Throw?\"",
        "Prompt answered: yes",
        "Bag: LavaBone -1 (now 1)",
        "Lava minion holds the magma shell",
        "Message \"Throw?\"",
        "Bag: LavaBone -1 (now 0)",
        "Magma shell lies at the drop point",
        "Lava minion holds a lava bone",
        "Lava bone fetched",
        "Lava bone gone",  // the first, never fetched, sank 30 s after its throw
        "Bag: MagmaShell +1 (now 1)",
        "Saved Tolvanir.txt",
    });
    // Two bones are thrown but one is fetched, because the minion answers the first throw with the
    // shell.
    EXPECT_EQ(p.Count("Lava bone fetched"), 1);

    // Reloaded: still a friend, greeted as a stranger first, no hints in between.
    const Played q = PlayTolvanir("tolvanir-lava-minion-again.txt");
    // The friend line is listed twice on purpose: the first comes from the saved game, before any
    // nod, and the second must follow the nods of this run.
    test::ExpectInOrder(q, {
        "Bag holds: MagmaShell 1",
        "Lava minion is a friend",
        "Hint \"Lava Minion\": \"An unknown lava creature!\\nIt seems hostile.\"",
        "Lava minion watches for nods",
        "Lava minion answered a nod (1 of 3)",
        "Lava minion answered a nod (2 of 3)",
        "Lava minion is a friend",
        "Hint \"Lava Minion\": \"Now seems very friendly.\"",
    });
    EXPECT_EQ(q.Find("Magma shell lies at the drop point"), -1) << "the shell is in the bag";
}

TEST_F(LavaWalkthroughTest, TheLitPassCarriesThePlayerThroughTheGateToTheLavasaurusDroppings) {
    const Played p = PlayTolvanir("tolvanir-lava-gate.txt");
    // The inactive pass reaches 1 twice, so it must have left the bag in between, when the active
    // one took its place. The countdown from 60 has to cover the whole trip: the crossing back
    // comes before the pass shows 1, and the dropping is picked up only after it has cooled.
    test::ExpectInOrder(p, {
        "Glide arrived at WaypointLavaGate",
        "Bag: MagicLamp +1 (now 1)",
        "Bag: LavaPassInactive +1 (now 1)",
        "Hint \"Magma Route\": \"A route formed from \\n extremely hot magma\"",
        "Hint \"Lava\": \"It's hot.\"",
        "Hand: MagicLamp",
        "Bag: MagicLamp -1 (now 0)",
        "Bag: LavaLamp +1 (now 1)",
        "Hint \"Lamp Filled\": \"Magic Lamp\\nfilled with lava.\"",
        "Bag: LavaPassActive +1 (now 1)",
        "Trigger LavapassUsed",
        "Lava pass shows 60",
        "Lava gate crossed: beyond it",
        "Lavasaurus stops to drop",
        "Lavasaurus dropping, hot",
        "Lavasaurus dropping cooled",
        "Bag: LavasaurusDroppings +1 (now 1)",
        "Lava gate crossed: back",
        "Lava pass shows 1",
        "Message \"LavaPass deactivated.\"",
        "Bag: LavaPassInactive +1 (now 1)",
        "Bag: LavaPassActive -1 (now 0)",
    });
    EXPECT_NE(p.Find("Glide arrived at WaypointBeyondGate"), -1) << p.out;
    EXPECT_NE(p.Find("Lava pass shows 50"), -1) << p.out;
    EXPECT_EQ(p.Find("Player died: It was too hot."), -1) << p.out;
    // One lighting of the pass serves for both crossings.
    EXPECT_EQ(p.Count("Trigger LavapassUsed"), 1);
}

TEST_F(LavaWalkthroughTest, TheGateBurnsAPlayerWithoutAPass) {
    const Played p = PlayTolvanir("tolvanir-lava-gate-death.txt");
    // The scene line stands after the death and the save, so the load at the start of the run
    // can't satisfy it; the level has to load a second time.
    test::ExpectInOrder(p, {
        "Glide arrived at WaypointLavaGate",
        "Message \"You Died!\\nIt was too hot.\"",
        "Player died: It was too hot.",
        "Saved Tolvanir.txt",
        "Scene 'Tolvanir' loaded",
    });
    EXPECT_EQ(p.Find("Lava gate crossed: beyond it"), -1) << p.out;
}

TEST_F(LavaWalkthroughTest, TheFilledShellLuresTheBugsAndTheDynamiteOpensTheRoadForGood) {
    const Played p = PlayTolvanir("tolvanir-bugs.txt");
    test::ExpectInOrder(p, {
        "Bag: LavaLamp +1 (now 1)",
        "Glide arrived at WaypointLava",
        "Hint \"Empty Shell\": \"Looks like\\nit could\\nhold something.\"",
        "Hand: LavaLamp",
        "Hint \"Shell Filled\": \"Shell filled\\nwith lava.\\nWhy?\"",
        "Shell 'Shell' filled with lava",
        "Bug 'ExplosiveBug0' goes to the shell",
        "Bug 'ExplosiveBug1' goes to the shell",
        "Glide arrived at WaypointBugs",
        "Hint \"Explosives\": \"Looks like\\nExplosive Bugs' nest\"",
        "Bag: Dynamite +1 (now 1)",
        "Message \"Dynamite Planted\"",
        "Bag: Dynamite -1 (now 0)",
        "Dynamite planted in 'Nest'",
        "Nest blown open: the road is clear",
        "Glide arrived at WaypointRoad",
    });
    EXPECT_EQ(p.Count("Bag: LavaLamp -1"), 0) << "the lamp stays in the bag";
    EXPECT_EQ(p.Find("Player died: Watch out For Explosive Bugs!"), -1) << p.out;
    EXPECT_EQ(p.Find("Player died: Too Close To Explosion!"), -1) << p.out;
    // That the road stays open is shown by the reloaded game below, not by this check.
    EXPECT_EQ(PrefString("isRoadBlockRemove"), "") << "an int, not a string";

    // Reloaded: the shell is full, the bugs wait at it, the road is open.
    const Played q = PlayTolvanir("tolvanir-bugs-again.txt");
    // The nest line now comes before the bugs set off, the reverse of the first game: the road is
    // restored from the save, not blown open again.
    test::ExpectInOrder(q, {
        "Shell 'Shell' filled with lava",
        "Nest blown open: the road is clear",
        "Bug 'ExplosiveBug0' goes to the shell",
        "Glide arrived at WaypointBugs",
        "Glide arrived at WaypointRoad",
    });
    EXPECT_EQ(q.Find("Player died: Watch out For Explosive Bugs!"), -1) << q.out;
}

TEST_F(LavaWalkthroughTest, BugsChaseAndExplodeBeforeTheLureAndTheDynamiteGoesBack) {
    const Played p = PlayTolvanir("tolvanir-bugs-death.txt");
    // The dynamite is taken back, 1 to 0, before the save is written. In the other order the saved
    // bag would still hold it when the level loads again, which the last check of this test rules
    // out.
    test::ExpectInOrder(p, {
        "Bug 'ExplosiveBug0' follows the player",
        "Bag: Dynamite +1 (now 1)",
        "Bug 'ExplosiveBug1' explodes",
        "Player died: Watch out For Explosive Bugs!",
        "Bag: Dynamite -1 (now 0)",
        "Saved Tolvanir.txt",
        "Scene 'Tolvanir' loaded",
        "> aim head BugNestArea/DynamiteSpot/Dynamite",
    });
    EXPECT_EQ(p.Find("Bag holds: Dynamite 1"), -1) << p.out;
}

}  // namespace
}  // namespace keld
