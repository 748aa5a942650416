// The `keld` executable, run as a child process: help, wrong command lines,
// bad content and a good run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/keld_binary.h"

namespace {

namespace fs = std::filesystem;

using Result = keld::test::BinaryResult;

// Splits text at its newlines. A newline at the very end adds no empty entry and empty text gives
// an empty vector, so a size of 1 means exactly one line, whether or not it was terminated. A
// blank line in the middle still counts.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Base for tests that run the executable as a child process. Nothing is shared with that process
// in memory: a test prepares files in its scratch folder, passes arguments, and judges the exit
// code, both output streams and what is left on disk. The folder name carries the process id and
// the test's full name, so tests running side by side stay apart.
class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';
        dir = fs::temp_directory_path() / ("keld-runner-" + std::to_string(::getpid()) + "-" + name);
        // Process ids are reused, so a folder of the same name may remain from an earlier run; its
        // scenes must not leak into this one.
        fs::remove_all(dir);
        fs::create_directories(dir / "content" / "scenes");
        fs::create_directories(dir / "content" / "resources");
    }
    void TearDown() override {
        // With an error code the removal reports failure instead of throwing, so a clean-up
        // problem does not fail the test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // Writes NAME.json where a run given `--content` with Content() looks for scene NAME. The
    // stream is a temporary, closed at the end of the statement, so the text is on disk before a
    // child process starts.
    void WriteScene(const std::string& name, const std::string& text) {
        std::ofstream(dir / "content" / "scenes" / (name + ".json")) << text;
    }
    Result Keld(const std::vector<std::string>& args) {
        // The data folder is always a fresh one, so that no run touches a real one.
        return keld::test::RunKeldBinary(args, dir / "env-data", dir);
    }
    std::string Content() const { return (dir / "content").string(); }
    fs::path dir;
};

TEST_F(Runner, HelpGoesToStandardOutput) {
    // The first element names its type because the list's element type is deduced from it; the
    // bare braces after it then convert to the same vector type.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"help"}, {"help", "help"}}) {
        const Result r = Keld(args);
        EXPECT_EQ(r.exit, 0) << args[0];
        EXPECT_NE(r.out.find("keld run SCENE [options]"), std::string::npos) << r.out;
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
    // Both spellings must reach the help of `run` itself, which is why the options are looked for
    // here and not in the general help above.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"run", "--help"}, {"help", "run"}}) {
        const Result r = Keld(args);
        EXPECT_EQ(r.exit, 0);
        for (const char* option : {"--seconds S", "--fps N", "--seed N", "--content DIR", "--data-dir DIR"})
            EXPECT_NE(r.out.find(option), std::string::npos) << option;
        EXPECT_TRUE(r.err.empty());
    }
}

// Exit code 2 stands for a command line that is refused; a scene that fails to load gives 1 in the
// test after this one.
TEST_F(Runner, WrongCommandLinesGiveOneLineOnStandardErrorAndExit2) {
    // Each reason is a fragment searched for within the line, so it may be shorter than the full
    // message: `--fps=7.5` checks only the start of the text that `--fps 0` checks up to the
    // quoted value. The first case has no arguments at all.
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{}, "needs a command"},
        {{"fly"}, "unknown command 'fly'"},
        {{"help", "fly"}, "unknown command 'fly'"},
        {{"run"}, "needs a SCENE"},
        {{"run", "A", "B"}, "runs one SCENE; also got 'B'"},
        {{"run", "Sample", "--speed", "3"}, "unknown option '--speed'"},
        {{"run", "Sample", "-x"}, "unknown option '-x'"},
        {{"run", "Sample", "--fps"}, "--fps needs a value"},
        {{"run", "Sample", "--fps", "0"}, "--fps must be a whole number from 1 to 1000, not '0'"},
        {{"run", "Sample", "--fps=7.5"}, "--fps must be a whole number"},
        {{"run", "Sample", "--seconds", "soon"}, "--seconds must be a number from 0 to 86400, not 'soon'"},
        {{"run", "Sample", "--seconds", "-1"}, "--seconds must be a number"},
        {{"run", "Sample", "--seconds", "nan"}, "--seconds must be a number"},
        {{"run", "Sample", "--seed", "-3"}, "--seed must be a whole number of 0 or more"},
        {{"run", "Sample", "--seconds", "1", "--seconds", "2"}, "--seconds is given twice"},
        {{"run", "Sample", "--help=yes"}, "--help takes no value"},
        {{"run", "Sample", "--content", "/no/such/folder"}, "--content: '/no/such/folder' is not a folder"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        // Puts the arguments into every failure message of this round, since the checks below are
        // the same for all cases.
        SCOPED_TRACE(shown);
        const Result r = Keld(c.args);
        EXPECT_EQ(r.exit, 2);
        const auto lines = Lines(r.err);
        // Must come before `lines[0]`, which would be out of range if nothing was printed. A
        // failure here leaves the whole test, so later cases are not run.
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
        // Nothing on standard output means the refusal came before the run logged even its first
        // line.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

TEST_F(Runner, SceneThatCannotLoadGivesItsReasonAndExit1) {
    // Two different failures: this text stops in mid-object and cannot be parsed, while the next
    // is well-formed JSON that names a component type nobody registered.
    WriteScene("Broken", R"({ "objects": [ { "name": "A" )");
    WriteScene("Strange", R"({ "objects": [ { "name": "A", "components": [ { "type": "NoSuchType" } ] } ] })");
    // All fragments of a case must appear in the one error line. `Nowhere` has no file written for
    // it, and `../Escape` is refused for its name.
    const struct {
        const char* scene;
        std::vector<const char*> fragments;
    } cases[] = {
        {"Nowhere", {"Scene 'Nowhere' couldn't be loaded", "there is no scene of that name"}},
        {"Broken", {"Scene 'Broken' couldn't be loaded", "Broken.json", "malformed JSON"}},
        {"Strange", {"Strange.json", "object 'A'", "unknown component type 'NoSuchType'"}},
        {"../Escape", {"is not a valid scene name"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        const Result r = Keld({"run", c.scene, "--content", Content()});
        EXPECT_EQ(r.exit, 1);
        const auto lines = Lines(r.err);
        ASSERT_EQ(lines.size(), 1u) << r.err;
        // A search backwards from position 0 can match only at the start, so this tests the
        // prefix. Its six characters are what `substr(6)` drops below to get the text the log
        // repeats.
        EXPECT_EQ(lines[0].rfind("keld: ", 0), 0u) << lines[0];
        for (const char* f : c.fragments) EXPECT_NE(lines[0].find(f), std::string::npos) << lines[0];
        // The log shows the same line, stamped at the start of the game clock.
        EXPECT_NE(r.out.find("[  0.000] error: " + lines[0].substr(6)), std::string::npos) << r.out;
    }
}

TEST_F(Runner, GoodRunLoadsStepsAndSummarises) {
    const Result r = Keld({"run", "Sample", "--seconds", "2", "--fps", "10", "--data-dir", (dir / "data").string()});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_GE(lines.size(), 2u) << r.out;
    // Only the first and last lines are fixed; whatever the scene logs in between is free to
    // change. The frame count follows from the options: 2 s at 10 fps is 20.
    EXPECT_EQ(lines.front(), "[  0.000] Loaded scene 'Sample' (9 objects)");
    EXPECT_EQ(lines.back(),
              "[  2.000] Ran 'Sample' for 2.000 s: 20 frames at 10 fps, seed 1; 9 objects; 0 warnings, 0 errors");
    // SetUp does not make this folder, so its presence shows that the run created the one named by
    // `--data-dir`.
    EXPECT_TRUE(fs::is_directory(dir / "data"));

    // Defaults: 5 s at 72 frames a second; the same run prints the same.
    const Result d = Keld({"run", "Sample", "--seed", "7"});
    ASSERT_EQ(d.exit, 0) << d.err;
    EXPECT_NE(d.out.find("[  5.000] Ran 'Sample' for 5.000 s: 360 frames at 72 fps, seed 7;"), std::string::npos)
        << d.out;
    // A second process with the same seed must match the first byte for byte, so anything printed
    // from real time or an unseeded random source would break this.
    EXPECT_EQ(Keld({"run", "Sample", "--seed", "7"}).out, d.out);

    // A scene of its own from another content folder, with zero seconds.
    WriteScene("Tiny", R"({ "objects": [ { "name": "Only", "children": [ { "name": "Kid" } ] } ] })");
    // Uses the `--option=value` spelling for both options. Zero seconds is a valid length: the
    // scene still loads and is summed up, with 0 frames. The child object counts too, hence 2
    // objects.
    const Result t = Keld({"run", "Tiny", "--content=" + Content(), "--seconds=0"});
    ASSERT_EQ(t.exit, 0) << t.err;
    EXPECT_EQ(Lines(t.out), (std::vector<std::string>{
                                "[  0.000] Loaded scene 'Tiny' (2 objects)",
                                "[  0.000] Ran 'Tiny' for 0.000 s: 0 frames at 72 fps, seed 1; 2 objects; 0 warnings, "
                                "0 errors"}));
}

}  // namespace
