// The two chapters joined, played end to end through `keld play` along the
// bundled walkthroughs: the first chapter's portal into Tolvanir with the
// coins carried over, and the second chapter's portal through the end
// scene back to the introduction with the progress cleared.
#include "keld_paths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/play_capture.h"
#include "app/played_transcript.h"
#include "platform/content.h"
#include "platform/data_folder.h"
#include "platform/log.h"
#include "platform/preferences.h"

namespace keld {
namespace {

namespace fs = std::filesystem;

using Played = test::PlayedTranscript;

class ChaptersWalkthroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("keld-chapters-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        Content::SetRoot({});
        ClearLog();
    }
    void TearDown() override {
        SetDataFolder({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Preferences written into the play's data folder beforehand, as the
    // introduction and an earlier game would leave them.
    void Prefs(const std::vector<std::pair<std::string, std::string>>& strings) {
        SetDataFolder(dir / "data");
        PlayerPrefs::Reload();
        for (const auto& [key, value] : strings) PlayerPrefs::SetString(key, value);
        PlayerPrefs::Save();
        SetDataFolder({});
    }
    Played Play(const std::string& walkthrough, const std::string& scene) {
        const fs::path script = fs::path(KELD_CONTENT_DIR) / "walkthroughs" / walkthrough;
        return test::PlayInProcess<Played>(
            {"--data-dir", (dir / "data").string(), "--scene", scene, "--script", script.string()});
    }
    bool HasKey(const std::string& key) {
        SetDataFolder(dir / "data");
        PlayerPrefs::Reload();
        const bool has = PlayerPrefs::HasKey(key);
        SetDataFolder({});
        return has;
    }

    fs::path dir;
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
    EXPECT_TRUE(fs::exists(dir / "data" / "Quarnel.txt"));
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
    });
    // The end scene hands over to the introduction (a scene of its own,
    // which this checkout may not carry yet).
    const int end = p.Find("Scene 'EndGameMonologue' loaded");
    const bool introduced = p.Find("Scene 'Introduction' loaded", end) >= 0 ||
                            p.Find("error: Scene 'Introduction' couldn't be loaded: there is no scene of that name (" +
                                       (fs::path(KELD_CONTENT_DIR) / "scenes" / "Introduction.json").string() + ")",
                                   end) >= 0;
    EXPECT_TRUE(introduced) << p.out;
    EXPECT_FALSE(fs::exists(dir / "data" / "Tolvanir.txt"));
    for (const std::string& key : cleared) EXPECT_FALSE(HasKey(key)) << key;
    for (const std::string& key : kept) EXPECT_TRUE(HasKey(key)) << key;
}

}  // namespace
}  // namespace keld
