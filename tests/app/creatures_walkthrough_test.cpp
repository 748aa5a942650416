// The creatures of Quarnel played end to end through `keld play` along their
// bundled walkthrough, then a second visit from the save it left.
#include <filesystem>
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

class CreaturesWalkthroughTest : public test::WalkthroughTest {};

TEST_F(CreaturesWalkthroughTest, MushroomsColoursTheCureAndTheLivingChestThenTheSaveKeepsThem) {
    const Played p = PlayBundled("Quarnel", "quarnel-creatures.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    test::ExpectInOrder(p, {
        "Bag: Mushrooms +1 (now 1)",
        "Glide arrived at WaypointCreatures",
        "Message \"Pulling the other mushrooms out is impossible! \\nThey feel like strong rubber!\"",
        "Bag: Mushrooms +1 (now 2)",
        "Bag: Sponge +1 (now 1)",
        "Message \"A scary-looking monster has blocked the path. \\nIt seems dangerous to pass.\"",
        "Trigger SickMonsterClick",
        "Hand: Mushrooms",
        "Bag: Mushrooms -1 (now 1)",
        "Hand: Sponge",
        "Message \"liquid collected\"",
        "Bag: Mushrooms -1 (now 0)",
        "Message \"liquid collected\"",
        "Bag: Sponge -1 (now 0)",
        "Trigger SickMonsterCure",
        "Bag: Sponge +1 (now 1)",
        "Bag: MagicalCoin +1 (now 1)",
        "Glide arrived at WaypointLivingChest",
        "Message \"Seems to be waiting for something\"",
        "Bag: MagicalCoin -1 (now 0)",
        "Bag: MagicalCoin +1 (now 1)",
        "Bag: Coins +1 (now 6)",
        "Bag: MagicalCoin -1 (now 0)",
        "Saved Quarnel.txt",
    });
    // The cure comes 0.65 of the 2 s throw, the bite and the spit-back and
    // about 12.5 s after the sponge lands: some 16 s after the throw.
    const int thrown = p.Find("Bag: Sponge -1 (now 0)");
    const int cured = p.Find("Trigger SickMonsterCure");
    ASSERT_GE(thrown, 0);
    ASSERT_GE(cured, 0);
    EXPECT_NEAR(p.Time(cured) - p.Time(thrown), 16.5, 1.0);

    // Back from the save: the monster stays cured; the chest is living and
    // awake where the scene places it; the magical coin it spat out last lies
    // at its place for a reload, within reach.
    const std::filesystem::path again = Script("again.txt",
                                               "wait 3\n"
                                               "aim head CreaturesArea/WaypointCreatures\n"
                                               "click one\n"
                                               "wait 11\n"
                                               "aim head CreaturesArea/SickMonster\n"
                                               "click one\n"
                                               "wait 1\n"
                                               "aim head Waypoints/WaypointStart\n"
                                               "click one\n"
                                               "wait 12\n"
                                               "aim head LivingChestArea/WaypointLivingChest\n"
                                               "click one\n"
                                               "wait 12\n"
                                               "aim head LivingChestArea/ChestPair/LivingChest\n"
                                               "click one\n"
                                               "wait 1\n"
                                               "aim head LivingChestArea/MagicalCoinSpot/MagicalCoin\n"
                                               "click one\n"
                                               "wait 5\n");
    const Played q = Play({"--scene", "Quarnel", "--script", again.string()});
    ASSERT_EQ(q.exit, 0) << q.err;
    EXPECT_EQ(q.out.find("] error: "), std::string::npos) << q.out;
    test::ExpectInOrder(q, {
        "Bag holds: Coins 6, Sponge 1",
        "Glide arrived at WaypointCreatures",
        "Message \"The monster doesn't seem aggressive anymore.\\nIt seems safe to approach\"",
        "Glide arrived at WaypointLivingChest",
        "Message \"Seems to be waiting for something\"",
        "Bag: MagicalCoin +1 (now 1)",
    });
    test::ExpectNone(q, {"Trigger"});
}

}  // namespace
}  // namespace keld
