// Whole-file replacement used by the save files and the preference store.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "platform/atomic_file.h"
#include "platform/data_folder_fixture.h"
#include "support/sync_log.h"

namespace keld {
namespace {

// Works in a data folder of the base fixture: `at` makes a path in it, `read` and `write` handle a
// file by name, and `entries` gives the names in it, hidden ones too. The expected lists are in
// sorted order.
class SaveFileAtomicWrite : public test::DataFolderTest {};

TEST_F(SaveFileAtomicWrite, CreatesAndReplacesLeavingNoTemporaryFile) {
    for (const bool flush : {true, false}) {
        ASSERT_TRUE(WriteFileAtomically(at("f"), "first", nullptr, flush));
        EXPECT_EQ(read("f"), "first");
        // The explicit length keeps the bytes after the zero byte; built from the bare literal,
        // the string would end at "se".
        ASSERT_TRUE(WriteFileAtomically(at("f"), std::string("se\0cond", 7), nullptr, flush));
        EXPECT_EQ(read("f"), std::string("se\0cond", 7));
        ASSERT_TRUE(WriteFileAtomically(at("f"), "", nullptr, flush));
        EXPECT_EQ(read("f"), "");
        // After three writes the folder holds the target alone, so every temporary file was
        // renamed or removed.
        EXPECT_EQ(entries(), std::vector<std::string>{"f"});
    }
}

TEST_F(SaveFileAtomicWrite, FailureKeepsTheTargetAndRemovesTheTemporaryFile) {
    // The target is a folder: the rename fails at the very end.
    std::filesystem::create_directory(at("dir"));
    std::string error;
    // By now the data is written in full under the temporary name, and the system refuses to
    // rename a file over a folder.
    EXPECT_FALSE(WriteFileAtomically(at("dir"), "x", &error));
    EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(at("dir")));

    // The disk "fills up" halfway through the data.
    write("f", "old content");
    // Runs in a child process because the size limit and the ignored signal would stay in force
    // for the tests that follow. An exit status of 0 means the write failed as expected.
    const int status = runInChild([this] {
        ::signal(SIGXFSZ, SIG_IGN);
        // No file may grow past 16 bytes, so writing 100 fails partway. Going over the limit
        // raises SIGXFSZ, which by default ends the process; ignored, it turns into an error from
        // the write call.
        const rlimit limit{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        return !WriteFileAtomically(at("f"), std::string(100, 'n'), &why) && why.find("cannot write") == 0 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read("f"), "old content");

    // The folder is gone.
    EXPECT_FALSE(WriteFileAtomically(at("missing") / "f", "x", &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
    // One look at the folder covers the failures above: the rename, the full disk and the missing
    // folder left no temporary file behind.
    EXPECT_EQ(entries(), (std::vector<std::string>{"dir", "f"}));
}

TEST_F(SaveFileAtomicWrite, LeftoversOfDeadWritersAreRemoved) {
    // A process that has ended, and one that still runs (the test runner's parent).
    const pid_t ended = ::fork();
    // _exit skips the exit handlers and buffered output the child inherited from the test runner.
    // The wait that follows is needed too: until it is collected, an ended child still holds its
    // process id and can look alive.
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    // The name is made of the target, the writer's process id and a number, and the cleanup judges
    // a leftover by these parts.
    write(".f.tmp-" + std::to_string(ended) + "-1", "half");
    write(".f.tmp-" + std::to_string(::getppid()) + "-1", "being written");
    write(".g.tmp-" + std::to_string(ended) + "-1", "another target's");
    write(".f.tmp-junk", "not a temporary file name");

    ASSERT_TRUE(WriteFileAtomically(at("f"), "new"));
    // Just the leftover of the ended process for this target is gone. The live writer's file, the
    // other target's file and the name without a process id all stay.
    EXPECT_EQ(entries(), (std::vector<std::string>{".f.tmp-" + std::to_string(::getppid()) + "-1", ".f.tmp-junk",
                                                   ".g.tmp-" + std::to_string(ended) + "-1", "f"}));
}

// The new data reaches the disk before it takes the target's name, and the
// name change after it, one sync each; without flush nothing is synced.
TEST_F(SaveFileAtomicWrite, AFlushedWriteSyncsTheNewFileThenItsFolderOnce) {
    write("f", "old");
    // The expected folder is resolved through symbolic links, so that it equals the real paths the
    // log gives.
    const std::filesystem::path here = std::filesystem::canonical(folder());
    test::SyncLog log;
    std::vector<std::string> underTheName;
    // Reads the target at the moment of each sync, which shows whether the rename has happened
    // yet.
    log.onSync = [&](const test::SyncLog::Sync&) { underTheName.push_back(read("f")); };
    ASSERT_TRUE(WriteFileAtomically(at("f"), "new"));
    ASSERT_EQ(log.syncs().size(), 2u);
    EXPECT_FALSE(log.syncs()[0].folder);
    EXPECT_EQ(log.syncs()[0].path.parent_path(), here);
    EXPECT_EQ(log.syncs()[0].path.filename().string().rfind(".f.tmp-", 0), 0u) << log.syncs()[0].path;
    EXPECT_TRUE(log.syncs()[1].folder);
    EXPECT_EQ(log.syncs()[1].path, here);
    // The old text at the first sync proves the data is synced before the rename; the new text at
    // the second proves the folder is synced after it. In another order a crash could leave the
    // name on a file whose data never reached the disk.
    EXPECT_EQ(underTheName, (std::vector<std::string>{"old", "new"}));

    ASSERT_TRUE(WriteFileAtomically(at("f"), "newer", nullptr, false));
    EXPECT_EQ(log.syncs().size(), 2u);
    EXPECT_EQ(read("f"), "newer");
}

TEST_F(SaveFileAtomicWrite, ReadWholeFileOnlyReadsRegularFiles) {
    write("f", std::string(200000, 'z'));
    EXPECT_EQ(ReadWholeFile(at("f")), std::string(200000, 'z'));
    EXPECT_EQ(ReadWholeFile(at("missing")), std::nullopt);
    EXPECT_EQ(ReadWholeFile(folder()), std::nullopt);
    // A file that tells its size as 0 until it is read is read whole.
    EXPECT_NE(ReadWholeFile("/proc/self/cmdline").value_or("").find("keld_tests"), std::string::npos);

    // Into a buffer of its own, the same.
    const auto bytes = [](const std::filesystem::path& path) -> std::optional<std::string> {
        auto read = ReadWholeFileBytes(path);
        if (!read) return std::nullopt;
        return std::string(read->data.get(), read->size);
    };
    EXPECT_EQ(bytes(at("f")), std::string(200000, 'z'));
    write("empty", "");
    // An empty file gives an empty text and a missing one gives no value, so callers can tell them
    // apart.
    EXPECT_EQ(bytes(at("empty")), "");
    EXPECT_EQ(bytes(at("missing")), std::nullopt);
    EXPECT_EQ(bytes(folder()), std::nullopt);
    EXPECT_EQ(bytes("/proc/self/cmdline"), ReadWholeFile("/proc/self/cmdline"));
}

TEST_F(SaveFileAtomicWrite, ReadUnlessSameComparesWithWhatIsThereNowWhateverWasReadBefore) {
    const std::string big(200000, 'a');
    std::string bigLastChanged = big;
    // A difference in the last byte alone is found only if the comparison runs to the end of the
    // file.
    bigLastChanged.back() = 'b';
    std::string bigFirstChanged = big;
    bigFirstChanged.front() = 'b';
    // In this order, each read follows one of another size.
    const struct {
        std::string known, there;
    } reads[] = {
        {"", ""},
        {big, big},
        {big, bigLastChanged},
        {"short", "short"},
        {big, bigFirstChanged},
        {"short", "shorx"},
        {"short", "shorter"},
        {big, "short"},
        {"abc", "abc"},
        {"", "x"},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(std::to_string(r.known.size()) + " bytes known, " + std::to_string(r.there.size()) + " there");
        write("f", r.there);
        // Starts as true, so the cases that differ pass only if the call really writes false.
        bool same = true;
        const std::optional<std::string> got = ReadWholeFileUnlessSame(at("f"), r.known, same);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(same, r.known == r.there);
        // For equal content the returned text is left unchecked, apart from there being a value.
        if (!same) {
            EXPECT_EQ(*got, r.there);
        }
    }
    bool same = true;
    // The known text is empty, yet a missing file must not count as the same as an empty one.
    EXPECT_EQ(ReadWholeFileUnlessSame(at("missing"), "", same), std::nullopt);
    EXPECT_FALSE(same);
    EXPECT_EQ(ReadWholeFileUnlessSame(folder(), "", same), std::nullopt);
}

TEST_F(SaveFileAtomicWrite, NotARegularFileTellsWhatStandsThereFromOneLook) {
    write("f", "x");
    std::filesystem::create_directory(at("dir"));
    std::filesystem::create_symlink(at("f"), at("link"));
    std::filesystem::create_symlink(at("gone"), at("dangling"));
    const struct {
        const char* name;
        std::optional<std::string> kind;
        bool regular, missing;
    } cases[] = {
        {"f", std::nullopt, true, false},
        {"link", std::nullopt, true, false},
        {"missing", std::nullopt, false, true},
        {"dangling", std::nullopt, false, false},  // a link is there; it cannot be read
        {"dir", "a folder", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both flags start at the opposite of what is expected, so a call that leaves one
        // unwritten fails the test.
        bool regular = !c.regular;
        bool missing = !c.missing;
        EXPECT_EQ(NotARegularFile(at(c.name), &regular, &missing), c.kind);
        EXPECT_EQ(regular, c.regular);
        EXPECT_EQ(missing, c.missing);
    }
    bool missing = true;
    // A path that goes through a regular file counts as missing, and a null pointer is accepted
    // for a flag the caller does not want.
    EXPECT_EQ(NotARegularFile(at("f") / "inside", nullptr, &missing), std::nullopt);
    EXPECT_TRUE(missing);
}

TEST_F(SaveFileAtomicWrite, KeepCopyAsideTakesTheNextFreeNameAndLeavesTheFile) {
    write("f", "one");
    // Takes number 2 in advance, so the copies made below have to step over it.
    write("f.corrupt-2", "taken");
    EXPECT_EQ(KeepCopyAside(at("f")), at("f.corrupt-1"));
    EXPECT_EQ(read("f"), "one") << "the file itself stays";
    EXPECT_EQ(KeepCopyAside(at("f")), at("f.corrupt-1")) << "the same content is kept once";
    write("f", "two");
    // Number 1 holds "one" and number 2 holds "taken"; neither equals "two", so the next free
    // number is 3.
    EXPECT_EQ(KeepCopyAside(at("f")), at("f.corrupt-3"));
    write("f", "taken");
    EXPECT_EQ(KeepCopyAside(at("f")), at("f.corrupt-2")) << "an equal copy made by anyone counts";
    EXPECT_EQ(read("f.corrupt-1"), "one");
    EXPECT_EQ(read("f.corrupt-3"), "two");

    // Replacing the file leaves the kept copy as it was, link or not.
    ASSERT_TRUE(WriteFileAtomically(at("f"), "new"));
    // The atomic write puts a new file under the name and does not write into the old one, so a
    // kept copy that shares the old file's data is not changed.
    EXPECT_EQ(read("f.corrupt-2"), "taken");
    std::filesystem::remove(at("f"));
    std::string error;
    EXPECT_EQ(KeepCopyAside(at("f"), "corrupt", &error), std::nullopt) << "nothing left to keep";
    EXPECT_NE(error.find("cannot look at"), std::string::npos) << error;
}

}  // namespace
}  // namespace keld
