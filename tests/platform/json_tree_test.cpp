// The flat JSON document holds what nlohmann's parser makes of the same text
// (kinds, values, key order, the last of equal keys) and refuses the same
// text with the same message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json_tree.h"

namespace keld {
namespace {

using Json = nlohmann::json;

// Equal down to the kind of every number and the sign of a zero.
::testing::AssertionResult Same(const Json& a, const Json& b, const std::string& at = "$") {
    // The kinds are compared first because nlohmann's own equality lets numbers of different kinds
    // be equal: 7 is unsigned, -7 is signed and 7.0 is floating point, and a plain comparison
    // would take 7 and 7.0 as the same.
    if (a.type() != b.type())
        return ::testing::AssertionFailure() << at << ": " << a.type_name() << " vs " << b.type_name() << " ("
                                             << a.dump() << " vs " << b.dump() << ")";
    if (a.is_array()) {
        // Sizes are settled before the items, so that the one index below is in range for both
        // lists.
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": sizes differ";
        for (std::size_t i = 0; i < a.size(); ++i)
            if (auto r = Same(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r) return r;
        return ::testing::AssertionSuccess();
    }
    if (a.is_object()) {
        auto ia = a.begin();
        auto ib = b.begin();
        // Both objects hold their members sorted by key, so walking them side by side pairs equal
        // keys, and the first pair that differs names the path where the trees part.
        for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
            if (ia.key() != ib.key()) return ::testing::AssertionFailure() << at << ": key " << ia.key() << " vs " << ib.key();
            if (auto r = Same(ia.value(), ib.value(), at + "." + ia.key()); !r) return r;
        }
        // Every shared pair was equal here, so one object being longer is the remaining way to
        // differ.
        if (ia != a.end() || ib != b.end()) return ::testing::AssertionFailure() << at << ": member counts differ";
        return ::testing::AssertionSuccess();
    }
    // What is left is a scalar. The written forms are compared because -0.0 equals 0.0 as a
    // number, while the dumps "-0.0" and "0.0" differ.
    if (a.dump() != b.dump()) return ::testing::AssertionFailure() << at << ": " << a.dump() << " vs " << b.dump();
    return ::testing::AssertionSuccess();
}

struct TextCase {
    const char* name;
    std::string text;
};
// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// case.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class JsonTreeText : public ::testing::TestWithParam<TextCase> {};

// nlohmann's parser is run on the same text at test time and sets the expectation, so no values or
// messages are written down in the table.
TEST_P(JsonTreeText, ReadsAsNlohmannReadsIt) {
    const std::string& text = GetParam().text;
    std::string expectedError;
    Json expected;
    // Both syntax errors and numbers out of range, such as 1e400, derive from the exception type
    // caught here. An empty expectedError afterwards means that nlohmann accepted the text.
    try {
        expected = Json::parse(text);
    } catch (const Json::exception& e) {
        expectedError = e.what();
    }
    const JsonTreeRead read = JsonTree::Parse(text);
    const auto& tree = read.tree;
    const std::string& error = read.error;
    if (!expectedError.empty()) {
        EXPECT_FALSE(tree.has_value());
        EXPECT_EQ(error, expectedError);
        return;
    }
    // This has to stop the test on failure, since the next lines read through the optional.
    ASSERT_TRUE(tree.has_value()) << error;
    EXPECT_TRUE(Same(tree->root().ToJson(), expected));
    // And back again from the parsed value, as scenes made in code are read.
    EXPECT_TRUE(Same(JsonTree::FromJson(expected).root().ToJson(), expected));
}

// The two groups are for the reader alone; nlohmann's verdict decides which branch a text takes.
// At the edges of whole numbers the kind changes: 18446744073709551615 still fits in 64 unsigned
// bits, and one more is read as floating point.
const TextCase kTexts[] = {
    // Read.
    {"Nested", R"({"a":[1,[2,[3,{"b":{}}]],[]],"c":{"d":null,"e":true,"f":false}})"},
    {"KeysInOrderLastOfEqualKeysKept", R"({"zeta":1,"alpha":2,"mid":{"y":1,"x":2},"alpha":3,"zeta":{"again":true}})"},
    {"ManyKeysOutOfOrder", [] {
         std::string t = "{";
         // Sixty members share 37 keys, so 23 keys come twice and the later, smaller value must
         // win: "k23" is written with 60 and then with 23, and 23 is kept. The last member, i = 1,
         // gets no comma.
         for (int i = 60; i > 0; --i) t += "\"k" + std::to_string(i % 37) + "\":" + std::to_string(i) + (i > 1 ? "," : "");
         return t + "}";
     }()},
    {"StringsWithBracesBracketsAndEscapedQuotes", R"(["{", "}", "[", "]", "\"}]", "a\\", "\\\"", "x\"{\"y"])"},
    {"Escapes", R"(["\b\f\n\r\t\/", "\u0041\u00e9\u20ac", "\ud83d\ude00", "nul\u0000in", "\uFFFF"])"},
    {"Utf8", "[\"caf\xC3\xA9\", \"\xE2\x82\xAC\", \"\xF0\x9F\x98\x80\", \"\xEF\xBF\xBD\", \"\x7F\"]"},
    {"ByteOrderMark", "\xEF\xBB\xBF {\"a\": 1}"},
    {"Whitespace", " \t\r\n[ 1 ,\n2\t]\r\n "},
    {"Numbers", "[0, -0, 7, -7, 1.5, -0.0, 1e5, 1E+5, -1e-3, 2.5e-308, 123456789.123456789]"},
    {"WholeNumbersAtTheEdges",
     "[18446744073709551615, 18446744073709551616, 9223372036854775807, -9223372036854775808, "
     "-9223372036854775809, 100000000000000000000000]"},
    {"TinyNumbers", "[1e-400, 4.9e-324, 1e-310, -1e-400]"},
    {"Scalars", "\"just a string\""},
    {"EmptyContainers", "[{}, [], {\"\": []}]"},
    // Refused.
    {"Empty", ""},
    {"OnlySpace", "   "},
    {"Unclosed", R"({ "objects": [ { "name": "Early" } )"},
    {"TrailingCommaInList", "[1, 2,]"},
    {"TrailingCommaInObject", R"({"a": 1,})"},
    {"MissingColon", R"({"a" 1})"},
    {"KeyNotAString", R"({1: 2})"},
    {"LeadingZero", "[01]"},
    {"BareDot", "[1.]"},
    {"DotFirst", "[.5]"},
    {"LoneMinus", "[-]"},
    {"PlusSign", "[+1]"},
    {"BadWord", "[tru]"},
    {"WordRunOn", "[truex]"},
    {"BadEscape", R"(["\x"])"},
    {"ShortUnicodeEscape", R"(["\u12"])"},
    {"LoneHighSurrogate", R"(["\ud800"])"},
    {"HighSurrogateThenOther", R"(["\ud800\u0041"])"},
    {"LoneLowSurrogate", R"(["\udc00"])"},
    {"RawControlCharacter", "[\"a\tb\"]"},
    {"OverlongUtf8", "[\"\xC0\x80\"]"},
    {"EncodedSurrogate", "[\"\xED\xA0\x80\"]"},
    {"CutUtf8", "[\"\xE2\x82\"]"},
    {"ByteAboveF4", "[\"\xF5\x80\x80\x80\"]"},
    {"NumberOverflow", "[1e400]"},
    {"TrailingText", "{} x"},
    {"TwoValues", "1 2"},
    {"BrokenByteOrderMark", "\xEF\xBB{}"},
    {"UnclosedString", "[\"abc"},
};
// The case names become parts of test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Json, JsonTreeText, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The items of the one list, read whole.
std::vector<Json> ItemsReadWhole(const std::string& text) {
    const JsonTreeRead read = JsonTree::Parse(text);
    const auto& tree = read.tree;
    const std::string& error = read.error;
    // A fatal assertion can't be used in a function that returns a value, so the failure is noted
    // here and the empty list is returned below.
    EXPECT_TRUE(tree) << error;
    std::vector<Json> items;
    if (!tree) return items;
    // Find gives an optional, and the loop tests it each time round, so a text without "objects"
    // yields no items.
    const auto list = tree->root().Find("objects");
    for (std::size_t i = 0; list && i < list->size(); ++i) items.push_back(list->Item(i).ToJson());
    return items;
}

std::vector<Json> ItemsReadInPieces(const std::string& text, std::size_t pieces, std::size_t* partsRead) {
    // Each part is a tree of its own with a list at its root, so joining the parts in order should
    // rebuild the one list. No parts at all means that the text was refused.
    const std::vector<JsonTree> parts = JsonTree::ParseListInPieces(text, "objects", pieces);
    *partsRead = parts.size();
    std::vector<Json> items;
    for (const JsonTree& part : parts)
        for (std::size_t i = 0; i < part.root().size(); ++i) items.push_back(part.root().Item(i).ToJson());
    return items;
}

// Read in up to `pieces` parts, at least `atLeast` of them, the text gives the whole reading's items in order.
void ExpectPartsGiveTheWhole(const std::string& text, const std::vector<Json>& whole, std::size_t pieces,
                             std::size_t atLeast) {
    std::size_t parts = 0;
    const std::vector<Json> pieced = ItemsReadInPieces(text, pieces, &parts);
    EXPECT_GE(parts, atLeast) << pieces;
    EXPECT_LE(parts, pieces);
    // The sizes must agree before the loop indexes both lists by the same number. A mismatch
    // leaves this helper, and the caller goes on to its next number of pieces.
    ASSERT_EQ(pieced.size(), whole.size()) << pieces;
    for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_TRUE(Same(pieced[i], whole[i])) << pieces << " item " << i;
}

TEST(JsonTreePieces, GiveTheItemsOfTheWholeInOrderWhereverTheCutsFall) {
    // Items whose strings hold what the cutting looks for.
    std::string items;
    // The separators vary as well: every third item is preceded by a comma with space and a line
    // break around it, the others by a bare comma.
    for (int i = 0; i < 40; ++i) {
        if (i) items += i % 3 ? "," : " ,\n ";
        items += R"({"name": "n)" + std::to_string(i) + R"(,{[\"]}\\", "k": [)" + std::to_string(i) +
                 R"(, {"deep": [[], {}]}], "s": "],\"[", "z": "\u00e9,"})";
    }
    const std::string text = "\xEF\xBB\xBF { \"objects\" : [ " + items + " ] } \n";
    const std::vector<Json> whole = ItemsReadWhole(text);
    ASSERT_EQ(whole.size(), 40u);
    // Asking for 100 pieces of 40 items is allowed. The result may have fewer parts than asked,
    // but at least two, so that a cut is really made.
    for (std::size_t pieces : {2u, 3u, 5u, 8u, 40u, 100u}) ExpectPartsGiveTheWhole(text, whole, pieces, 2);
}

TEST(JsonTreePieces, CutsFallBetweenItemsWhereverQuotesAndBackslashesMeetTheEdgesOfTheBlocksRead) {
    // Runs of backslashes and escaped quotes, braces and commas in strings,
    // shifted one byte further item by item so that each lands on every
    // place of the blocks the text is read in; and an item that is a string
    // ending in a backslash, and one whose string holds a whole fake item.
    std::string items;
    for (int i = 0; i < 200; ++i) {
        if (i) items += ",";
        const std::string pad(static_cast<std::size_t>(i % 67), 'x');
        // The run is written twice, which keeps the count of backslashes even (0, 2, 4, 6 or 8).
        // The quote after it therefore stays escaped by its own backslash and the string stays
        // open over the fake item border.
        const std::string run(static_cast<std::size_t>(i % 5), '\\');
        items += R"({"p": ")" + pad + run + run + R"(\"},{\\", "k": [)" + std::to_string(i) + R"(, "\\", "]"]})";
        if (i % 7 == 0) items += R"(, "\\\\", ")" + pad + R"(\",{\"a\": [1, 2]},{")";
    }
    const std::string text = "{\"objects\": [" + items + "]}";
    const std::vector<Json> whole = ItemsReadWhole(text);
    // The 200 objects are joined by two strings for each i divisible by 7; there are 29 of those
    // from 0 to 196, so 200 + 58 = 258.
    ASSERT_EQ(whole.size(), 258u);
    for (std::size_t pieces : {2u, 7u, 16u, 61u, 258u, 500u})
        ExpectPartsGiveTheWhole(text, whole, pieces, std::min<std::size_t>(pieces, 20));
}

TEST(JsonTreePieces, AreRefusedForAnyOtherFormOrAnyFaultSoTheWholeIsRead) {
    const std::string items = R"({"a": 1}, {"b": "x,y"}, {"c": [1, 2]}, {"d": {}})";
    // Some of these texts are valid JSON in another form and some are broken. In
    // "BracketsOutOfStep" the opening and closing marks balance in number but not in nesting, so
    // counting them alone would not notice.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"AnotherKeyFirst", R"({"name": "x", "objects": [)" + items + "]}"},
        {"AnotherKeyAfter", R"({"objects": [)" + items + R"(], "objects": []})"},
        {"EscapedKey", R"({"obj\u0065cts": [)" + items + "]}"},
        {"NotAList", R"({"objects": {"a": [)" + items + "]}}"},
        {"TextAfter", R"({"objects": [)" + items + "]} x"},
        {"EmptyList", R"({"objects": [ ]})"},
        {"OneItem", R"({"objects": [{"a": [1, 2, 3, 4, 5, 6, 7, 8, 9]}]})"},
        {"TwoCommas", R"({"objects": [{"a": 1}, {"b": 2},, {"c": 3}, {"d": 4}]})"},
        {"TrailingComma", R"({"objects": [)" + items + ",]}"},
        {"FaultInTheLastPart", R"({"objects": [)" + items + R"(, {"e": tru}]})"},
        {"UnclosedStringSwallowingTheCuts", R"({"objects": [{"a": "1}, {"b": 2}, {"c": 3}, {"d": 4}]})"},
        {"BracketsOutOfStep", R"({"objects": [{"a": [1}, {"b": 2]}, {"c": 3}, {"d": 4}]})"},
    };
    for (const auto& c : cases) {
        std::size_t parts = 0;
        const std::vector<Json> pieced = ItemsReadInPieces(c.text, 4, &parts);
        EXPECT_EQ(parts, 0u) << c.name;
    }
}

TEST(JsonTree, ObjectsAreReadByKeyInKeyOrder) {
    const JsonTreeRead read = JsonTree::Parse(R"({"b": 1, "a": "x\"y", "b": [true, 2.5], "c": {}})");
    const auto& tree = read.tree;
    const std::string& error = read.error;
    ASSERT_TRUE(tree) << error;
    const JsonTree::Value root = tree->root();
    ASSERT_EQ(root.size(), 3u);
    // The text gives b, a, b, c. The positions follow the sorted keys, and the repeated "b" takes
    // one place with its later value, the list.
    EXPECT_EQ(root.Key(0), "a");
    EXPECT_EQ(root.Key(1), "b");
    EXPECT_EQ(root.Key(2), "c");
    EXPECT_EQ(root.Find("a")->String(), "x\"y");
    const auto b = root.Find("b");
    ASSERT_TRUE(b && b->IsList());
    ASSERT_EQ(b->size(), 2u);
    EXPECT_TRUE(b->Item(0).Bool());
    EXPECT_EQ(b->Item(1).Number(), 2.5);
    EXPECT_FALSE(root.Find("d"));
    EXPECT_FALSE(b->Find("a")) << "a list has no keys";
}

TEST(JsonTree, DeeplyNestedValuesConvertWithoutRecursing) {
    constexpr int kDepth = 200000;
    const std::string text = std::string(kDepth, '[') + std::string(kDepth, ']');
    const JsonTreeRead read = JsonTree::Parse(text);
    const auto& tree = read.tree;
    const std::string& error = read.error;
    ASSERT_TRUE(tree) << error;
    const Json j = tree->root().ToJson();
    const Json* inner = &j;
    // The outermost list counts as the first level, and the walk stops at the innermost, which is
    // empty. It is a loop because a recursive walk like Same would go 200000 calls deep.
    int depth = 1;
    while (!inner->empty()) {
        inner = &(*inner)[0];
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
}

}  // namespace
}  // namespace keld
