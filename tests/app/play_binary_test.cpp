// `keld play` as a child process: a bad walkthrough line, a good walkthrough
// and the prompt fed from standard input, on the hub's frame demo.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/keld_binary.h"

namespace {

namespace fs = std::filesystem;

using Result = keld::test::BinaryResult;

class PlayBinary : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("keld-play-binary-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        const Result help = Keld({"play", "--help"});
        if (help.exit != 0 || help.out.find("Usage: keld play") == std::string::npos)
            GTEST_SKIP() << "this keld has no play command yet";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    // Runs keld with a fresh data folder, standard input from `input`.
    Result Keld(const std::vector<std::string>& args, const std::string& input = "") {
        return keld::test::RunKeldBinary(args, dir / "data", dir, input);
    }
    fs::path dir;
};

TEST_F(PlayBinary, ABadScriptLineIsReportedWithItsLineAndExitTwo) {
    const std::string script = Write("bad.txt", "wait 1\n# looking around\nlook around\n");
    const Result r = Keld({"play", "--scene", "FrameDemo", "--script", script});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err, script +
                         ":3: unknown command 'look' (aim, press, release, click, hold, wait, headset, pause, "
                         "resume, quit)\n");
    EXPECT_EQ(r.out, "");

    const Result missing = Keld({"play", "--scene", "FrameDemo", "--script", (dir / "none.txt").string()});
    EXPECT_EQ(missing.exit, 2);
    EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos) << missing.err;
}

TEST_F(PlayBinary, AWalkthroughAndThePromptPlayTheFrameDemo) {
    const std::string script = Write("walk.txt", "wait 2\naim head Signpost\nclick one\nwait 2\n");
    const Result walk = Keld({"play", "--scene", "FrameDemo", "--script", script});
    ASSERT_EQ(walk.exit, 0) << walk.err;
    EXPECT_NE(walk.out.find("] Scene 'FrameDemo' loaded\n"), std::string::npos) << walk.out;
    EXPECT_NE(walk.out.find("] Message \"Welcome to the frame demo\"\n"), std::string::npos) << walk.out;
    EXPECT_NE(walk.out.find("] Message cleared\n"), std::string::npos) << walk.out;

    const Result prompt = Keld({"play", "--scene", "FrameDemo", "--interactive"}, "wait 2\nclick one\nquit\n");
    ASSERT_EQ(prompt.exit, 0) << prompt.err;
    EXPECT_NE(prompt.out.find("] Message \"Welcome to the frame demo\"\n"), std::string::npos) << prompt.out;
    EXPECT_NE(prompt.out.find("] Application quit\n"), std::string::npos) << prompt.out;
    EXPECT_NE(prompt.err.find("> "), std::string::npos);
}

}  // namespace
