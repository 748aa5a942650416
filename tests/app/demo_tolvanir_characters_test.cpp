// The named characters of Tolvanir played as a player plays them, each
// followed by a second visit from the same data folder that shows what the
// first one left behind.
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

class TolvanirCharactersTest : public test::WalkthroughTest {};

TEST_F(TolvanirCharactersTest, DirazedReadsTheScrollCastsHisSpellAndTeleportsAwayForGood) {
    const Played p = PlayBundled("Tolvanir", "tolvanir-dirazed.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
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
    ASSERT_GE(spell, 0);
    ASSERT_GE(farewell, 0);
    int clicksBetween = 0;
    for (int i = spell + 1; i < farewell; ++i) clicksBetween += p.Text(static_cast<std::size_t>(i)) == "> click one" ? 1 : 0;
    EXPECT_EQ(clicksBetween, 2) << "one click inside the 4 s spell, one after it";
    EXPECT_GT(p.Time(farewell) - p.Time(spell), 4.0);

    // The teleport saved; back in Tolvanir he is gone from the first frame.
    const Played again =
        Play({"--scene", "Tolvanir", "--script", Script("look.txt", "aim head DirazedCamp/Dirazed\n").string()});
    EXPECT_EQ(again.exit, 2);
    EXPECT_NE(again.err.find("there is no active object 'DirazedCamp/Dirazed'"), std::string::npos) << again.err;
}

}  // namespace
}  // namespace keld
