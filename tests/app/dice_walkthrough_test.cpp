// The dice board in Tolvanir played end to end through `keld play` along its
// bundled walkthroughs: a game won over the exit, which a later start of the
// level shows as won from the save file, and a game lost in the lava, after
// which the level starts over with the board unchallenged.
#include <filesystem>
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

namespace fs = std::filesystem;

class DiceWalkthroughTest : public test::WalkthroughTest {
protected:
    Played PlayDice(const std::string& walkthrough) { return PlayBundled("Tolvanir", walkthrough); }
};

TEST_F(DiceWalkthroughTest, TheBoardIsWonOverTheExitAndALaterStartShowsItWon) {
    const Played p = PlayDice("tolvanir-dice-win.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    test::ExpectInOrder(p, {
        "Sign 'Sign' reads \"Path of No Return\"",
        // No to the challenge changes nothing; asked again, Yes starts one game.
        "Prompt answered: no",
        "Prompt: \"Yes or no?\"",
        "Hint \"Die of Glory or Death.\\nAre you brave enough\\nto roll the die?\"",
        "Prompt answered: yes",
        "Trigger GameStarted",
        // The entry roll offers one tile of column 2; lava closes column 3 behind it.
        "Message \"You rolled number 2\"",
        "Dice board offers 2,1",
        "Dice board: throw a wall die",
        "Lava on tile 3,1",
        "Lava on tile 3,4",
        // An impossible roll spreads lava; then jumps at roll distance.
        "Message \"You rolled number 5\"",
        "Message \"Impossible roll, one step closer to death\"",
        "Lava on tile 0,2",
        "Message \"You rolled number 3\"",
        "Dice board offers 2,4; 5,1",
        // The power tile, and the power question a later 0 asks.
        "Dice board offers 1,4; 2,3; 2,5; 3,4 (lava)",
        "Message \"<color=orange>Now you can convert a 0 to a 1</color>\"",
        "Message \"Do you want to convert your 0 roll to a 1?\"",
        "Message \"You rolled number 1\"",
        "Dice board offers 0,2 (lava); 0,4; 1,3",
        // From 3,3 a 3 reaches the exit beside two tiles.
        "Message \"You rolled number 3\"",
        "Dice board offers 0,3; 3,0; the exit",
        "Fade out 0.5s",
        "Trigger GameComplete",
        "Sign 'Sign' reads \"Success\"",
        "Glide arrived at WaypointBeyondDice",
        "Saved Tolvanir.txt",
    });
    EXPECT_EQ(p.Count("Message \"Impossible roll"), p.Count("Lava on tile") - 2);
    EXPECT_EQ(p.Count("Player died"), 0);
    // The exit jump took back the tiles offered beside the exit: nothing is
    // offered after it.
    const int exit = p.Find("Dice board offers 0,3; 3,0; the exit");
    ASSERT_GE(exit, 0);
    for (std::size_t i = static_cast<std::size_t>(exit) + 1; i < p.lines.size(); ++i)
        EXPECT_NE(p.Text(i).rfind("Dice board offers", 0), 0u) << p.lines[i];
    ASSERT_TRUE(fs::exists(data() / "Tolvanir.txt"));

    // The level started again from its save: the sign reads the win, the
    // board with the Die of Glory is gone, and the sign tells the story.
    const Played again = Play({"--scene", "Tolvanir", "--script",
                               Script("after.txt",
                                      "wait 3\naim head DiceArea/Sign\nclick one\nwait 2\n"
                                      "aim head DiceBoard/DieOfGlory\n")
                                   .string()});
    test::ExpectInOrder(again, {
        "Scene 'Tolvanir' loaded",
        "Sign 'Sign' reads \"Success\"",
        "Message \"Someone has returned alive from the Path of No Return. The dice magic is no more.\"",
        "Saved Tolvanir.txt",
    });
    EXPECT_NE(again.err.find("there is no active object 'DiceBoard/DieOfGlory'"), std::string::npos) << again.err;
    EXPECT_EQ(again.Find("Trigger GameStarted"), -1);
}

TEST_F(DiceWalkthroughTest, AJumpIntoTheLavaKillsAndTheLevelStartsOverUnchallenged) {
    const Played p = PlayDice("tolvanir-dice-lava.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    test::ExpectInOrder(p, {
        "Trigger GameStarted",
        "Dice board offers 2,1",
        "Dice board: throw a wall die",
        "Message \"You rolled number 1\"",
        "Dice board offers 1,4; 2,3; 2,5; 3,4 (lava)",
        "Message \"Do you want to move there?\"",
        "Prompt answered: yes",
        "Player died: You Stepped in Lava!",
        "Saved Tolvanir.txt",
        "Scene 'Tolvanir' loaded",
        "Sign 'Sign' reads \"Path of No Return\"",
    });
    // The lava question withdrew every offer, and nothing was offered or
    // rolled after the death.
    const int died = p.Find("Player died: You Stepped in Lava!");
    ASSERT_GE(died, 0);
    for (std::size_t i = static_cast<std::size_t>(died); i < p.lines.size(); ++i) {
        EXPECT_NE(p.Text(i).rfind("Dice board", 0), 0u) << p.lines[i];
        EXPECT_NE(p.Text(i).rfind("Message \"You rolled", 0), 0u) << p.lines[i];
    }
    EXPECT_EQ(p.Count("Trigger GameComplete"), 0);
}

}  // namespace
}  // namespace keld
