// The quest book in the demo world Quarnel, along its bundled walkthroughs:
// the map piece found, the book opened on its quests and its map, its
// opening sent to the analytics file, and a second visit from the save.
#include <filesystem>
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

class QuestBookDemoTest : public test::WalkthroughTest {
protected:
    std::vector<std::string> AnalyticsLines() const { return DataFileLines("analytics.jsonl"); }
};

TEST_F(QuestBookDemoTest, TheBookOpensOnItsQuestsAndMapAndAReloadShowsTheSame) {
    const std::string page = "Book lists: Talk to Ayla by the start, Bring Dirazed the Orb of Duvevuz, Pick up the piece of wood (done)";
    // The player stands at the start; the map piece found is filled in, the
    // wood's icon went into the bag with it, the bottle and the orb still lie out.
    const std::string map =
        "Map: you at 0, -130; pieces Centre, South; icons DirazedIcon, GhostIcon, BlockIcon; "
        "items BottleIcon, PitifulOrbIcon";

    const Played first = PlayBundled("Quarnel", "quarnel-book.txt");
    ASSERT_EQ(first.exit, 0) << first.err;
    EXPECT_EQ(first.out.find("] error: "), std::string::npos) << first.out;
    test::ExpectInOrder(first, {
                                   "> aim head MapPieceSpot/MapPiece",
                                   "Message \"Map piece transcibed to quest book\"",
                                   "Bag: PieceOfWood +1 (now 1)",
                                   "Quest completed: Firewood",
                                   "> aim head QuestBook",
                                   "Quest book opened",
                                   page,
                                   map,
                                   "> aim head QuestBook/MapPage/Close",
                                   "Quest book closed",
                                   "Saved Quarnel.txt",
                               });
    EXPECT_EQ(AnalyticsLines(), std::vector<std::string>{R"({"event":"QuestbookOpenedQuarnel","parameters":{}})"});

    const Played again = PlayBundled("Quarnel", "quarnel-book-again.txt");
    ASSERT_EQ(again.exit, 0) << again.err;
    test::ExpectInOrder(again, {"Bag holds: Coins 5, PieceOfWood 1", "Quest book opened", page, map, "Quest book closed"});
    EXPECT_EQ(AnalyticsLines().size(), 2u) << "one event per opening";

    // The piece stays found: its pickup is gone from the world.
    const Played look = Play({"--script", Script("look.txt", "wait 1\naim head MapPieceSpot/MapPiece\n").string()});
    EXPECT_NE(look.err.find("MapPieceSpot/MapPiece"), std::string::npos) << look.err;
}

}  // namespace
}  // namespace keld
