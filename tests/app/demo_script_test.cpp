// scripts/demo.sh with stand-ins for the build tools: its standard output is
// the transcript alone, and the build's output is shown only when it fails.
#include "keld_paths.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/keld_binary.h"

namespace {

namespace fs = std::filesystem;

// SetUp builds a throwaway tree with copies of the real scripts, a link to the built binary and
// fake tools. Demo runs the copied demo.sh there through a shell and returns its exit code with
// both output streams, read back from files. The test calls Demo twice on the same tree and varies
// only an environment assignment, so nothing from SetUp may be removed between the runs.
class DemoScript : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("keld-demo-script-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // A copy of the scripts beside a build folder holding this build's keld.
        const fs::path source = fs::path(KELD_CONTENT_DIR).parent_path();
        fs::create_directories(dir / "tree" / "scripts");
        fs::create_directories(dir / "tree" / "build" / "default");
        for (const char* script : {"demo.sh", "setup.sh"})
            fs::copy_file(source / "scripts" / script, dir / "tree" / "scripts" / script);
        // The fake cmake builds nothing, so the binary has to be in place before the script runs.
        fs::create_symlink(KELD_BINARY, dir / "tree" / "build" / "default" / "keld");
        // Build tools that print a hundred lines, and a package list that has everything.
        fs::create_directories(dir / "bin");
        // With DEMO_BUILD_FAILS unset or empty the tool exits 0 after its hundred lines; with a
        // value such as 1 it prints those lines, then the error, and exits 1.
        Tool("cmake", "for i in $(seq 100); do echo \"[$i/100] Building CXX object $i.o\"; done\n"
                      "[ -z \"${DEMO_BUILD_FAILS:-}\" ] || { echo 'error: it broke' >&2; exit 1; }\n");
        Tool("dpkg-query", "echo 'install ok installed'\n");
        std::ofstream(dir / "walk.txt") << "wait 2\naim head Signpost\nclick one\n";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Tool(const std::string& name, const std::string& body) {
        const fs::path p = dir / "bin" / name;
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, fs::perms::owner_all);
    }
    keld::test::BinaryResult Demo(const std::string& env) {
        // env stays unquoted so that the shell reads it as an assignment, and the fake tools come
        // first in PATH so that they hide the real ones. The cd lets walk.txt and data be relative
        // names.
        const std::string cmd = "cd " + keld::test::ShellQuote(dir.string()) + " && " + env + " PATH=" +
                                keld::test::ShellQuote((dir / "bin").string()) + ":\"$PATH\" bash tree/scripts/demo.sh " +
                                "--scene FrameDemo --script walk.txt --data-dir data >out.txt 2>err.txt";
        keld::test::BinaryResult r;
        const int status = std::system(cmd.c_str());
        // A shell ended by a signal has no exit code; -1 keeps it from passing for success.
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = keld::test::ReadFile(dir / "out.txt");
        r.err = keld::test::ReadFile(dir / "err.txt");
        return r;
    }
    fs::path dir;
};

TEST_F(DemoScript, PrintsTheTranscriptAloneAndTheBuildOutputOnlyWhenTheBuildFails) {
    const keld::test::BinaryResult played = Demo("");
    ASSERT_EQ(played.exit, 0) << played.err;
    EXPECT_EQ(played.out.rfind("[  0.000] Scene 'FrameDemo' loaded\n", 0), 0u) << played.out;
    EXPECT_NE(played.out.find("] Message \"Welcome to the frame demo\"\n"), std::string::npos) << played.out;
    EXPECT_EQ(played.out.find("Building"), std::string::npos) << played.out;
    EXPECT_EQ(played.err.find("Building"), std::string::npos) << played.err;

    const keld::test::BinaryResult failed = Demo("DEMO_BUILD_FAILS=1");
    EXPECT_NE(failed.exit, 0);
    EXPECT_EQ(failed.out, "");
    EXPECT_NE(failed.err.find("[100/100] Building CXX object 100.o"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("error: it broke"), std::string::npos) << failed.err;
}

}  // namespace
