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
    // Both walkthroughs start where the player starts a session: in the
    // introduction, which writes the edition.
    Played PlayFromTheIntroduction(const std::string& walkthrough) { return PlayBundled("Introduction", walkthrough); }
};

TEST_F(ChaptersWalkthroughTest, TheFirstChaptersPortalCarriesTheCoinsIntoTolvanir) {
    const Played p = PlayFromTheIntroduction("quarnel-to-tolvanir.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    test::ExpectInOrder(p, {
        "Scene 'Introduction' loaded",
        "Trigger MouthOpened",
        "Scene 'Quarnel' loaded",
        "Bag holds: Coins 5",
        "Bag: PitifulOrb +1 (now 1)",
        "Fade out 1s",
        "Trigger PlayerTeleported",
        "Saved Quarnel.txt",
        "Scene 'Tolvanir' loaded",
        "Bag holds: Coins 5",  // Tolvanir's own bag starts without coins
        "Quest opened: The humming shell",
    });
    EXPECT_EQ(PrefString("gameversion"), "Both");
    EXPECT_TRUE(fs::exists(data() / "Quarnel.txt"));
}

TEST_F(ChaptersWalkthroughTest, WithoutAnEditionThePortalFadesBackInAndTheLevelGoesOn) {
    // The level played on its own, before any introduction wrote an edition.
    const Played p = Play({"--scene", "Quarnel", "--script",
                           Script("portal.txt", "wait 3\naim head OrbSpot/PitifulOrb\nclick one\nwait 3\n"
                                                "aim head Portal\nclick one\nwait 3\n")
                               .string()});
    ASSERT_EQ(p.exit, 0) << p.err;
    test::ExpectInOrder(p, {
        "Trigger PlayerTeleported",
        "error: Portal: unknown edition \"\" in \"gameversion\"; no scene to load",
        "Fade in 1s",
    });
    EXPECT_EQ(p.Find("Scene 'Tolvanir' loaded"), -1);
}

TEST_F(ChaptersWalkthroughTest, TheSecondChaptersPortalEndsInTheIntroductionWithTheProgressCleared) {
    const Played first = PlayFromTheIntroduction("quarnel-to-tolvanir.txt");
    ASSERT_EQ(first.exit, 0) << first.err;
    ASSERT_TRUE(fs::exists(data() / "Tolvanir.txt")) << first.out;

    // The progress keys a longer game leaves behind, and keys that must stay.
    const std::vector<std::string> cleared = {"checkpoint",      "isRoadBlockRemove", "DirazedTeleportWall",
                                              "HotTeleportWall", "DarkTeleportWall",  "FountainTeleportWall"};
    const std::vector<std::string> kept = {"gameversion", "qualityLevel", "TutorialFinished", "CalledFirstPlayedEvent"};
    std::vector<std::pair<std::string, std::string>> prefs = {{"qualityLevel", "2"}};
    for (const std::string& key : cleared) prefs.emplace_back(key, "1");
    Prefs(prefs);

    const Played p = PlayFromTheIntroduction("tolvanir-end.txt");
    ASSERT_EQ(p.exit, 0) << p.err;
    test::ExpectInOrder(p, {
        "Scene 'Introduction' loaded",
        "> aim head MouthCanvas/Continue",
        "Scene 'Tolvanir' loaded",
        "Bag holds: Coins 5",
        "Bag: TolviteShell +1 (now 1)",
        "Bag: PitifulOrb +1 (now 1)",
        "Quest book opened",
        "Book lists: Step through the portal, Find the Tolvite shell (done)",
        "Map: you at 0, -130; pieces Centre; icons DieIcon; items PitifulOrbIcon",
        "Quest book closed",
        "Glide arrived at WaypointPortal",
        "Trigger Exited",
        "Saved Tolvanir.txt",
        "Scene 'EndGameMonologue' loaded",
        "Scene 'Introduction' loaded",
    });
    EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    EXPECT_FALSE(fs::exists(data() / "Tolvanir.txt"));
    EXPECT_FALSE(fs::exists(data() / "Quarnel.txt"));
    for (const std::string& key : cleared) EXPECT_FALSE(HasKey(key)) << key;
    for (const std::string& key : kept) EXPECT_TRUE(HasKey(key)) << key;
}

}  // namespace
}  // namespace keld
