// The two chapters joined, played end to end through `keld play` along the
// bundled walkthroughs: the first chapter's portal into Tolvanir with the
// coins carried over, and the second chapter's portal through the end
// scene back to the introduction with the progress cleared.
#include <filesystem>
#include <string>
#include <vector>

#include "app/played_transcript.h"

namespace keld {
namespace {

namespace fs = std::filesystem;

class ChaptersWalkthroughTest : public test::WalkthroughTest {
protected:
    Played Play(const std::string& walkthrough, const std::string& scene) { return PlayBundled(scene, walkthrough); }
};

TEST_F(ChaptersWalkthroughTest, TheFirstChaptersPortalCarriesTheCoinsIntoTolvanir) {
    Prefs({{"gameversion", "Both"}});
    const Played p = Play("quarnel-to-tolvanir.txt", "Quarnel");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    test::ExpectInOrder(p, {
        "Scene 'Quarnel' loaded",
        "Bag holds: Coins 5",
        "Bag: PitifulOrb +1 (now 1)",
        "Fade out 1s",
        "Trigger PlayerTeleported",
        "Saved Quarnel.txt",
        "Scene 'Tolvanir' loaded",
        "Bag holds: Coins 5",
        "Quest opened: The humming shell",
    });
    EXPECT_TRUE(fs::exists(data() / "Quarnel.txt"));
}

TEST_F(ChaptersWalkthroughTest, WithoutAnEditionThePortalFadesBackInAndTheLevelGoesOn) {
    const Played p = Play("quarnel-to-tolvanir.txt", "Quarnel");
    ASSERT_EQ(p.exit, 0) << p.err;
    test::ExpectInOrder(p, {
        "Trigger PlayerTeleported",
        "error: Portal: unknown edition \"\" in \"gameversion\"; no scene to load",
        "Fade in 1s",
    });
    EXPECT_EQ(p.Find("Scene 'Tolvanir' loaded"), -1);
}

TEST_F(ChaptersWalkthroughTest, TheSecondChaptersPortalEndsInTheIntroductionWithTheProgressCleared) {
    const std::vector<std::string> cleared = {"checkpoint",      "isRoadBlockRemove", "DirazedTeleportWall",
                                              "HotTeleportWall", "DarkTeleportWall",  "FountainTeleportWall"};
    const std::vector<std::string> kept = {"gameversion", "qualityLevel", "TutorialFinished"};
    std::vector<std::pair<std::string, std::string>> prefs = {{"gameversion", "Both"}};
    for (const std::string& key : cleared) prefs.emplace_back(key, "1");
    for (const std::string& key : kept) prefs.emplace_back(key, "1");
    prefs.front().second = "Both";
    Prefs(prefs);

    const Played p = Play("tolvanir-end.txt", "Tolvanir");
    ASSERT_EQ(p.exit, 0) << p.err;
    test::ExpectInOrder(p, {
        "Scene 'Tolvanir' loaded",
        "Bag: TolviteShell +1 (now 1)",
        "Bag: PitifulOrb +1 (now 1)",
        "Glide arrived at WaypointPortal",
        "Trigger Exited",
        "Saved Tolvanir.txt",
        "Scene 'EndGameMonologue' loaded",
        "Scene 'Introduction' loaded",
    });
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    EXPECT_FALSE(fs::exists(data() / "Tolvanir.txt"));
    for (const std::string& key : cleared) EXPECT_FALSE(HasKey(key)) << key;
    for (const std::string& key : kept) EXPECT_TRUE(HasKey(key)) << key;
}

}  // namespace
}  // namespace keld
