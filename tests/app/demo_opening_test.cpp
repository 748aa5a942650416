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
    // The events in the analytics file, by name, in the order sent.
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        const std::string key = "{\"event\":\"";
        for (const std::string& line : DataFileLines("analytics.jsonl"))
            if (line.rfind(key, 0) == 0) names.push_back(line.substr(key.size(), line.find('"', key.size()) - key.size()));
        return names;
    }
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
                                   "Quest book opened",
                                   "Book lists: Pick up the piece of wood, Talk to Ayla by the start, Bring Dirazed the Orb of Duvevuz",
                                   "Quest book closed",
                                   "Saved Quarnel.txt",
                               });
    // The first start, the new game pressed in the menu and the book opened in the level.
    EXPECT_EQ(Events(), (std::vector<std::string>{"IntroductionLoad", "TutorialNewGame", "QuestbookOpenedQuarnel"}));
    const std::vector<std::string> sent = DataFileLines("analytics.jsonl");
    ASSERT_GE(sent.size(), 2u);
    const std::string& line = sent[1];
    EXPECT_NE(line.find(R"("parameters":{"Menu":"Mouth","Step":5.0,"TimeTriggered":)"), std::string::npos) << line;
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
    // The first-start event is not sent again; the menu's buttons send theirs.
    EXPECT_EQ(Events(), (std::vector<std::string>{"IntroductionLoad", "TutorialNewGame", "QuestbookOpenedQuarnel",
                                                  "TutorialQualityChanged", "TutorialContinue"}));
    // The level saved between a character's steps reads back without a complaint.
    ASSERT_FALSE(again.lines.empty());
    EXPECT_NE(again.lines.back().find("0 warnings, 0 errors"), std::string::npos) << again.out;
}

}  // namespace
}  // namespace keld
