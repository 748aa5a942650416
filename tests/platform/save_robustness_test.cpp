// Damaged save files: the reader never crashes or reads past the end, what
// cannot be read is absent and logged, and the last good file is never lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/data_folder_fixture.h"
#include "platform/disk_faults.h"
#include "platform/save_file.h"
#include "platform/save_test_types.h"

namespace keld {
namespace {

using test::Bytes;
using test::SaveTestItem;

// A file with a record of every kind.
SaveWriter sampleWriter() {
    // The order of these calls is the order of the records in the file, and tests depend on it:
    // the third record, ChestObjectsToSaveCount, is where SaveIntoADamagedFileSetsItAside makes
    // its cut. Add new records at the end, and give each one a line in sampleValues() too, because
    // the truncation test looks up every tag there.
    SaveWriter writer("sample.txt");
    writer.Write("UsingNewSaveMethod", true);
    writer.Write("ChestSceneObjectName", std::string("Chest"));
    writer.Write("ChestObjectsToSaveCount", 2);
    writer.Write("volume", 0.75f);
    writer.WriteArray("ChestcompletedQuests", std::vector<bool>{true, false, true});
    writer.WriteList("ChestcalledTriggers", std::vector<std::string>{"GameStarted", ""});
    writer.WriteArray("counts", std::vector<int>{1, -2});
    writer.WriteList("levels", std::vector<float>{0.5f});
    writer.WriteList("ChestinvItems", std::vector<SaveTestItem>{{true, 3, ""}, {false, 0, ""}});
    writer.Write("item", SaveTestItem{true, 9, ""});
    return writer;
}

// Reads `tag` in every form the package offers; returns how many succeeded.
int loadEveryWay(const SaveReader& reader, const std::string& tag) {
    // Each has_value() adds 0 or 1. For a given tag nearly all of these types are the wrong one,
    // so the calls also exercise the refusal of a mismatched type, which has to come back as an
    // empty optional.
    int read = 0;
    read += reader.Load<bool>(tag).has_value();
    read += reader.Load<int>(tag).has_value();
    read += reader.Load<float>(tag).has_value();
    read += reader.Load<std::string>(tag).has_value();
    read += reader.Load<SaveTestItem>(tag).has_value();
    read += reader.LoadArray<bool>(tag).has_value();
    read += reader.LoadArray<int>(tag).has_value();
    read += reader.LoadArray<float>(tag).has_value();
    read += reader.LoadList<std::string>(tag).has_value();
    read += reader.LoadList<SaveTestItem>(tag).has_value();
    return read;
}

// The typed value of each tag of the sample, as text, or "" when absent.
std::map<std::string, std::string> sampleValues(const SaveReader& r) {
    // Takes the optional returned by any of the loads below. An absent value gives "", while a
    // present one gets a leading "=", so an empty string or an empty list that was read still
    // differs from one that was not. The quests {true, false, true} become "=1;0;1;", and the item
    // becomes "=1/9".
    const auto text = [](const auto& v) {
        std::ostringstream out;
        if (!v) return std::string();
        // std::string also has size() and begin(), so it is excluded here; otherwise "Chest" would
        // be printed letter by letter as a list.
        if constexpr (requires { v->size(); v->begin(); } && !std::is_same_v<std::decay_t<decltype(*v)>, std::string>) {
            for (const auto& e : *v) {
                if constexpr (std::is_same_v<std::decay_t<decltype(e)>, SaveTestItem>)
                    out << e.held << '/' << e.count << ';';
                else
                    out << e << ';';
            }
        } else if constexpr (std::is_same_v<std::decay_t<decltype(*v)>, SaveTestItem>) {
            out << v->held << '/' << v->count;
        } else {
            out << *v;
        }
        return "=" + out.str();
    };
    // Every sample tag gets an entry even when its load failed, so callers can use at() on a
    // sample tag without it throwing.
    return {
        {"UsingNewSaveMethod", text(r.Load<bool>("UsingNewSaveMethod"))},
        {"ChestSceneObjectName", text(r.Load<std::string>("ChestSceneObjectName"))},
        {"ChestObjectsToSaveCount", text(r.Load<int>("ChestObjectsToSaveCount"))},
        {"volume", text(r.Load<float>("volume"))},
        {"ChestcompletedQuests", text(r.LoadArray<bool>("ChestcompletedQuests"))},
        {"ChestcalledTriggers", text(r.LoadList<std::string>("ChestcalledTriggers"))},
        {"counts", text(r.LoadArray<int>("counts"))},
        {"levels", text(r.LoadList<float>("levels"))},
        {"ChestinvItems", text(r.LoadList<SaveTestItem>("ChestinvItems"))},
        {"item", text(r.Load<SaveTestItem>("item"))},
    };
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class SaveFileRobustness : public test::DataFolderTest {};

TEST_F(SaveFileRobustness, TruncatedFileKeepsTheWholeRecordsBeforeTheCut) {
    // With nullptr there is no earlier file to merge, so this yields the bytes of a fresh file
    // without touching the disk.
    const std::string good = sampleWriter().MergedWith(nullptr);
    const auto goodReader = SaveReader::FromBytes(good, "sample.txt");
    const auto expected = sampleValues(goodReader);
    // The records' bytes are views into the image, so subtracting this pointer turns them into
    // file offsets. goodReader has to stay alive for as long as they are used.
    const char* base = goodReader.image()->bytes().data();
    std::vector<std::size_t> ends;  // where each record ends
    for (const auto& record : goodReader.image()->records())
        ends.push_back(static_cast<std::size_t>(record.bytes.data() + record.bytes.size() - base));

    // Tries every proper prefix, from the empty file up to one byte short of the whole.
    for (std::size_t length = 0; length < good.size(); ++length) {
        ClearLog();
        const auto reader = SaveReader::FromBytes(good.substr(0, length), "sample.txt");
        // A record survives only if its last byte lies before the cut. With ends at 30 and 70, a
        // cut at 50 leaves one whole record, and a cut at exactly 70 leaves two.
        const std::size_t whole = std::count_if(ends.begin(), ends.end(), [&](std::size_t e) { return e <= length; });
        ASSERT_EQ(reader.Tags().size(), whole) << "cut at " << length;
        // A cut between two records looks just like a shorter valid file, and so does an empty
        // file, so nothing can be reported there. At any other length a partial record is left
        // over and must be logged.
        const bool atBoundary = length == 0 || std::find(ends.begin(), ends.end(), length) != ends.end();
        EXPECT_EQ(hasErrorContaining("treated as absent"), !atBoundary) << "cut at " << length;

        const auto values = sampleValues(reader);
        std::size_t index = 0;
        for (const auto& record : goodReader.image()->records()) {
            const std::string tag(record.tag);
            // Records survive in file order, so those with an index below whole must keep their
            // exact value and the later ones must be absent.
            EXPECT_EQ(values.at(tag), index < whole ? expected.at(tag) : "") << tag << ", cut at " << length;
            ++index;
        }
    }
}

TEST_F(SaveFileRobustness, FlippedBitsNeverCrashAndAreLoggedWhenUnreadable) {
    const std::string good = sampleWriter().MergedWith(nullptr);
    const auto tags = SaveReader::FromBytes(good, "sample.txt").Tags();
    int unreadable = 0;
    // One flipped bit per variant, over every bit of the file. Each round starts from a new copy,
    // so flips do not add up.
    for (std::size_t byte = 0; byte < good.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string bytes = good;
            bytes[byte] = static_cast<char>(bytes[byte] ^ (1 << bit));
            ClearLog();
            const auto reader = SaveReader::FromBytes(bytes, "sample.txt");
            for (const auto& [tag, value] : sampleValues(reader)) {
                // A value that still reads is not compared, because a flip inside a number or a
                // text can give another valid value. Only a missing value needs an explanation in
                // the log, and that includes a record whose tag was changed and which now goes by
                // another name.
                if (!value.empty()) continue;
                ++unreadable;
                ASSERT_FALSE(LogLines().empty()) << "unreadable \"" << tag << "\" not logged, flip " << byte << ":" << bit;
            }
            // The damaged file's own tags cover names altered by the flip; the original tags on
            // the next line cover lookups of records that may be gone.
            for (const auto& tag : reader.Tags()) loadEveryWay(reader, tag);
            for (const auto& tag : tags) loadEveryWay(reader, tag);
        }
    }
    // Guards against a test that passes for nothing: if no flip made a value unreadable, the log
    // check above never ran.
    EXPECT_GT(unreadable, 0);
}

TEST_F(SaveFileRobustness, MalformedRecordsReadAsAbsent) {
    // The type hash as it stands in a record, four bytes with the lowest first: 0x11223344 would
    // become 44 33 22 11.
    const std::string boolHash = [] {
        std::string s;
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((SaveTypeHash("System.Boolean") >> (8 * i)) & 0xFF));
        return s;
    }();
    const std::string stringHash = [] {
        std::string s;
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((SaveTypeHash("System.String") >> (8 * i)) & 0xFF));
        return s;
    }();
    const auto boolRecord = [&](std::string lengthField, std::string body) {
        // The length field is passed separately from the body so that a case can make the two
        // disagree.
        return Bytes({0x7E, 1}) + "t" + lengthField + body;
    };
    enum Read { AsBool, AsString, AsBoolArray };
    // The length counts everything after its own four bytes, terminator included. A good bool has
    // 1 settings byte, 4 of hash, 1 of value and 1 terminator, which makes 7. An array adds a key
    // byte and a four-byte count, so one holding a single bool has 12. Except where the length
    // itself is the fault, the cases keep it right, so that the reader gets as far as the part
    // under test.
    const struct {
        const char* what;
        // The tag length is a varint with seven bits per byte, where the high bit says that
        // another byte follows. A 32-bit number needs at most five bytes, and the fifth may only
        // supply bits 28 to 31, so 0x10 there would set bit 32.
        std::string bytes;
        // Part of the message expected in the log, which ties each case to its own reason for
        // refusal.
        const char* logged;
        // Cases that leave this out are read as a plain bool.
        Read as = AsBool;
    } cases[] = {
        {"no marker", Bytes({0x7D, 1}) + "t" + Bytes({7, 0, 0, 0, 0xFF}) + boolHash + Bytes({1, 0x7B}), "no record marker"},
        {"varint of six bytes", Bytes({0x7E, 0x81, 0x80, 0x80, 0x80, 0x80, 0x00}), "malformed tag"},
        {"varint fifth byte too large", Bytes({0x7E, 0x80, 0x80, 0x80, 0x80, 0x10}), "malformed tag"},
        {"tag past the end", Bytes({0x7E, 0x7F}) + "short", "malformed tag"},
        {"negative length", boolRecord(Bytes({0xF9, 0xFF, 0xFF, 0xFF}), Bytes({0xFF}) + boolHash + Bytes({1, 0x7B})),
         "length out of range"},
        {"length past the end", boolRecord(Bytes({8, 0, 0, 0}), Bytes({0xFF}) + boolHash + Bytes({1, 0x7B})),
         "length out of range"},
        {"length too short", boolRecord(Bytes({5, 0, 0, 0}), Bytes({0xFF, 0, 0, 0, 0x7B})), "length out of range"},
        {"huge length", boolRecord(Bytes({0xFF, 0xFF, 0xFF, 0x7F}), Bytes({0xFF}) + boolHash + Bytes({1, 0x7B})),
         "length out of range"},
        {"no terminator", boolRecord(Bytes({7, 0, 0, 0}), Bytes({0xFF}) + boolHash + Bytes({1, 0x7C})), "no record terminator"},
        {"unknown key", boolRecord(Bytes({8, 0, 0, 0}), Bytes({0x52, 0xFF}) + boolHash + Bytes({1, 0x7B})),
         "unknown collection key"},
        {"bool of 2", boolRecord(Bytes({7, 0, 0, 0}), Bytes({0xFF}) + boolHash + Bytes({2, 0x7B})), "not a well-formed"},
        {"value too long", boolRecord(Bytes({8, 0, 0, 0}), Bytes({0xFF}) + boolHash + Bytes({1, 1, 0x7B})),
         "not a well-formed"},
        {"value missing", boolRecord(Bytes({6, 0, 0, 0}), Bytes({0xFF}) + boolHash + Bytes({0x7B})), "not a well-formed"},
        {"negative count", boolRecord(Bytes({11, 0, 0, 0}), Bytes({0x51, 0xFF}) + boolHash + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7B})),
         "not a well-formed", AsBoolArray},
        {"count past the end", boolRecord(Bytes({12, 0, 0, 0}), Bytes({0x51, 0xFF}) + boolHash + Bytes({2, 0, 0, 0, 1, 0x7B})),
         "not a well-formed", AsBoolArray},
        {"string past the end", Bytes({0x7E, 1}) + "t" + Bytes({8, 0, 0, 0, 0xFF}) + stringHash + Bytes({5, 'a', 0x7B}),
         "not a well-formed", AsString},
    };
    for (const auto& c : cases) {
        // Cleared before the parse because a fault may be logged either there or in the load, and
        // both have to count for this case alone.
        ClearLog();
        const auto reader = SaveReader::FromBytes(c.bytes, "bad.txt");
        // The record is read as the kind it claims to be, so that a refusal comes from the damage
        // and not from asking for the wrong type.
        const bool read = c.as == AsBoolArray ? reader.LoadArray<bool>("t").has_value()
                          : c.as == AsString  ? reader.Load<std::string>("t").has_value()
                                              : reader.Load<bool>("t").has_value();
        EXPECT_FALSE(read) << c.what;
        EXPECT_TRUE(hasErrorContaining(c.logged)) << c.what << ": " << (LogLines().empty() ? "" : LogLines().front().text);
    }
}

TEST_F(SaveFileRobustness, GarbageNeverCrashes) {
    // A fixed seed, and mt19937 gives the same sequence on every standard library, so a failing
    // round can be repeated.
    std::mt19937 random(20240611);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 64, '\0');
        // About a quarter of the bytes are record markers. Evenly random bytes would hit the
        // marker once in 256 and mostly be turned away at the first check, leaving the deeper
        // parsing untried.
        for (auto& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 0x7E : random());
        const auto reader = SaveReader::FromBytes(bytes, "noise.txt");
        // There is nothing to expect of noise; the test fails only if a call crashes or a memory
        // checker stops it.
        for (const auto& tag : reader.Tags()) loadEveryWay(reader, tag);
    }
}

TEST_F(SaveFileRobustness, SaveIntoADamagedFileSetsItAside) {
    const std::string good = sampleWriter().MergedWith(nullptr);
    const auto goodReader = SaveReader::FromBytes(good, "sample.txt");
    const auto& image = *goodReader.image();
    // Three bytes into the third record: its marker, its tag length and the first letter of the
    // tag. Two whole records are left in front of a torn one.
    const std::size_t cut = static_cast<std::size_t>(image.records()[2].bytes.data() - image.bytes().data()) + 3;
    const std::string damaged = good.substr(0, cut);
    write("sample.txt", damaged);

    ASSERT_TRUE(SaveFile::Save("new", 5, "sample.txt"));
    EXPECT_EQ(read("sample.txt.corrupt-1"), damaged) << "the damaged file is kept as it was";
    EXPECT_TRUE(hasErrorContaining("kept as \"sample.txt.corrupt-1\""));

    // Without this the reader could be served from memory, and the test would say nothing about
    // what reached the disk.
    SaveFile::DropCache();
    const SaveReader reader("sample.txt");
    EXPECT_TRUE(reader.image()->complete());
    // The whole records keep their order, the torn third one is gone, and the new tag comes last.
    EXPECT_EQ(reader.Tags(), (std::vector<std::string>{"UsingNewSaveMethod", "ChestSceneObjectName", "new"}));
    EXPECT_EQ(reader.Load<std::string>("ChestSceneObjectName"), "Chest");

    // A second damaged file takes the next free name.
    write("sample.txt", "garbage");
    // This damage differs from the first, so it needs a copy of its own; the same bytes again
    // would reuse the existing copy, as the full disk test shows.
    ASSERT_TRUE(SaveFile::Save("new", 6, "sample.txt"));
    EXPECT_EQ(read("sample.txt.corrupt-2"), "garbage");
    EXPECT_EQ(read("sample.txt.corrupt-1"), damaged);
}

TEST_F(SaveFileRobustness, UnreadableFileIsLeftAlone) {
    std::filesystem::create_directory(at("dir.txt"));
    std::filesystem::create_directory(at("dir.txt") / "inside");
    EXPECT_FALSE(SaveFile::Save("t", 1, "dir.txt"));
    EXPECT_TRUE(hasErrorContaining("not saved: a folder stands in its place, and it is left alone"));
    // The inner folder shows that the contents were left alone too, not just the name.
    EXPECT_TRUE(std::filesystem::is_directory(at("dir.txt") / "inside"));
    EXPECT_FALSE(SaveFile::KeyExists("t", "dir.txt"));
    EXPECT_FALSE(SaveFile::FileExists("dir.txt"));
}

TEST_F(SaveFileRobustness, NamedPipeInPlaceOfASaveIsLeftAlone) {
    ASSERT_EQ(::mkfifo(at("pipe.txt").c_str(), 0600), 0);
    // Opening a pipe for reading waits for a writer; the alarm ends a child
    // that waits.
    const int status = runInChild([] {
        ::alarm(10);
        const bool saved = SaveFile::Save("t", 1, "pipe.txt");
        const bool read = SaveFile::Load<int>("t", "pipe.txt").has_value();
        const bool exists = SaveFile::FileExists("pipe.txt");
        // Deleting everything must pass over the pipe as well; the check after the child has ended
        // looks for it.
        SaveFile::DeleteAll();
        // The log is checked inside the child, where the calls were made; only the verdict comes
        // back, as the exit status.
        return !saved && !read && !exists && LogContains("not saved: a named pipe stands in its place") &&
                       LogContains("\"pipe.txt\" is a named pipe, not a file")
                   ? 0
                   : 1;
    });
    EXPECT_EQ(status, 0) << "-1: the child hung on the pipe";
    EXPECT_TRUE(std::filesystem::is_fifo(at("pipe.txt")));
}

TEST_F(SaveFileRobustness, FailedCommitLeavesTheOldFileWhole) {
    ASSERT_TRUE(sampleWriter().Commit());
    const std::string before = read("sample.txt");

    // In a child whose files may not grow past 64 bytes, a bigger commit
    // fails halfway through writing.
    const int status = runInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit are set, in the child alone, so the test process can
        // still write. With the signal ignored, a write past the limit fails with an error instead
        // of killing the child, which lets the commit run its own failure path.
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        SaveWriter writer("sample.txt");
        writer.Write("big", std::string(1000, 'x'));
        const bool committed = writer.Commit();
        return !committed && LogContains("not saved") ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    // Equal bytes show that the commit did not write into the old file directly, since a
    // half-finished write would have changed it.
    EXPECT_EQ(read("sample.txt"), before);
    EXPECT_EQ(entries(), std::vector<std::string>{"sample.txt"}) << "no temporary file is left";
}

// A writer process is killed at arbitrary points while it commits, again
// and again; after each kill the file holds one whole generation.
TEST_F(SaveFileRobustness, KilledWriterLeavesOldOrNewFile) {
    constexpr int kRecords = 300;
    // Every value names its generation, such as "g5/37", so a file mixing two commits would give
    // itself away.
    const auto writeGeneration = [](int generation) {
        SaveWriter writer("crash.txt");
        writer.Write("generation", generation);
        for (int i = 0; i < kRecords; ++i)
            writer.Write("entry" + std::to_string(i), "g" + std::to_string(generation) + "/" + std::to_string(i));
        return writer.Commit();
    };
    ASSERT_TRUE(writeGeneration(0));

    std::mt19937 random(7);
    // The newest generation seen on disk so far. The next child starts at the one after it, so
    // generations only rise from round to round.
    int last = 0;
    int newer = 0;
    // A loaded machine (or a sanitizer build) can make the first commit come
    // later than the longest kill: until one has come through, the kills
    // wait longer each round and the rounds go on.
    for (int round = 0; round < 40 || (newer == 0 && round < 400); ++round) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
            // Far more generations than a child can be expected to finish before the kill, so the
            // kill lands while it is still committing.
            for (int g = last + 1; g < last + 100000; ++g) writeGeneration(g);
            ::_exit(0);
        }
        // In microseconds. Kills come within 8 ms once a commit has been seen. Until then the
        // bound grows by 8 ms every four rounds: 8 ms in rounds 0 to 3, 24 ms in round 8, and 800
        // ms in round 399.
        const unsigned longest = 8000u * (newer == 0 ? 1u + static_cast<unsigned>(round) / 4u : 1u);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % longest));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);

        // Read only after waitpid, when the child can no longer change the file, and straight from
        // disk, past any cache.
        const auto bytes = ReadWholeFile(at("crash.txt"));
        ASSERT_TRUE(bytes.has_value()) << "round " << round;
        const auto reader = SaveReader::FromBytes(*bytes, "crash.txt");
        ASSERT_TRUE(reader.image()->complete()) << "round " << round;
        const auto generation = reader.Load<int>("generation");
        ASSERT_TRUE(generation.has_value());
        // Equal is fine, as the kill may have come before the first commit of the round. A smaller
        // number would mean that a finished commit was undone.
        ASSERT_GE(*generation, last);
        // A sample of nine entries, 0, 37 and so on up to 296, spread from the front of the file
        // to near its end.
        for (int i = 0; i < kRecords; i += 37)
            ASSERT_EQ(reader.Load<std::string>("entry" + std::to_string(i)),
                      "g" + std::to_string(*generation) + "/" + std::to_string(i));
        newer += *generation != last;
        last = *generation;
    }
    EXPECT_GT(newer, 0) << "the writer never got a commit through";

    // The next write clears the temporary files the killed writers left.
    ASSERT_TRUE(writeGeneration(last + 1));
    EXPECT_EQ(entries(), std::vector<std::string>{"crash.txt"});
}

// A save file with many records whose last one is cut off: the next commit
// repairs it.
struct DamagedSave {
    static constexpr int kRecords = 2000;
    static std::string entry(int i) { return "entry " + std::to_string(i) + std::string(24, '.'); }
    static std::string bytes() {
        SaveWriter writer("big.txt");
        for (int i = 0; i < kRecords; ++i) writer.Write("e" + std::to_string(i), entry(i));
        const std::string whole = writer.MergedWith(nullptr);
        // The last five bytes are the terminator and four of the dots in the last value, so e1999
        // is torn and the 1999 records before it stay whole.
        return whole.substr(0, whole.size() - 5);
    }
    // True when `bytes` are the repaired file: every whole record kept, "new" added.
    static bool isRepaired(const std::string& bytes) {
        const auto reader = SaveReader::FromBytes(bytes, "big.txt");
        // Comparing the optional with 1 also rejects a missing "new", because an empty optional
        // equals no value.
        if (!reader.image()->complete() || reader.Load<int>("new") != 1) return false;
        // Stops before the last record, which the cut destroyed, and samples every 97th of the
        // others to keep the check quick.
        for (int i = 0; i < kRecords - 1; i += 97)
            if (reader.Load<std::string>("e" + std::to_string(i)) != entry(i)) return false;
        return true;
    }
};

TEST_F(SaveFileRobustness, RepairOnAFullDiskLeavesTheDamagedFileInPlace) {
    const std::string damaged = DamagedSave::bytes();
    const auto run = test::RunOnFullDisk(folder(), "big.txt", damaged, [] {
        ClearLog();
        const bool saved = SaveFile::Save("new", 1, "big.txt");
        // The message has to match the outcome: a failed repair must not claim that the file was
        // written anew.
        const bool truthful = LogContains("not saved") && LogContains("the partly unreadable file is left as it was") &&
                              !LogContains("written anew");
        return !saved && truthful ? 0 : 1;
    });
    SCOPED_TRACE(test::Describe(run.how));
    EXPECT_EQ(run.status, 0) << "the commit must fail and say that the file is unchanged";
    // What the full disk held after the run is looked at under "seen".
    EXPECT_EQ(read("seen/big.txt"), damaged);
    // The copy is complete although the save failed, so it was finished before the space ran out.
    EXPECT_EQ(read("seen/big.txt.corrupt-1"), damaged);

    // Once there is room again, the repair goes through.
    SetDataFolder(at("seen"));
    // The data folder has just changed, so nothing remembered from before may stand in for the
    // files there.
    SaveFile::DropCache();
    ASSERT_TRUE(SaveFile::Save("new", 1, "big.txt"));
    EXPECT_TRUE(DamagedSave::isRepaired(read("seen/big.txt")));
    EXPECT_EQ(read("seen/big.txt.corrupt-1"), damaged) << "the copy kept before is reused, not made again";
    EXPECT_FALSE(std::filesystem::exists(at("seen/big.txt.corrupt-2")));
}

TEST_F(SaveFileRobustness, RepairKilledAtRandomMomentsNeverLeavesNoSave) {
    const std::string damaged = DamagedSave::bytes();
    int repaired = 0;
    const int killed = test::KillAtRandomMoments(
        50, 11,
        [&] {
            // Puts the damage back before each run, since an earlier one may have repaired it. The
            // copy kept aside is not removed, so later runs also cover a repair that finds one
            // already there.
            write("big.txt", damaged);
            SaveFile::DropCache();
        },
        [] { SaveFile::Save("new", 1, "big.txt"); },
        [&](int run) {
            const auto bytes = ReadWholeFile(at("big.txt"));
            // A failed ASSERT leaves only this lambda, but that is enough to keep the lines below
            // from using an empty optional. Moving the damaged file away before its replacement is
            // in place would fail here whenever a kill fell in between.
            ASSERT_TRUE(bytes.has_value()) << "run " << run << ": no save is left";
            if (*bytes != damaged) {
                ASSERT_TRUE(DamagedSave::isRepaired(*bytes)) << "run " << run << ": the file is neither old nor new";
                ++repaired;
            }
            // The copy may be missing if the kill came early, but once it has its final name it
            // must be complete.
            const auto kept = ReadWholeFile(at("big.txt.corrupt-1"));
            if (kept) {
                EXPECT_EQ(*kept, damaged) << "run " << run;
            }
            // Every run has the same damage, so a second copy would mean that the first was not
            // recognised.
            EXPECT_FALSE(std::filesystem::exists(at("big.txt.corrupt-2"))) << "run " << run;
        });
    EXPECT_GE(killed, 10) << "too few kills landed while the repair ran";
    EXPECT_GT(repaired, 0) << "no repair ever finished; the kills came too early to test the rename";
}

TEST_F(SaveFileRobustness, RecordsOfAnUnknownKindAreSkippedAndKept) {
    // Gives the bytes of a file with a single record. Files have no header, so such pieces can be
    // joined into a larger file.
    const auto record = [](const std::string& tag, const auto& value) {
        SaveWriter writer("later.txt");
        writer.Write(tag, value);
        return writer.MergedWith(nullptr);
    };
    // Framed like any record, but with a settings byte and a collection key
    // this version does not know.
    const std::string futureA = Bytes({0x7E, 7}) + "futureA" + Bytes({7, 0, 0, 0, 0xFE, 1, 2, 3, 4, 5, 0x7B});
    // The length of 7 is correct in both records, counting from the byte after it to 0x7B. That
    // lets the reader step over contents it cannot interpret and find the record behind them.
    const std::string futureB = Bytes({0x7E, 7}) + "futureB" + Bytes({7, 0, 0, 0, 0x52, 0xFF, 1, 2, 3, 4, 0x7B});
    write("later.txt", record("first", 1) + futureA + futureB + record("last", std::string("still read")));

    const SaveReader reader("later.txt");
    // An unknown kind is not damage: the file counts as complete, although the two records are
    // missing from Tags() and cannot be loaded.
    EXPECT_TRUE(reader.image()->complete());
    EXPECT_EQ(reader.Load<int>("first"), 1);
    EXPECT_EQ(reader.Load<std::string>("last"), "still read");
    EXPECT_EQ(reader.Tags(), (std::vector<std::string>{"first", "last"}));
    EXPECT_FALSE(reader.KeyExists("futureA"));
    EXPECT_EQ(reader.Load<int>("futureA"), std::nullopt);
    EXPECT_TRUE(hasErrorContaining("record \"futureA\" has an unknown collection key or settings byte"));
    EXPECT_EQ(reader.LoadArray<int>("futureB"), std::nullopt);

    // A commit writes them back byte for byte where they stood; only a tag
    // written anew replaces one.
    SaveWriter next("later.txt");
    next.Write("first", 10);
    next.Write("futureB", true);
    next.Write("added", 3);
    ASSERT_TRUE(next.Commit());
    // A rewritten tag keeps its place, so futureB is still third although it now holds a bool;
    // futureA is unchanged, and the new tag goes to the end.
    EXPECT_EQ(read("later.txt"), record("first", 10) + futureA + record("futureB", true) +
                                     record("last", std::string("still read")) + record("added", 3));
    EXPECT_FALSE(hasErrorContaining("kept as")) << "a file with such records is not damaged";
    SaveFile::DropCache();
    EXPECT_EQ(SaveFile::Load<bool>("futureB", "later.txt"), true);
}

}  // namespace
}  // namespace keld
