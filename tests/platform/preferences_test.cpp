// The preference store: typed values, persistence across processes, damaged
// files kept aside, failed writes that lose nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <limits>

#include "platform/data_folder_fixture.h"
#include "platform/disk_faults.h"
#include "platform/preferences.h"

namespace keld {
namespace {

// The inherited helpers read, write and list the real files in the data folder, so a test can
// compare what the store answers with what is on disk.
class Preferences : public test::DataFolderTest {
protected:
    // Forgets the store in memory so the next read comes from the disk.
    static void reopen() { PlayerPrefs::Reload(); }
};

TEST_F(Preferences, ValuesKeepTheirTypeOnDisk) {
    // JSON has no number form for NaN or the infinities, so these values check that the store
    // writes them in a way it can read back.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    ASSERT_TRUE(PlayerPrefs::SetString("teleport", "true"));
    ASSERT_TRUE(PlayerPrefs::SetString("empty", ""));
    // Three UTF-8 bytes for one character, then quotes and a newline that JSON has to escape: the
    // text must come back byte for byte.
    ASSERT_TRUE(PlayerPrefs::SetString("text", "Dark Vorrels \xE2\x9C\x93 \"quoted\"\n"));
    ASSERT_TRUE(PlayerPrefs::SetInt("QuarnishCoins", 35));
    ASSERT_TRUE(PlayerPrefs::SetInt("min", std::numeric_limits<int>::min()));
    ASSERT_TRUE(PlayerPrefs::SetInt("max", std::numeric_limits<int>::max()));
    ASSERT_TRUE(PlayerPrefs::SetFloat("tenth", 0.1f));
    ASSERT_TRUE(PlayerPrefs::SetFloat("tiny", std::numeric_limits<float>::denorm_min()));
    ASSERT_TRUE(PlayerPrefs::SetFloat("negzero", -0.0f));
    ASSERT_TRUE(PlayerPrefs::SetFloat("nan", nan));
    ASSERT_TRUE(PlayerPrefs::SetFloat("inf", inf));
    ASSERT_TRUE(PlayerPrefs::SetFloat("-inf", -inf));
    reopen();

    EXPECT_EQ(PlayerPrefs::GetString("teleport"), "true");
    // An empty string is a stored value. HasKey finds it, and the read below gives the empty text
    // instead of the default.
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
    EXPECT_EQ(PlayerPrefs::GetString("text"), "Dark Vorrels \xE2\x9C\x93 \"quoted\"\n");
    EXPECT_EQ(PlayerPrefs::GetInt("QuarnishCoins"), 35);
    EXPECT_EQ(PlayerPrefs::GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(PlayerPrefs::GetInt("max"), std::numeric_limits<int>::max());
    // Compares bit patterns, because == takes -0.0f and 0.0f as equal and would miss a lost sign.
    // NaN differs even from itself, so it is checked with isnan.
    const auto bits = [](float f) { return std::bit_cast<std::uint32_t>(f); };
    EXPECT_EQ(bits(PlayerPrefs::GetFloat("tenth")), bits(0.1f));
    EXPECT_EQ(bits(PlayerPrefs::GetFloat("tiny")), bits(std::numeric_limits<float>::denorm_min()));
    EXPECT_EQ(bits(PlayerPrefs::GetFloat("negzero")), bits(-0.0f));
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetFloat("inf"), inf);
    EXPECT_EQ(PlayerPrefs::GetFloat("-inf"), -inf);

    // A read of another type gives the default, whatever the text looks like.
    ASSERT_TRUE(PlayerPrefs::SetString("number text", "12"));
    // The text "12" is not parsed into a number; the stored type decides, so the caller's -1 comes
    // back.
    EXPECT_EQ(PlayerPrefs::GetInt("number text", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetFloat("QuarnishCoins", 2.5f), 2.5f);
    EXPECT_EQ(PlayerPrefs::GetString("QuarnishCoins", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetInt("tenth", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetInt("absent"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("absent"), 0.0f);
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");

    // Setting another type replaces the value.
    ASSERT_TRUE(PlayerPrefs::SetInt("teleport", 1));
    reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("teleport"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("teleport", "gone"), "gone");
    // Reads of a wrong type or an absent key are ordinary use and write nothing to the log.
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(Preferences, HasDeleteAndDeleteAllReachTheDisk) {
    PlayerPrefs::SetString("checkpoint", "Checkpoint2");
    PlayerPrefs::SetInt("backvision", 1);
    PlayerPrefs::SetInt("qualityLevel", 2);
    EXPECT_TRUE(PlayerPrefs::HasKey("backvision"));
    EXPECT_FALSE(PlayerPrefs::HasKey("visionpoint"));

    EXPECT_TRUE(PlayerPrefs::DeleteKey("backvision"));
    // Deleting a key that was not there counts as success, since the outcome asked for already
    // holds.
    EXPECT_TRUE(PlayerPrefs::DeleteKey("never there"));
    reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("backvision"));
    EXPECT_EQ(PlayerPrefs::GetString("checkpoint"), "Checkpoint2");

    EXPECT_TRUE(PlayerPrefs::DeleteAll());
    reopen();
    EXPECT_FALSE(PlayerPrefs::HasKey("checkpoint"));
    EXPECT_FALSE(PlayerPrefs::HasKey("qualityLevel"));
    // With nothing waiting to be written, a save still reports success.
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(Preferences, ValuesOutliveTheProcessThatWroteThem) {
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::GetInt("kept");  // the parent has the store loaded
    // The child hands its result back as an exit status, 0 for success. It reloads first so that
    // its read of "kept" is answered by the file and not by memory taken over from the parent.
    const int status = runInChild([] {
        PlayerPrefs::Reload();
        const bool ok = PlayerPrefs::GetInt("kept") == 1 && PlayerPrefs::SetString("visionLoad", "Sun") &&
                        PlayerPrefs::SetFloat("volume", 0.25f) && PlayerPrefs::DeleteKey("kept");
        return ok ? 0 : 1;
    });
    ASSERT_EQ(status, 0);
    // The parent's loaded store still has "kept" and knows nothing of the child's writes until it
    // is reloaded.
    reopen();
    EXPECT_EQ(PlayerPrefs::GetString("visionLoad"), "Sun");
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_FALSE(PlayerPrefs::HasKey("kept"));
}

TEST_F(Preferences, StoreFollowsTheDataFolder) {
    PlayerPrefs::SetString("where", "first");
    const auto first = folder();
    const auto second = folder() / "other";
    std::filesystem::create_directory(second);
    SetDataFolder(second);
    // No reload is called here or after the switch back: the change of folder alone makes the
    // store drop one folder's values and load the other's.
    EXPECT_FALSE(PlayerPrefs::HasKey("where"));
    PlayerPrefs::SetString("where", "second");
    SetDataFolder(first);
    EXPECT_EQ(PlayerPrefs::GetString("where"), "first");
}

// Reads do not touch the disk once loaded; a folder removed since the load
// is made again by the next write, and a new folder is loaded at the next read.
TEST_F(Preferences, FolderRemovedAfterTheLoadIsMadeAgainByTheNextWrite) {
    ASSERT_TRUE(PlayerPrefs::SetString("teleport", "true"));
    const auto inner = folder() / "inner";
    SetDataFolder(inner);
    // This read loads the store for the new folder, which the later read from memory depends on.
    EXPECT_FALSE(PlayerPrefs::HasKey("teleport"));
    ASSERT_TRUE(PlayerPrefs::SetInt("coins", 3));
    std::filesystem::remove_all(inner);
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 3);  // from memory
    EXPECT_FALSE(std::filesystem::exists(inner)) << "a read makes nothing";
    // Writes 4 and not 3 again, so the value seen after the reopen can have come from this write
    // alone.
    ASSERT_TRUE(PlayerPrefs::SetInt("coins", 4));
    reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 4);
    SetDataFolder(folder());
    EXPECT_EQ(PlayerPrefs::GetString("teleport"), "true");
}

TEST_F(Preferences, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    // In order: JSON cut off in the middle, valid JSON that is an array, an empty file, bytes that
    // are no text, and valid JSON that is a bare string. The fourth needs its explicit length of
    // 3, because its leading zero byte would otherwise end the string at once.
    const std::string contents[] = {"{\"teleport\": {\"string\": \"tr", "[1, 2]", "", std::string("\x00\xFF\x7E", 3),
                                    "\"just text\""};
    for (const auto& content : contents) {
        SCOPED_TRACE("content \"" + content + "\"");
        // Clears the last round's files, so that the copy kept aside is numbered 1 again in every
        // round.
        for (const auto& name : entries()) std::filesystem::remove_all(at(name));
        write("prefs.json", content);
        // Without this the store would answer from the last round's memory and not look at the
        // damaged file.
        reopen();
        ClearLog();
        EXPECT_FALSE(PlayerPrefs::HasKey("teleport"));
        EXPECT_TRUE(hasErrorContaining("prefs.json.corrupt-1"));
        EXPECT_EQ(read("prefs.json.corrupt-1"), content);

        // A new write makes a good file under the usual name and must leave the copy kept aside as
        // it was.
        ASSERT_TRUE(PlayerPrefs::SetInt("fresh", 1));
        reopen();
        EXPECT_EQ(PlayerPrefs::GetInt("fresh"), 1);
        EXPECT_EQ(read("prefs.json.corrupt-1"), content);
    }
}

TEST_F(Preferences, UnreadableValuesAreKeptAsideAndTheRestIsKept) {
    // Four entries are bad in different ways: text under "int", a number without its type wrapper,
    // 3000000000 where an int ends at 2147483647, and two types for one value. "good" and "fine"
    // must survive beside them.
    const std::string content = R"({"good": {"int": 3}, "wrongType": {"int": "three"}, "bare": 5,
                                    "tooBig": {"int": 3000000000}, "twoTypes": {"int": 1, "float": 2.0},
                                    "fine": {"float": 1.5}})";
    write("prefs.json", content);
    // Takes the first number, so the new copy has to move on to 2 and not overwrite the older one.
    write("prefs.json.corrupt-1", "an older damaged file");
    EXPECT_EQ(PlayerPrefs::GetInt("good"), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("fine"), 1.5f);
    EXPECT_FALSE(PlayerPrefs::HasKey("wrongType"));
    EXPECT_FALSE(PlayerPrefs::HasKey("bare"));
    EXPECT_FALSE(PlayerPrefs::HasKey("tooBig"));
    EXPECT_FALSE(PlayerPrefs::HasKey("twoTypes"));
    // The names are reported in sorted order, not in the order of the file, where "wrongType"
    // comes first.
    EXPECT_TRUE(hasErrorContaining("\"bare\", \"tooBig\", \"twoTypes\", \"wrongType\""));
    EXPECT_TRUE(hasErrorContaining("kept as prefs.json.corrupt-2"));
    EXPECT_EQ(read("prefs.json.corrupt-2"), content);
    EXPECT_EQ(read("prefs.json.corrupt-1"), "an older damaged file");

    // The readable values are on disk again at once.
    reopen();
    ClearLog();
    // A second load finds nothing to complain about, which shows that the file was rewritten
    // without the bad entries.
    EXPECT_EQ(PlayerPrefs::GetInt("good"), 3);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(Preferences, FailedWriteKeepsTheOldFileAndTheChange) {
    ASSERT_TRUE(PlayerPrefs::SetString("checkpoint", "A"));
    const std::string before = read("prefs.json");

    // The disk "fills up" while the file is written.
    const int status = runInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Holds files the child writes to 64 bytes, far less than the 500-character value needs.
        // With SIGXFSZ ignored, the write over the limit returns an error instead of ending the
        // process. The limit belongs to the child, so the parent can go on writing.
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // A failed write returns false, yet the new value can be read from memory, and Save fails
        // as well while the limit stands.
        const bool stored = PlayerPrefs::SetString("visionMessage", std::string(500, 'm'));
        const bool kept = PlayerPrefs::GetString("visionMessage").size() == 500;
        return !stored && kept && !PlayerPrefs::Save() && LogContains("Preferences: not saved") ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read("prefs.json"), before);
    // No partly written file may be left beside the old one.
    EXPECT_EQ(entries(), std::vector<std::string>{"prefs.json"});

    // The file's place is taken by a folder: the change stays in memory
    // until a save gets through.
    std::filesystem::remove(at("prefs.json"));
    // A folder under that name cannot be replaced by a file, which makes the write fail without
    // any limit on size.
    std::filesystem::create_directory(at("prefs.json"));
    ClearLog();
    EXPECT_FALSE(PlayerPrefs::SetString("checkpoint", "B"));
    EXPECT_TRUE(hasErrorContaining("Preferences: not saved"));
    EXPECT_EQ(PlayerPrefs::GetString("checkpoint"), "B");
    EXPECT_FALSE(PlayerPrefs::Save());
    std::filesystem::remove(at("prefs.json"));
    // Save writes the change that is still waiting, with no need to set "B" again.
    EXPECT_TRUE(PlayerPrefs::Save());
    reopen();
    EXPECT_EQ(PlayerPrefs::GetString("checkpoint"), "B");
}

// A preference file the player has played with for a while, and one value
// this version cannot read.
const std::string kPlayedPrefs = R"({"QuarnishCoins": {"int": 35}, "TutorialFinished": {"int": 1},
  "qualityLevel": {"int": 2}, "visionLoad": {"string": "Sun"}, "broken": {"int": "x"}})";

TEST_F(Preferences, UnreadableValueOnAFullDiskLosesNothing) {
    // The first read loads the file, finds the broken entry and tries to rewrite the file, which
    // fails for want of space. The log is therefore checked after the reads. The files as the run
    // left them are looked at under "seen".
    const auto run = test::RunOnFullDisk(folder(), "prefs.json", kPlayedPrefs, [] {
        ClearLog();
        const bool read = PlayerPrefs::GetInt("QuarnishCoins") == 35 && PlayerPrefs::GetInt("qualityLevel") == 2;
        const bool failed = LogContains("Preferences: not saved");
        return read && failed ? 0 : 1;
    });
    SCOPED_TRACE(test::Describe(run.how));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read("seen/prefs.json"), kPlayedPrefs) << "the file stays until a whole new one replaces it";
    EXPECT_EQ(read("seen/prefs.json.corrupt-1"), kPlayedPrefs);

    // Loading the same files with room on the disk lets the repair go through.
    SetDataFolder(at("seen"));
    EXPECT_EQ(PlayerPrefs::GetInt("TutorialFinished"), 1);
    reopen();
    EXPECT_EQ(PlayerPrefs::GetInt("QuarnishCoins"), 35) << "rewritten with the readable values";
    EXPECT_FALSE(PlayerPrefs::HasKey("broken"));
    // The damaged content was already kept as number 1, so the second load makes no further copy
    // of it.
    EXPECT_FALSE(std::filesystem::exists(at("seen/prefs.json.corrupt-2")));
}

TEST_F(Preferences, RepairKilledAtRandomMomentsNeverLosesTheFile) {
    std::string big = kPlayedPrefs;
    // Takes off the closing brace, appends key0 to key2999 and closes the object again. The size
    // makes the rewrite last longer, so that more kills can land within it.
    big.pop_back();
    for (int i = 0; i < 3000; ++i) big += ", \"key" + std::to_string(i) + "\": {\"int\": " + std::to_string(i) + "}";
    big += "}";
    int rewritten = 0;
    // The first callback puts the damaged file back and empties the store, the second does the
    // read that sets off the repair, and the third checks what is on disk.
    const int killed = test::KillAtRandomMoments(
        50, 5,
        [&] {
            write("prefs.json", big);
            PlayerPrefs::Reload();
        },
        [] { PlayerPrefs::GetInt("QuarnishCoins"); },
        [&](int run) {
            // An ASSERT inside a lambda leaves just the lambda, so a failure here ends this check
            // and not the whole test.
            ASSERT_TRUE(std::filesystem::exists(at("prefs.json"))) << "run " << run << ": the preferences are gone";
            // An untouched file is a good result too: the new one had not yet taken its place.
            if (read("prefs.json") == big) return;
            ++rewritten;
            reopen();
            ClearLog();
            EXPECT_EQ(PlayerPrefs::GetInt("TutorialFinished"), 1) << "run " << run;
            // The last key appended, so finding it speaks for a complete file and not a shortened
            // one.
            EXPECT_EQ(PlayerPrefs::GetInt("key2999"), 2999) << "run " << run;
            // front() is evaluated when the expectation fails, and then there is at least one line
            // to show.
            EXPECT_TRUE(LogLines().empty()) << "run " << run << ": " << LogLines().front().text;
        });
    // Both counts guard the test itself: without kills during the repair, or without a finished
    // rewrite, the checks above would prove little.
    EXPECT_GE(killed, 10) << "too few kills landed while the repair ran";
    EXPECT_GT(rewritten, 0);
}

TEST_F(Preferences, FileThatCannotBeReadIsNeverWrittenOver) {
    write("prefs.json", kPlayedPrefs);
    ::chmod(at("prefs.json").c_str(), 0);
    ::chmod(folder().c_str(), 0777);  // the folder stays writable for the unprivileged child
    // File modes do not hold back a privileged user such as root, so the check runs in a child
    // without those rights.
    const int status = test::RunUnprivileged([] {
        // Tried before the store is used: if the file can be read after all, status 3 tells the
        // parent to skip the test.
        if (ReadWholeFile(DataFolder() / "prefs.json")) return 3;  // permissions do not hold here
        ClearLog();
        // The store cannot know what the file holds, so it refuses to replace it. The change lives
        // in memory, and Save below refuses as well.
        const bool stored = PlayerPrefs::SetInt("qualityLevel", 3);
        const bool inMemory = PlayerPrefs::GetInt("qualityLevel") == 3;
        const bool logged = LogContains("cannot be read; it is left as it is") &&
                            LogContains("changes are kept in memory only");
        return !stored && inMemory && logged && !PlayerPrefs::Save() ? 0 : 1;
    });
    if (status == test::kCannotDropPrivileges || status == 3)
        GTEST_SKIP() << "no user here for whom a file of mode 000 is unreadable";
    EXPECT_EQ(status, 0);
    ::chmod(at("prefs.json").c_str(), 0600);
    EXPECT_EQ(read("prefs.json"), kPlayedPrefs);
    EXPECT_EQ(entries(), std::vector<std::string>{"prefs.json"});
}

TEST_F(Preferences, NamedPipeInPlaceOfTheFileIsLeftAlone) {
    // Opening a pipe for reading normally waits for a writer, and none comes here, so the store
    // has to notice the kind of file before it reads.
    ASSERT_EQ(::mkfifo(at("prefs.json").c_str(), 0600), 0);
    const int status = runInChild([] {
        ::alarm(10);  // ends a child that waits on the pipe
        const bool stored = PlayerPrefs::SetString("checkpoint", "A");
        return !stored && PlayerPrefs::GetString("checkpoint") == "A" && LogContains("is a named pipe, not a file")
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0) << "-1: the child hung on the pipe";
    // The pipe must not have been replaced by a regular file either.
    EXPECT_TRUE(std::filesystem::is_fifo(at("prefs.json")));
}

TEST_F(Preferences, TextThatIsNotUtf8IsRefused) {
    // The byte FF occurs nowhere in UTF-8, and C3 opens a two-byte character whose second byte is
    // missing. The first call tests the key, the second the value.
    EXPECT_FALSE(PlayerPrefs::SetString("bad\xFF", "x"));
    EXPECT_FALSE(PlayerPrefs::SetString("key", "\xC3"));
    EXPECT_TRUE(hasErrorContaining("must be UTF-8"));
    // Unlike a failed write, a refused value does not stay in memory.
    EXPECT_FALSE(PlayerPrefs::HasKey("key"));
    EXPECT_TRUE(PlayerPrefs::SetString("key", "fine"));
}

}  // namespace
}  // namespace keld
