// The first chapter's Dirazed in the demo world, played as a player plays
// it: a first start into Quarnel (opening.txt), then a later session that
// continues there (quarnel-dirazed.txt): the conversation, the orb traded,
// the teleport, the portal it opens, and a reload without him.
#include <filesystem>
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

class DirazedDemoTest : public test::WalkthroughTest {};

TEST_F(DirazedDemoTest, HeTakesTheOrbTeleportsAwayAndThePortalOpensWithoutThePitifulOrb) {
    const Played start = PlayBundled("Opening", "opening.txt");
    ASSERT_EQ(start.exit, 0) << start.err;
    ASSERT_GE(start.Find("Scene 'Quarnel' loaded"), 0) << start.out;

    const Played p = PlayBundled("Introduction", "quarnel-dirazed.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    test::ExpectInOrder(p, {
                               "Scene 'Quarnel' loaded",
                               "Quest opened: Orb Of Duvevuz",
                               "Dirazed says \"I am Dirazed. The way to Tolvanir is sealed.\"",
                               "You reply \"How do I open it?\"",
                               "Dirazed says \"Bring me the Orb of Duvevuz and I will break the seal.\"",
                               "You reply \"I will look for it.\"",
                               "Bag: OrbOfDuvevuz +1 (now 1)",
                               "Dirazed says \"The Orb of Duvevuz! Give it to me.\"",
                               "You reply \"Here it is.\"",
                               "Bag: OrbOfDuvevuz -1 (now 0)",
                               "Dirazed says \"The seal is broken. Farewell, traveller.\"",
                               "Quest completed: Orb Of Duvevuz",
                               "Saved Quarnel.txt",  // the teleport
                               "Quest book opened",
                               "Map: you at 0, -130; pieces Centre; icons GhostIcon, BlockIcon; "
                               "items PieceOfWoodIcon, BottleIcon, PitifulOrbIcon",
                               "> aim head Portal",
                               "Trigger PlayerTeleported",
                               "Saved Quarnel.txt",
                               "Scene 'Tolvanir' loaded",
                           });
    EXPECT_EQ(p.Find("Bag: PitifulOrb +1 (now 1)"), -1) << "the portal opened by his leaving";
    // The teleport saves 6 s after the farewell conversation ends.
    const int quest = p.Find("Quest completed: Orb Of Duvevuz");
    const int saved = p.Find("Saved Quarnel.txt", quest);
    ASSERT_GE(saved, 0);
    EXPECT_NEAR(p.Time(saved) - p.Time(quest), 6.0, 0.05);

    // Back in Quarnel from its save, he is gone from the first frame.
    const Played again = Play({"--scene", "Quarnel", "--script", Script("look.txt", "aim head DirazedCorner/Dirazed\n").string()});
    EXPECT_EQ(again.exit, 2);
    EXPECT_NE(again.err.find("there is no active object 'DirazedCorner/Dirazed'"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace keld
