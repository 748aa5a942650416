// `keld play` as a child process: a bad walkthrough line, a good walkthrough
// and the prompt fed from standard input, on the hub's frame demo; how a play
// ends on a failing line and on a signal, scripts and data folders it
// refuses, and the small faults of the transcript, on the demo world.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/keld_binary.h"
#include "app/line_reader.h"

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
                         ":3: unknown command 'look' (aim, press, release, click, hold, drag, stick, "
                         "touch, lift, swipe, nod, pitch, wait, fps, headset, pause, resume, quit)\n");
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

// A line that cannot run ends the play as the application quitting would:
// the visit so far is saved, and the next play starts from it.
TEST_F(PlayBinary, AFailingLineEndsThePlayWithAQuitThatSaves) {
    const std::string script =
        Write("walk.txt", "wait 3\naim head WoodPile/PieceOfWood\nclick one\nwait 5\naim head Nowhere\nwait 1\n");
    const Result r = Keld({"play", "--script", script});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err, script + ":5: there is no active object 'Nowhere' in scene 'Quarnel'\n");
    EXPECT_NE(r.out.find("] Bag: PieceOfWood +1 (now 1)\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("] Application quit\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("] Saved Quarnel.txt\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("] Played 'Quarnel' for 8.0"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("> wait 1\n"), std::string::npos) << r.out;  // nothing after the failing line runs
    ASSERT_TRUE(fs::exists(dir / "data" / "Quarnel.txt"));

    const Result again = Keld({"play", "--script", Write("again.txt", "wait 1\n")});
    ASSERT_EQ(again.exit, 0) << again.err;
    EXPECT_NE(again.out.find("] Bag holds: Coins 5, PieceOfWood 1\n"), std::string::npos) << again.out;
}

// Scripts that cannot be read and data folders that cannot take a save are
// refused before the play starts, with the system's reason.
TEST_F(PlayBinary, UnreadableScriptsAndUnusableDataFoldersAreRefusedAtTheStart) {
    const std::string file = Write("plain.txt", "wait 1\n");
    const std::string script = Write("walk.txt", "wait 1\n");
    fs::create_directories(dir / "folder");
    const std::string folder = (dir / "folder").string();
    struct Case {
        std::vector<std::string> args;
        std::string env;  // KELD_DATA_DIR
        std::string err;
    };
    const Case cases[] = {
        {{"play", "--script", folder}, (dir / "data").string(),
         "keld play: cannot read the script '" + folder + "': Is a directory"},
        {{"play", "--script", script}, file, "keld play: $KELD_DATA_DIR: cannot keep saves in '" + file +
                                                 "': Not a directory"},
        {{"play", "--script", script}, file + "/sub",
         "keld play: $KELD_DATA_DIR: cannot keep saves in '" + file + "/sub': Not a directory"},
        // Not even the super-user may write into /sys.
        {{"play", "--script", script}, "/sys", "keld play: $KELD_DATA_DIR: cannot keep saves in '/sys': Permission denied"},
        {{"play", "--script", script, "--data-dir", file}, (dir / "data").string(),
         "keld play: --data-dir: cannot keep saves in '" + file + "': Not a directory"},
        {{"play", "--script", script, "--data-dir", "/sys"}, (dir / "data").string(),
         "keld play: --data-dir: cannot keep saves in '/sys': Permission denied"},
        {{"run", "Quarnel", "--seconds", "1"}, file, "keld run: $KELD_DATA_DIR: cannot keep saves in '" + file +
                                                          "': Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + " with KELD_DATA_DIR=" + c.env);
        const Result r = keld::test::RunKeldBinary(c.args, c.env, dir);
        EXPECT_EQ(r.exit, 2);
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Small faults of the transcript and of what reaches the terminal, each
// shown by one play of the demo world.
TEST_F(PlayBinary, TheTranscriptShowsOnlyWhatHappenedAndNothingRaw) {
    struct Case {
        const char* what;
        std::vector<std::string> args;  // after "play"; "SCRIPT" is the script written from `script`
        std::string script;
        int exit;
        std::vector<std::string> outHas, outLacks, errHas, errLacks;
        std::vector<std::string> outOnce = {};
    };
    // The stones' message comes and goes; closing the bag later clears no message.
    const std::string bag = "wait 3\naim head Waypoints/WaypointFountain\nclick one\nwait 10\n"
                            "aim head Waypoints/WaypointStones\nclick one\nwait 12\n"
                            "aim head FountainArea/Stones\nclick one\nwait 3\n"
                            "aim head VRMain/CarriedBag\nclick one\naim head VRMain/Inventory/Bag/Close\nclick one\n";
    const Case cases[] = {
        {"closing the bag with no message up", {"--script", "SCRIPT"}, bag, 0,
         {"] Bag opened\n", "] Bag closed\n"}, {}, {}, {},
         {"] Message \"Hot stones can't\\nbe touched.\"\n", "] Message cleared\n"}},
        {"a refused command", {"--script", "SCRIPT"}, "wait 1\naim head Nowhere\n", 2,
         {"] > wait 1\n"}, {"> aim head Nowhere"}, {":2: there is no active object 'Nowhere'"}, {}},
        {"a control byte in an echoed command", {"--script", "SCRIPT"}, "wait\v1\n", 0,
         {"] > wait\\x0b1\n"}, {"\v"}, {}, {}},
        {"control bytes in a bad line", {"--script", "SCRIPT"}, "wait 1 \x1b[2J\n", 2,
         {}, {}, {":1: wait takes one number, not also '\\x1b[2J'"}, {"\x1b"}},
        {"control bytes and a C1 control at the prompt", {"--interactive"},
         "aim head Sign\x1b]0;x\x07post\naim head Sign\xc2\x9bpost\n", 0,
         {}, {}, {"'Sign\\x1b]0;x\\x07post'", "'Sign\\xc2\\x9bpost'"}, {"\x1b", "\x07", "\xc2\x9b"}},
        {"a script starting with a byte-order mark", {"--script", "SCRIPT"}, "\xEF\xBB\xBFwait 1\n", 0,
         {"] > wait 1\n"}, {"\xEF\xBB\xBF"}, {}, {}},
        {"an unknown scene", {"--scene", "Nowhere"}, "", 1,
         {}, {}, {"keld play: no such scene 'Nowhere' ("}, {"walkthrough"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args{"play"};
        for (const std::string& a : c.args) args.push_back(a == "SCRIPT" ? Write("script.txt", c.script) : a);
        const Result r = keld::test::RunKeldBinary(args, dir / "data", dir, c.script);
        EXPECT_EQ(r.exit, c.exit) << r.err;
        for (const std::string& s : c.outHas) EXPECT_NE(r.out.find(s), std::string::npos) << s << " in\n" << r.out;
        for (const std::string& s : c.outLacks) EXPECT_EQ(r.out.find(s), std::string::npos) << s << " in\n" << r.out;
        for (const std::string& s : c.errHas) EXPECT_NE(r.err.find(s), std::string::npos) << s << " in\n" << r.err;
        for (const std::string& s : c.errLacks) EXPECT_EQ(r.err.find(s), std::string::npos) << s << " in\n" << r.err;
        for (const std::string& s : c.outOnce) {
            const std::size_t first = r.out.find(s);
            EXPECT_NE(first, std::string::npos) << s << " in\n" << r.out;
            EXPECT_TRUE(first == std::string::npos || r.out.find(s, first + 1) == std::string::npos)
                << s << " twice in\n" << r.out;
        }
    }
}

// SIGINT or SIGTERM ends a play as a quit would: the game saves, the
// transcript ends as usual and the scratch data folder is removed.
TEST_F(PlayBinary, ASignalEndsThePlayAsAQuitWould) {
    struct Case {
        int signal;
        std::vector<std::string> args;
        const char* running;  // a line that shows the play is under way
    };
    const std::string longWait = Write("long.txt", "wait 3\naim head WoodPile/PieceOfWood\nclick one\nwait 86400\n");
    const Case cases[] = {
        {SIGINT, {"play", "--interactive"}, "] Scene 'Quarnel' loaded\n"},  // blocked reading the prompt
        {SIGTERM, {"play", "--script", longWait}, "] > wait 86400\n"},      // in the middle of a long wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        const fs::path tmp = dir / ("tmp-" + std::to_string(c.signal));
        fs::create_directories(tmp);
        keld::test::KeldChild child(c.args, dir, {{"KELD_DATA_DIR", std::nullopt}, {"TMPDIR", tmp.string()}});
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.WaitForOutput(c.running)) << keld::test::ReadFile(dir / "out.txt");
        EXPECT_FALSE(fs::is_empty(tmp));  // the play's scratch data folder
        child.Signal(c.signal);
        const Result r = child.Wait();
        EXPECT_EQ(r.exit, 128 + c.signal) << r.err;
        const std::string name = c.signal == SIGINT ? "SIGINT" : "SIGTERM";
        const std::vector<std::string> ending = {"] Interrupted by " + name + "\n", "] Application quit\n",
                                                 "] Saved Quarnel.txt\n", "] Played 'Quarnel' for "};
        std::size_t at = 0;
        for (const std::string& line : ending) {
            const std::size_t found = r.out.find(line, at);
            EXPECT_NE(found, std::string::npos) << line << " in\n" << r.out;
            if (found != std::string::npos) at = found;
        }
        EXPECT_TRUE(fs::is_empty(tmp)) << "left behind: " << fs::directory_iterator(tmp)->path();
    }
}

// At the prompt: the commands, what can be clicked, the moves, and why a
// press did nothing.
TEST_F(PlayBinary, ThePromptListsWhatCanBeClickedAndSaysWhyAPressDidNothing) {
    const Result r = Keld({"play", "--interactive"}, "help\nwait 3\nlist\n"
                                                     "aim head FountainArea/Chest\nclick one\n"  // 20 units away
                                                     "aim head Waypoints\nclick one\n"           // the bare ground
                                                     "click trigger\n"                          // no remote
                                                     "aim head Waypoints/WaypointFountain\nclick one\nwait 10\n"
                                                     "LIST\nquit\n");
    ASSERT_EQ(r.exit, 0) << r.err;
    // help and list answer on standard error, with the prompt; the transcript has no line of theirs.
    for (const char* line : {"  aim head NAME ", "  list    ", "  help    "})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << " in\n" << r.err;
    const std::size_t listed = r.err.find("Can be clicked now (distance from the player");
    ASSERT_NE(listed, std::string::npos) << r.err;
    for (const char* line : {"    3.4  WoodPile/PieceOfWood\n", "    8.1  Waypoints/WaypointFountain\n",
                             "   20.6  FountainArea/Chest\n"})
        EXPECT_NE(r.err.find(line, listed), std::string::npos) << line << " in\n" << r.err;
    // After the glide the fountain's neighbours can be clicked, the fountain's waypoint no more.
    const std::size_t again = r.err.find("Can be clicked now", listed + 1);
    ASSERT_NE(again, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("  Waypoints/WaypointChest\n", again), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("  Waypoints/WaypointFountain\n", again), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("> help"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("> list"), std::string::npos) << r.out;

    const std::vector<std::string> transcript = {
        "] > click one\n",
        "] Press did nothing: 'FountainArea/Chest' is out of reach (20.6 from the player; a press reaches 10.0)\n",
        "] > click one\n", "] Press did nothing: nothing under the pointer\n",
        "] > click trigger\n", "] Press did nothing: the pointer clicks with 'one' now\n",
        "] Glide started\n", "] Glide arrived at WaypointFountain\n"};
    std::size_t at = 0;
    for (const std::string& line : transcript) {
        const std::size_t found = r.out.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " after " << at << " in\n" << r.out;
        if (found != std::string::npos) at = found + line.size();
    }
    // A press that did something (the glide's) is not explained.
    std::size_t explained = 0;
    for (std::size_t i = r.out.find("Press did nothing"); i != std::string::npos; i = r.out.find("Press did nothing", i + 1))
        ++explained;
    EXPECT_EQ(explained, 3u) << r.out;
}

// At a terminal the prompt edits lines and keeps a history: the up arrow
// brings back the command before, and the cursor keys move in the line.
TEST_F(PlayBinary, AtATerminalThePromptHasLineEditingAndAHistory) {
    if (!keld::app::LineReader::EditingBuiltIn()) GTEST_SKIP() << "built without libedit";
    int master = -1;
    const std::string data = (dir / "data").string();
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("KELD_DATA_DIR", data.c_str(), 1);
        ::execl(KELD_BINARY, KELD_BINARY, "play", "--interactive", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::string seen;
    std::size_t cursor = 0;
    // Reads what the terminal shows until `text` turns up after what was
    // waited for before (or 30 s pass).
    auto readUntil = [&](const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (seen.find(text, cursor) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        const std::size_t found = seen.find(text, cursor);
        if (found == std::string::npos) return false;
        cursor = found + text.size();
        return true;
    };
    auto type = [&](const std::string& keys) {
        ASSERT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    };
    ASSERT_TRUE(readUntil("> ")) << testing::PrintToString(seen);
    type("wait 1\r");
    ASSERT_TRUE(readUntil("[  0.000] > wait 1")) << testing::PrintToString(seen);
    ASSERT_TRUE(readUntil("> ")) << testing::PrintToString(seen);
    type("\x1b[A\r");  // the command before, again
    ASSERT_TRUE(readUntil("[  1.000] > wait 1")) << testing::PrintToString(seen);
    ASSERT_TRUE(readUntil("> ")) << testing::PrintToString(seen);
    type("wit 1\x1b[D\x1b[D\x1b[D\x1b[Da\r");  // "wit 1", four steps left, an "a" put in: "wait 1"
    ASSERT_TRUE(readUntil("[  2.000] > wait 1")) << testing::PrintToString(seen);
    ASSERT_TRUE(readUntil("> ")) << testing::PrintToString(seen);
    type("quit\r");
    EXPECT_TRUE(readUntil("] Played 'Quarnel' for 3.000 s")) << testing::PrintToString(seen);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(seen.find("unknown command"), std::string::npos) << seen;
}

}  // namespace
