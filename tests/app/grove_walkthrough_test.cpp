// The fast-travel walls of Quarnel and the grove east of its start (story
// props, snails, the watcher and the creature event), played end to end
// through `keld play` along the bundled walkthroughs, then visited again
// with the same data folder.
#include <string>

#include "app/played_transcript.h"

namespace keld {
namespace {

// Plays a bundled walkthrough in Quarnel and checks its transcript, then plays a short script on
// the data that game left and checks what was remembered. Each test makes the two plays in that
// order, because the second's expectations come from the first: walls already open, props already
// moved, a creature already gone. Ordered lists show that events happen and in what sequence;
// counts and ExpectNone show that something happened once or no longer happens.
class GroveWalkthroughTest : public test::WalkthroughTest {
protected:
    Played PlayQuarnel(const std::string& walkthrough) { return PlayBundled("Quarnel", walkthrough); }
    // Takes the script itself, one command to a line, not the name of a bundled walkthrough. Call
    // it after PlayQuarnel in the same test, or there is no earlier game for the checks to rest
    // on.
    Played PlayAgain(const std::string& text) { return PlayText("Quarnel", text); }
};

// The wait of 20 lets the glide to the grove end before the next aim. The closing newline lets
// callers append commands; they wrap this in std::string first, since + can't join two character
// pointers.
const char* const kToGrove =
    "wait 3\naim head Grove/GroveWaypoints/WaypointGrove\nclick one\nwait 20\n";

TEST_F(GroveWalkthroughTest, WallsTouchedFromCloseByOfferJumpsToEachOther) {
    const Played p = PlayQuarnel("quarnel-fast-travel.txt");
    ExpectClean(p);
    // A panel offers the walls touched so far except its own. The names keep a fixed order, not
    // the order of touching: the Dark wall is touched before the Fountain wall, yet the Hot wall's
    // panel lists Fountain first.
    test::ExpectInOrder(p, {
        "Wall 'DarkWall' touched",
        "Wall 'DarkWall' panel offers: nothing",
        "Glide arrived at WaypointFountain",
        "Wall 'FountainWall' touched",
        "Wall 'FountainWall' panel offers: Dark Area",
        "Jump started",
        "Jump arrived at WaypointStart",
        "Wall 'HotWall' touched",
        "Wall 'HotWall' panel offers: Fountain, Dark Area",
        "Jump arrived at WaypointFountain",
        "Wall 'HostageWall' touched",
        "Wall 'HostageWall' panel offers: Hot Stones, Fountain, Dark Area",
        "Jump arrived at WaypointStart",
    });
    // The list above holds three jump arrivals; a jump carried out as a glide would raise this
    // count past 4.
    EXPECT_EQ(p.Count("Glide started"), 4) << "every jump is a jump, though the player glides";
    EXPECT_EQ(PrefString("teleport"), "false") << "the glide mode is left on";
    for (const char* key : {"HotTeleportWall", "DirazedTeleportWall", "FountainTeleportWall", "DarkTeleportWall"})
        EXPECT_EQ(PrefString(key), "touched") << key;

    // A later game: the walls are open from the start and offer every other wall.
    const Played q = PlayAgain("wait 3\naim head FastTravel/DarkWall\nclick one\nwait 2\n");
    ExpectClean(q);
    test::ExpectNone(q, {"Wall 'DarkWall' touched"});
    EXPECT_GE(q.Find("Wall 'DarkWall' panel offers: Hot Stones, Hostage, Fountain"), 0) << q.out;
}

TEST_F(GroveWalkthroughTest, StoryPropsTellTheirStoryOnceAndStayAsTheyWereLeft) {
    const Played p = PlayQuarnel("quarnel-story-props.txt");
    ExpectClean(p);
    test::ExpectInOrder(p, {
        "Glide arrived at WaypointTombs",
        "Message \"and it caused magma shell to happen.\\neveryone cheered the progress and there\\ncame hope. "
        "Who thought magma could be a\\nprotector from meteors?\"",
        "Message \"After lots of disappointing tests,\\na brave soul brought Lavasaurus Droppings\\nand Droppered "
        "Shell came to life.\\nDroppings to the rescue.\"",
        "Message \"Said use meteors against meteors!\\nThen we collected the Electromagnetic Shards\\nand made the "
        "Magno Shell!\\nIs it gonna save us?\"",
        "Sequence 'Tombstones' plays from 0s",
        "Message \"Push?\"",
        "Prompt: \"Push?\"",
        "Prompt answered: no",
        "Prompt: \"Push?\"",
        "Prompt answered: yes",
        "Sequence 'PushRock' plays from 0s",
        "Rock 'PushRock' pushed over",
        "Skull 'FlameSkull' bursts",
        "Bag: TornPaper +1 (now 1)",
        "Blue stone 'BlueStoneA' breaks",
        "Blue stone 'BlueStoneB' breaks",
        "Trigger ScrollFound",
        "Chest of the past 'ChestOfPast' opens",
        "Chest of the past 'ChestOfPast': its scroll lifted up to read",
        "Chest of the past 'ChestOfPast': its scroll put back",
    });
    EXPECT_EQ(p.Count("Message \"and it caused"), 1) << "a tombstone read twice tells its story once";
    // The rock is asked about twice, and an ordered list would pass over an extra play after the
    // no, so the count has to rule it out.
    EXPECT_EQ(p.Count("Sequence 'PushRock'"), 1) << "the no moved nothing";
    // The reveal follows the third reading by 4 s.
    const int third = p.Find(
        "Message \"Said use meteors against meteors!\\nThen we collected the Electromagnetic Shards\\nand made the "
        "Magno Shell!\\nIs it gonna save us?\"");
    const int reveal = p.Find("Sequence 'Tombstones' plays from 0s");
    // A missing line gives -1, which is no index for Time, so the test stops here instead of going
    // on.
    ASSERT_GE(third, 0);
    ASSERT_GE(reveal, 0);
    EXPECT_NEAR(p.Time(reveal) - p.Time(third), 4.0, 0.03);

    // Back again: every prop as it was left; only the chest's scroll still moves.
    const Played q = PlayAgain(std::string(kToGrove) +
                               "aim head Grove/GroveWaypoints/WaypointTombs\nclick one\nwait 14\n"
                               "aim head Grove/StoryProps/TombstoneMedium\nclick one\nwait 1\n"
                               "aim head Grove/StoryProps/PushRock\nclick one\nwait 1\n"
                               "aim head Grove/StoryProps/BlueStoneB\nclick one\nwait 2\n"
                               "aim head Grove/StoryProps/ChestOfPast\nclick one\nwait 2\n");
    ExpectClean(q);
    // The sequences start at 5 s and 3 s instead of 0 s, which sets the props as they were left
    // without playing the whole motion again, and this happens before the player reaches the
    // tombs.
    test::ExpectInOrder(q, {"Bag holds: Coins 5, TornPaper 1", "Sequence 'Tombstones' plays from 5s",
                            "Sequence 'PushRock' plays from 3s", "Glide arrived at WaypointTombs",
                            "Chest of the past 'ChestOfPast': its scroll lifted up to read"});
    // The script clicks a tombstone and the rock again, so silence means they are spent. The
    // chest's line is given up to its last word because the scroll line expected above starts the
    // same way.
    test::ExpectNone(q, {"Message", "Prompt", "Trigger", "Skull", "Chest of the past 'ChestOfPast' opens"});
}

TEST_F(GroveWalkthroughTest, SnailsWatchThePlayerAndTheCreatureRunsOutOnlyOnce) {
    const Played p = PlayQuarnel("quarnel-watchers.txt");
    ExpectClean(p);
    test::ExpectInOrder(p, {
        "Snail 'SittingSnail' withdraws",
        "Snail 'SittingSnail' comes out",
        "Snail 'MovingSnail' comes out",
        "Message \"Cute but suspicious.\\n Spy or not, that is the question.\"",
        "Glide arrived at WaypointSnails",
        "Message \"Watching the area, eh? Spy or not, that is the question\"",
        "Snail 'MovingSnail' hides",
        "Creature 'Octopus' runs out",
        "Glide arrived at WaypointCreek",
        "Message \"What in the world was that ? \\nIt doesn't belong here!!!\"",
    });
    EXPECT_EQ(p.Count("Creature"), 1);

    const Played q = PlayAgain(std::string(kToGrove) +
                               "aim head Grove/GroveWaypoints/WaypointSnails\nclick one\nwait 18\n"
                               "aim head Grove/GroveWaypoints/WaypointCreek\nclick one\nwait 20\n");
    ExpectClean(q);
    // Without this arrival the missing creature would prove nothing, since the player might not
    // have come as far as the creek.
    EXPECT_GE(q.Find("Glide arrived at WaypointCreek"), 0) << q.out;
    test::ExpectNone(q, {"Creature", "Message"});
}

}  // namespace
}  // namespace keld
