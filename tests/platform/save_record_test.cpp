// Record layout, type hashes, value round trips and merging by tag.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <map>

#include "platform/data_folder_fixture.h"
#include "platform/save_file.h"
#include "platform/save_test_types.h"

namespace keld {
namespace {

using test::Bytes;
using test::SaveTestItem;

std::string le32(std::uint32_t v) { return Bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)}); }

// Reference values come from a separate implementation of the hash (not
// this code base), checked by hand for "A".
TEST(SaveFileTypeHash, MatchesReferenceValues) {
    const struct {
        const char* name;
        std::uint32_t hash;
    } cases[] = {
        {"", 0x00000000},
        {"A", 0x9D8DCDF0},                 // one unit: only the leftover step
        {"AB", 0x6D4D1696},                // one pair, no leftover
        {"System.Boolean", 0xAD4D7C9C},    // 14 units
        {"System.Int32", 0xE2A80856},      // 12 units
        {"System.String", 0xFDE9F1EE},     // 13 units: pairs and a leftover
        {"System.Single", 0x6E3ED76B},
        {"SaveConversation", 0xE0FF51C7},
        {"InventoryItem", 0xE628260E},
        {"KeldSaveObject", 0x2F7F0E10},
        {"\xC3\xA9t\xC3\xA9", 0xCE0122A6},  // "été": one unit per letter, not per byte
        {"\xF0\x9F\x98\x80", 0xEEEBCE84},   // U+1F600: a surrogate pair
    };
    for (const auto& c : cases) EXPECT_EQ(SaveTypeHash(c.name), c.hash) << '"' << c.name << '"';
}

class SaveFileRecord : public test::DataFolderTest {};

TEST_F(SaveFileRecord, UsingNewSaveMethodIsByteExact) {
    ASSERT_TRUE(SaveFile::Save("UsingNewSaveMethod", true, "Quarnel.txt"));
    const std::string expected = Bytes({0x7E, 18}) + "UsingNewSaveMethod" + Bytes({7, 0, 0, 0}) + Bytes({0xFF}) +
                                 le32(0xAD4D7C9C) + Bytes({0x01, 0x7B});
    EXPECT_EQ(read("Quarnel.txt"), expected);
}

TEST_F(SaveFileRecord, ValueEncodingsAreByteExact) {
    SaveWriter writer("f.txt");
    writer.Write("i", -2);
    writer.Write("f", -3.25f);
    writer.Write("s", "h\xC3\xA9");
    writer.WriteArray("a", std::vector<bool>{true, false});
    writer.WriteList("l", std::vector<std::string>{"x", ""});
    writer.Write("r", SaveTestItem{true, 258, "x"});
    const std::string head = Bytes({0x7E, 1});
    const std::string expected =
        head + "i" + le32(10) + Bytes({0xFF}) + le32(SaveTypeHash("System.Int32")) + Bytes({0xFE, 0xFF, 0xFF, 0xFF, 0x7B}) +
        head + "f" + le32(10) + Bytes({0xFF}) + le32(SaveTypeHash("System.Single")) + le32(0xC0500000) + Bytes({0x7B}) +
        head + "s" + le32(10) + Bytes({0xFF}) + le32(SaveTypeHash("System.String")) + Bytes({3, 'h', 0xC3, 0xA9, 0x7B}) +
        head + "a" + le32(13) + Bytes({0x51, 0xFF}) + le32(SaveTypeHash("System.Boolean")) + le32(2) +
        Bytes({1, 0, 0x7B}) +
        head + "l" + le32(14) + Bytes({0x53, 0xFF}) + le32(SaveTypeHash("System.String")) + le32(2) +
        Bytes({1, 'x', 0, 0x7B}) +
        head + "r" + le32(11) + Bytes({0xFF}) + le32(SaveTypeHash("SaveTestItem")) + Bytes({1, 2, 1, 0, 0, 0x7B});
    EXPECT_EQ(writer.MergedWith(nullptr), expected);
}

TEST_F(SaveFileRecord, TagLengthPrefixCountsUtf8Bytes) {
    const struct {
        std::string tag;
        std::string prefix;
    } cases[] = {
        {"", Bytes({0x00})},
        {std::string(127, 't'), Bytes({0x7F})},
        {std::string(128, 't'), Bytes({0x80, 0x01})},
        {std::string(16383, 't'), Bytes({0xFF, 0x7F})},
        {std::string(16384, 't'), Bytes({0x80, 0x80, 0x01})},
        {[] { std::string s; for (int i = 0; i < 64; ++i) s += "\xC3\xA9"; return s; }(), Bytes({0x80, 0x01})},
    };
    for (const auto& c : cases) {
        SaveWriter writer("t.txt");
        writer.Write(c.tag, 7);
        const std::string bytes = writer.MergedWith(nullptr);
        EXPECT_EQ(bytes.substr(1, c.prefix.size()), c.prefix) << c.tag.size() << " bytes";
        EXPECT_EQ(bytes.substr(1 + c.prefix.size(), c.tag.size()), c.tag);
        EXPECT_EQ(SaveReader::FromBytes(bytes, "t.txt").Load<int>(c.tag), 7) << c.tag.size() << " bytes";
    }
}

// ---- Round trips ----

template <typename T>
void expectSame(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, float>)
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b)) << a << " vs " << b;
    else
        EXPECT_EQ(a, b);
}

template <typename T>
void expectSame(const std::vector<T>& a, const std::vector<T>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) expectSame<T>(a[i], b[i]);
}

template <typename T>
void roundTrip(const std::vector<T>& values) {
    SCOPED_TRACE(testing::Message() << "values of " << save_detail::Codec<T>().name());
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_TRUE(SaveFile::Save("v" + std::to_string(i), values[i], "round.txt"));
    const std::vector<T> none;
    const std::vector<T> one(values.begin(), values.begin() + 1);
    ASSERT_TRUE(SaveFile::SaveArray("array0", none, "round.txt"));
    ASSERT_TRUE(SaveFile::SaveArray("array1", one, "round.txt"));
    ASSERT_TRUE(SaveFile::SaveArray("arrayN", values, "round.txt"));
    ASSERT_TRUE(SaveFile::SaveList("list0", none, "round.txt"));
    ASSERT_TRUE(SaveFile::SaveList("listN", values, "round.txt"));

    SaveFile::DropCache();  // read back from the disk
    SaveReader reader("round.txt");
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto loaded = reader.Load<T>("v" + std::to_string(i));
        ASSERT_TRUE(loaded.has_value()) << i;
        expectSame<T>(*loaded, values[i]);
    }
    for (const auto& [tag, expected] : {std::pair{"array0", none}, {"array1", one}, {"arrayN", values}}) {
        const auto loaded = reader.LoadArray<T>(tag);
        ASSERT_TRUE(loaded.has_value()) << tag;
        expectSame(*loaded, expected);
    }
    for (const auto& [tag, expected] : {std::pair{"list0", none}, {"listN", values}}) {
        const auto loaded = reader.LoadList<T>(tag);
        ASSERT_TRUE(loaded.has_value()) << tag;
        expectSame(*loaded, expected);
    }
    std::filesystem::remove(SaveFile::PathOf("round.txt"));
}

TEST_F(SaveFileRecord, EveryValueTypeRoundTrips) {
    roundTrip<bool>({true, false, true});
    roundTrip<int>({-5, 0, 1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()});
    roundTrip<float>({0.1f, -3.25f, 1e-8f, -0.0f, std::numeric_limits<float>::denorm_min(),
                      std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()});
    roundTrip<std::string>({"True", "", "h\xC3\xA9llo \xE2\x9C\x93", std::string("nul\0inside", 10),
                            std::string(300, 'x')});
    roundTrip<SaveTestItem>({{true, 12, "authored"}, {false, -1, "authored"}, {true, 0, "authored"}});
    EXPECT_TRUE(LogLines().empty()) << LogLines().front().text;
}

TEST_F(SaveFileRecord, RecordTypeReadsOnlyItsAdapterFields) {
    ASSERT_TRUE(SaveFile::Save("item", SaveTestItem{true, 5, "saved title"}, "r.txt"));
    EXPECT_EQ(SaveFile::Load<SaveTestItem>("item", "r.txt"), (SaveTestItem{true, 5, "authored"}));

    SaveTestItem scene{false, 0, "from the scene"};
    ASSERT_TRUE(SaveFile::LoadInto("item", scene, "r.txt"));
    EXPECT_EQ(scene, (SaveTestItem{true, 5, "from the scene"}));

    // A failed read leaves the record untouched.
    SaveTestItem untouched{false, 3, "kept"};
    EXPECT_FALSE(SaveFile::LoadInto("missing", untouched, "r.txt"));
    EXPECT_EQ(untouched, (SaveTestItem{false, 3, "kept"}));
}

// ---- Types must match ----

TEST_F(SaveFileRecord, WrongTypeOrFormReadsAsAbsentAndIsLoggedOnce) {
    SaveWriter writer("m.txt");
    writer.Write("int", 1);
    writer.WriteArray("bools", std::vector<bool>{true});
    writer.WriteList("items", std::vector<SaveTestItem>{{true, 1, ""}});
    ASSERT_TRUE(writer.Commit(false));

    SaveReader reader("m.txt");
    ClearLog();
    EXPECT_FALSE(reader.Load<bool>("int"));
    EXPECT_FALSE(reader.Load<float>("int"));  // same width, other type
    EXPECT_FALSE(reader.LoadArray<int>("int"));
    EXPECT_EQ(LogLines().size(), 1u) << "one line per unreadable tag";
    EXPECT_TRUE(LogContains("\"int\" holds another type than System.Boolean"));

    EXPECT_FALSE(reader.Load<bool>("bools"));
    EXPECT_FALSE(reader.LoadArray<int>("bools"));
    EXPECT_FALSE(reader.LoadList<bool>("items"));
    EXPECT_FALSE(reader.Load<SaveTestItem>("items"));
    EXPECT_EQ(LogLines().size(), 3u);

    // The right type still reads; arrays and lists read back alike.
    EXPECT_EQ(reader.Load<int>("int"), 1);
    EXPECT_EQ(reader.LoadList<bool>("bools"), std::vector<bool>{true});
    EXPECT_EQ(reader.LoadArray<SaveTestItem>("items")->size(), 1u);

    EXPECT_FALSE(reader.Load<int>("absent"));
    EXPECT_TRUE(LogContains("has no readable record \"absent\""));
}

TEST_F(SaveFileRecord, UnregisteredTypeIsRefusedAndNothingIsCommitted) {
    struct Unregistered {
        int x = 0;
    };
    ASSERT_TRUE(SaveFile::Save("kept", 1, "u.txt"));
    const std::string before = read("u.txt");

    SaveWriter writer("u.txt");
    EXPECT_TRUE(writer.Write("kept", 2));
    EXPECT_FALSE(writer.Write("odd", Unregistered{}));
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(read("u.txt"), before);
    EXPECT_TRUE(hasErrorContaining("no save type is registered"));
    EXPECT_FALSE(SaveFile::Load<Unregistered>("kept", "u.txt"));
}

// ---- Merging by tag ----

TEST_F(SaveFileRecord, CommitMergesByTagKeepingWriteOrder) {
    SaveWriter first("s.txt");
    first.Write("A", 1);
    first.Write("B", std::string("b"));
    first.Write("C", true);
    ASSERT_TRUE(first.Commit());

    SaveWriter second("s.txt");
    second.Write("D", 4);
    second.Write("B", 22);  // replaced where it stands, with another type
    second.Write("E", 5);
    second.Write("D", 44);  // written twice: the last value, the first position
    ASSERT_TRUE(second.Commit());

    SaveFile::DropCache();
    SaveReader reader("s.txt");
    EXPECT_EQ(reader.Tags(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    EXPECT_EQ(reader.Load<int>("A"), 1);
    EXPECT_EQ(reader.Load<int>("B"), 22);
    EXPECT_EQ(reader.Load<bool>("C"), true);
    EXPECT_EQ(reader.Load<int>("D"), 44);
    EXPECT_EQ(reader.Load<int>("E"), 5);
    EXPECT_TRUE(reader.image()->complete());

    // The same save again changes no byte.
    const std::string bytes = read("s.txt");
    ASSERT_TRUE(second.Commit());
    EXPECT_EQ(read("s.txt"), bytes);
}

// The image a commit leaves in the cache is built from the writer's own
// records; it must be the one a fresh parse of the file gives.
void expectSameImage(const SaveFileImage& kept, const SaveFileImage& parsed) {
    ASSERT_EQ(kept.bytes(), parsed.bytes());
    EXPECT_TRUE(kept.complete());
    ASSERT_EQ(kept.records().size(), parsed.records().size());
    const auto offset = [](const SaveFileImage& image, std::string_view part) {
        return part.data() - image.bytes().data();
    };
    for (std::size_t i = 0; i < kept.records().size(); ++i) {
        const auto& a = kept.records()[i];
        const auto& b = parsed.records()[i];
        SCOPED_TRACE("record " + std::to_string(i) + " \"" + std::string(b.tag) + "\"");
        EXPECT_EQ(offset(kept, a.bytes), offset(parsed, b.bytes));
        EXPECT_EQ(a.bytes.size(), b.bytes.size());
        EXPECT_EQ(offset(kept, a.tag), offset(parsed, b.tag));
        EXPECT_EQ(a.tag, b.tag);
        EXPECT_EQ(offset(kept, a.value), offset(parsed, b.value));
        EXPECT_EQ(a.value.size(), b.value.size());
        EXPECT_EQ(a.collection, b.collection);
        EXPECT_EQ(a.typeHash, b.typeHash);
        // A tag found twice is found as its first in both.
        ASSERT_NE(kept.Find(a.tag), nullptr);
        EXPECT_EQ(offset(kept, kept.Find(a.tag)->bytes), offset(parsed, parsed.Find(b.tag)->bytes));
    }
}

TEST_F(SaveFileRecord, ImageKeptAfterACommitMatchesTheFile) {
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        const SaveReader cached("k.txt");
        ASSERT_NE(cached.image(), nullptr);
        const auto parsed = SaveReader::FromBytes(read("k.txt"), "k.txt");
        expectSameImage(*cached.image(), *parsed.image());
    };
    // A file written by someone else, with a tag twice.
    SaveWriter outside("x.txt");
    outside.Write("dup", 1);
    outside.WriteList("list", std::vector<std::string>{"a", ""});
    SaveWriter again("x.txt");
    again.Write("dup", 2);
    write("k.txt", outside.MergedWith(nullptr) + again.MergedWith(nullptr));
    ASSERT_EQ(SaveReader::FromBytes(read("k.txt"), "k.txt").image()->records().size(), 3u);

    // Enough records to outgrow the first sizes of every buffer, of every
    // form, some replacing records of the file.
    SaveWriter first("k.txt");
    for (int i = 0; i < 300; ++i) first.Write("n" + std::to_string(i), i);
    first.Write("dup", std::string("now a text"));
    first.Write("empty", std::string());
    first.WriteArray("none", std::vector<int>{});
    first.WriteArray("items", std::vector<SaveTestItem>{{true, 1, ""}, {false, 2, ""}});
    first.Write("\xC3\xA9t\xC3\xA9", 1.5f);
    first.Write("n7", -7);  // again: new bytes, first position
    ASSERT_TRUE(first.Commit(false));
    check("first commit");

    // Another writer in another order, fewer records: the rest are kept.
    SaveWriter second("k.txt");
    second.Write("items", std::string("replaced"));
    for (int i = 299; i >= 0; i -= 3) second.Write("n" + std::to_string(i), -i);
    second.Write("new", true);
    ASSERT_TRUE(second.Commit(false));
    check("second commit");
    ASSERT_TRUE(second.Commit(false));
    check("same commit again");

    // A damaged file is set aside; what could be read is kept.
    const std::string good = read("k.txt");
    write("k.txt", good.substr(0, good.size() / 2));
    SaveWriter third("k.txt");
    third.Write("n1", 100);
    ASSERT_TRUE(third.Commit(false));
    check("after a damaged file");
    EXPECT_EQ(SaveFile::Load<int>("n1", "k.txt"), 100);
}

// A writer that writes the file's tags again in their order, each once,
// commits its own bytes and index as they stand; one that repeats a tag or
// adds one goes through the merge. Either way the kept image is the file's.
TEST_F(SaveFileRecord, ImageKeptAfterARewriteInOrderMatchesTheFile) {
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        const SaveReader cached("k.txt");
        ASSERT_NE(cached.image(), nullptr);
        const auto parsed = SaveReader::FromBytes(read("k.txt"), "k.txt");
        expectSameImage(*cached.image(), *parsed.image());
        EXPECT_EQ(cached.image()->Find("never written"), nullptr);
    };
    const auto writeAll = [](SaveWriter& writer, int round) {
        for (int i = 0; i < 200; ++i) {
            const std::string tag = "t" + std::to_string(i);
            if (i % 3 == 0)
                writer.Write(tag, std::string(static_cast<std::size_t>((i + round) % 7), 'v'));
            else if (i % 3 == 1)
                writer.Write(tag, i * round);
            else
                writer.WriteList(tag, std::vector<bool>(static_cast<std::size_t>(round), true));
        }
    };
    SaveWriter fresh("k.txt");
    writeAll(fresh, 1);
    ASSERT_TRUE(fresh.Commit(false));
    check("a new file");

    SaveWriter same("k.txt");
    writeAll(same, 2);
    ASSERT_TRUE(same.Commit(false));
    check("the same tags in their order");
    SaveWriter alone("elsewhere.txt");
    writeAll(alone, 2);
    EXPECT_EQ(read("k.txt"), alone.MergedWith(nullptr));

    SaveWriter repeated("k.txt");
    writeAll(repeated, 3);
    repeated.Write("t5", 55);
    ASSERT_TRUE(repeated.Commit(false));
    check("a tag written twice");
    EXPECT_EQ(SaveFile::Load<int>("t5", "k.txt"), 55);

    SaveWriter longer("k.txt");
    writeAll(longer, 4);
    longer.Write("t200", 200);
    ASSERT_TRUE(longer.Commit(false));
    check("one tag more");

    SaveWriter shorter("k.txt");
    for (int i = 0; i < 100; ++i) shorter.Write("t" + std::to_string(i), -i);
    ASSERT_TRUE(shorter.Commit(false));
    check("the first tags only");
    EXPECT_EQ(SaveFile::Load<int>("t200", "k.txt"), 200) << "the others are kept";

    // The file changes on disk while a writer follows its last known form.
    SaveWriter fresher("k.txt");
    writeAll(fresher, 6);
    SaveWriter outside("x.txt");
    for (int i = 0; i < 50; ++i) outside.Write("t" + std::to_string(i * 3), std::string("outside"));
    write("k.txt", outside.MergedWith(nullptr));
    ASSERT_TRUE(fresher.Commit(false));
    check("the file changed behind the writer");
    EXPECT_EQ(SaveReader("k.txt").Tags().size(), 200u);
}

// A text whose tag is given in two parts is the record Write makes of the
// joined tag, whether the writer goes in step with the file, falls out of
// step part way, never was in step, or meets a tag or a text too long to
// frame in one go.
TEST_F(SaveFileRecord, TextWithATagInTwoPartsIsTheRecordOfTheJoinedTag) {
    struct Entry {
        std::string head, tail, value;
    };
    const char* const tails[] = {"variableName", "variableType", "variableValue", "variableScript"};
    // From record `changedFrom` on, other names, or the same names with
    // their fixed texts in another order.
    const auto entries = [&](int round, int changedFrom, bool names = true) {
        std::vector<Entry> list;
        for (int i = 0; i < 80; ++i) {
            const bool changed = i >= changedFrom;
            std::string head = (changed && names ? "Other" : "Obj") + std::to_string(i / 4);
            const char* tail = tails[(i + (changed && !names ? 1 : 0)) % 4];
            list.push_back({head, tail, std::string(static_cast<std::size_t>((i + round) % 9), 'v')});
        }
        return list;
    };
    std::vector<Entry> odd = entries(5, 80);
    odd[3] = {"", "noHead", "x"};
    odd[10] = {"noTail", "", ""};
    odd[20] = {std::string(130, 'h'), "longTag", "short"};
    odd[30] = {"Long", "Value", std::string(200, 'w')};
    odd.push_back(odd[7]);  // a tag written twice
    odd.back().value = "again";
    const struct {
        const char* step;
        std::vector<Entry> list;
    } rounds[] = {
        {"a new file", entries(1, 80)},
        {"the same tags in their order", entries(2, 80)},
        {"the same names, other fixed texts from record 52 on", entries(6, 52, false)},
        {"the same tags again", entries(7, 52, false)},
        {"out of step from record 40 on", entries(3, 40)},
        {"out of step from the first record", entries(4, 0)},
        {"empty parts, long tags and texts, a tag twice", odd},
    };
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.step);
        SaveWriter parts("parts.txt");
        SaveWriter joined("joined.txt");
        for (const Entry& e : round.list) {
            EXPECT_TRUE(parts.WriteText(e.head, e.tail, e.value));
            EXPECT_TRUE(joined.Write(e.head + e.tail, e.value));
        }
        ASSERT_TRUE(parts.Commit(false));
        ASSERT_TRUE(joined.Commit(false));
        ASSERT_EQ(read("parts.txt"), read("joined.txt"));
        expectSameImage(*SaveReader("parts.txt").image(),
                        *SaveReader::FromBytes(read("parts.txt"), "parts.txt").image());
        std::map<std::string, std::string> last;
        for (const Entry& e : round.list) last[e.head + e.tail] = e.value;
        const SaveReader reader("parts.txt");
        for (const auto& [tag, value] : last) EXPECT_EQ(reader.LoadText(tag), value) << tag;
    }
}

// A commit that stores the writer's bytes as they stand hands them over to
// the file's new image; a writer used again takes them back and goes on as
// if it had kept them.
TEST_F(SaveFileRecord, WriterUsedAgainAfterACommitGoesOnFromWhatItWrote) {
    const auto writeAll = [](SaveWriter& writer) {
        for (int i = 0; i < 100; ++i) writer.Write("t" + std::to_string(i), i);
    };
    const auto more = [](SaveWriter& writer) {
        writer.Write("t5", std::string("five"));
        writer.Write("extra", true);
    };
    const auto check = [&](const char* step, const std::string& expected) {
        SCOPED_TRACE(step);
        EXPECT_EQ(read("w.txt"), expected);
        expectSameImage(*SaveReader("w.txt").image(), *SaveReader::FromBytes(read("w.txt"), "w.txt").image());
    };
    SaveWriter plain("elsewhere.txt");
    writeAll(plain);
    SaveWriter extended("elsewhere.txt");
    writeAll(extended);
    more(extended);

    // A new file, then the same writer again: unchanged, then with more.
    SaveWriter first("w.txt");
    writeAll(first);
    ASSERT_TRUE(first.Commit(false));
    EXPECT_EQ(first.RecordCount(), 100u);
    ASSERT_TRUE(first.Commit(false));
    check("committed twice", plain.MergedWith(nullptr));
    EXPECT_EQ(first.MergedWith(nullptr), plain.MergedWith(nullptr));
    more(first);
    ASSERT_TRUE(first.Commit(false));
    check("more after the commit", extended.MergedWith(nullptr));

    // A writer that rewrites the file in its order, used again after it.
    SaveWriter again("w.txt");
    writeAll(again);
    more(again);
    ASSERT_TRUE(again.Commit(false));
    check("in the file's order", extended.MergedWith(nullptr));
    again.Write("t7", 70);
    ASSERT_TRUE(again.Commit(false));
    extended.Write("t7", 70);
    check("and again after it", extended.MergedWith(nullptr));
    EXPECT_EQ(again.RecordCount(), 101u);
}

// A record type that writes no bytes: a collection of it cannot be told apart
// from a shorter one, so the writer refuses it.
struct SaveTestNothing {
    bool operator==(const SaveTestNothing&) const = default;
};
class SaveTestNothingAdapter : public SaveTypeAdapter<SaveTestNothing> {
public:
    std::string_view TypeName() const override { return "SaveTestNothing"; }
    void Write(const SaveTestNothing&, SaveFieldWriter&) const override {}
    using SaveTypeAdapter<SaveTestNothing>::Read;
    void Read(SaveFieldReader&, SaveTestNothing&) const override {}
};
const SaveTypeRegistration<SaveTestNothing, SaveTestNothingAdapter> kSaveTestNothingType;

// A record type whose adapter gives up on some values.
struct SaveTestPicky {
    int value = 0;
    bool operator==(const SaveTestPicky&) const = default;
};
class SaveTestPickyAdapter : public SaveTypeAdapter<SaveTestPicky> {
public:
    std::string_view TypeName() const override { return "SaveTestPicky"; }
    void Write(const SaveTestPicky& p, SaveFieldWriter& writer) const override {
        writer.WriteInt(p.value);
        if (p.value < 0) writer.Fail();
    }
    using SaveTypeAdapter<SaveTestPicky>::Read;
    void Read(SaveFieldReader& reader, SaveTestPicky& p) const override { p.value = reader.ReadInt(); }
};
const SaveTypeRegistration<SaveTestPicky, SaveTestPickyAdapter> kSaveTestPickyType;

TEST_F(SaveFileRecord, ValueThatCannotBeEncodedIsDroppedAndBlocksTheCommit) {
    ASSERT_TRUE(SaveFile::Save("kept", 1, "f.txt"));
    const std::string before = read("f.txt");

    SaveWriter writer("f.txt");
    EXPECT_TRUE(writer.Write("a", 1));
    EXPECT_FALSE(writer.WriteArray("nothing", std::vector<SaveTestNothing>(2)));
    EXPECT_TRUE(hasErrorContaining("\"nothing\": the value is too large to encode"));
    EXPECT_TRUE(writer.Write("b", std::string("after")));
    EXPECT_TRUE(writer.Write("picky", SaveTestPicky{5}));
    EXPECT_FALSE(writer.Write("picky", SaveTestPicky{-5}));  // the value before stays
    EXPECT_FALSE(writer.Write("other", SaveTestPicky{-1}));
    EXPECT_TRUE(writer.Write("c", 3));
    EXPECT_TRUE(writer.failed());
    EXPECT_EQ(writer.RecordCount(), 4u);

    // The refused values left nothing behind among the others.
    SaveWriter clean("f.txt");
    clean.Write("a", 1);
    clean.Write("b", std::string("after"));
    clean.Write("picky", SaveTestPicky{5});
    clean.Write("c", 3);
    EXPECT_EQ(writer.MergedWith(nullptr), clean.MergedWith(nullptr));

    ClearLog();
    EXPECT_FALSE(writer.Commit(false));
    EXPECT_TRUE(hasErrorContaining("not saved"));
    EXPECT_EQ(read("f.txt"), before);
}

TEST_F(SaveFileRecord, ReaderSeesEveryChangeOfTheFile) {
    ASSERT_TRUE(SaveFile::Save("n", 1, "c.txt"));
    const SaveReader a("c.txt");
    const SaveReader b("c.txt");
    EXPECT_EQ(a.image(), b.image()) << "an unchanged file is parsed once";

    // Replaced by someone else: a new file.
    SaveWriter other("other.txt");
    other.Write("n", 2);
    write("c.txt", other.MergedWith(nullptr));
    EXPECT_EQ(SaveFile::Load<int>("n", "c.txt"), 2);

    // Rewritten in place, same size.
    other.Write("n", 3);
    {
        std::FILE* f = std::fopen(at("c.txt").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        const std::string bytes = other.MergedWith(nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    EXPECT_EQ(SaveFile::Load<int>("n", "c.txt"), 3);

    // The reader made before keeps the content it was opened on.
    EXPECT_EQ(a.Load<int>("n"), 1);
}

}  // namespace
}  // namespace keld
