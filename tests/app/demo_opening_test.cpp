// The game as a player starts it: the opening scene, the tutorial in
// "Introduction" and a new game into Quarnel, then a second start with the
// same data folder that skips the video and the tutorial.
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

class OpeningDemoTest : public test::WalkthroughTest {
protected:
    Played Play(const std::string& walkthrough) { return PlayBundled("Opening", walkthrough); }
};

TEST_F(OpeningDemoTest, FirstStartPlaysTheVideoAndTheTutorialIntoTheFirstLevelAndALaterStartSkipsThem) {
    const Played first = Play("opening.txt");
    ASSERT_EQ(first.exit, 0) << first.err;
    EXPECT_EQ(first.out.find("] error: "), std::string::npos) << first.out;
    test::ExpectInOrder(first, {
                                   "Scene 'Opening' loaded",
                                   "Scene 'Introduction' loaded",
                                   "Bag: KeyBow +1 (now 1)",
                                   "Bag: KeyBlade +1 (now 1)",
                                   "Bag opened",
                                   "Hand: KeyBow",
                                   "Bag: Key +1 (now 1)",
                                   "Bag closed",
                                   "Hand: Key",
                                   "Bag: Key -1 (now 0)",
                                   "Trigger MouthOpened",
                                   "Scene 'Quarnel' loaded",
                                   "Saved Quarnel.txt",
                               });
    // The video: the hand-over comes after 3 s, 48 s of video and 1.2 s.
    const int intro = first.Find("Scene 'Introduction' loaded");
    ASSERT_GE(intro, 0);
    EXPECT_GT(std::stod(first.lines[intro].substr(1, 8)), 52.0);

    const Played again = Play("opening-again.txt");
    ASSERT_EQ(again.exit, 0) << again.err;
    test::ExpectInOrder(again, {"Scene 'Opening' loaded", "Scene 'Introduction' loaded", "Scene 'Quarnel' loaded"});
    const int introAgain = again.Find("Scene 'Introduction' loaded");
    ASSERT_GE(introAgain, 0);
    EXPECT_LT(std::stod(again.lines[introAgain].substr(1, 8)), 5.0) << "no video";
    EXPECT_EQ(again.Find("Bag: KeyBow +1 (now 1)"), -1) << "no tutorial";
}

}  // namespace
}  // namespace keld
