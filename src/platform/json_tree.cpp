/*
 * Turns JSON text into flat arrays of nodes, list items and object members that refer to one
 * another by index, with strings kept as offsets into the source text or into a buffer of decoded
 * text. A strict hand-written reader goes first; text it refuses is read again from the start by
 * nlohmann's parser, and both drive the same builder. The builder parks a container's children on
 * a stack and moves them into one contiguous run when the container closes. A document that is one
 * long list can also be cut at its top-level commas and read on several threads, giving one tree
 * per piece. Further down, nlohmann values are converted to trees and back.
 */
#include "platform/json_tree.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace keld {

using Json = nlohmann::json;

// Collects values in document order: scalars become nodes at once, a list's
// items and an object's members wait on a stack until it closes.
class JsonTree::Builder {
public:
    explicit Builder(JsonTree& tree) : tree_(tree) {}

    void Null() { Add(Node{}); }
    void Bool(bool b) {
        Node n;
        n.kind = Kind::Bool;
        n.boolean = b;
        Add(n);
    }
    void Integer(std::int64_t v) {
        Node n;
        n.kind = Kind::Integer;
        n.integer = v;
        Add(n);
    }
    void Unsigned(std::uint64_t v) {
        Node n;
        n.kind = Kind::Unsigned;
        n.whole = v;
        Add(n);
    }
    void Float(double v) {
        Node n;
        n.kind = Kind::Float;
        n.number = v;
        Add(n);
    }
    void String(TextRef t) {
        Node n;
        n.kind = Kind::String;
        n.text = t;
        Add(n);
    }
    // Holds the key until the next value is added. A nested container takes its key when it opens,
    // so keys read inside it may overwrite this field without harm.
    void Key(TextRef t) { key_ = t; }
    void StartList() { Open(Kind::List); }
    void StartObject() { Open(Kind::Object); }
    // Lists nested in this one have already taken their entries off the stack, so what lies above
    // o.start is exactly this list's direct items. For [1,[2,3]] the nodes are 0 to 4 and the
    // stack reaches 1,2,3,4; the inner list moves 3,4 out, then the outer one moves 1,2, leaving
    // the tree's items as 3,4,1,2.
    void EndList() {
        const Open_ o = open_.back();
        open_.pop_back();
        Node& n = tree_.nodes_[o.node];
        n.children.first = static_cast<std::uint32_t>(tree_.items_.size());
        n.children.count = static_cast<std::uint32_t>(items_.size() - o.start);
        tree_.items_.insert(tree_.items_.end(), items_.begin() + static_cast<std::ptrdiff_t>(o.start), items_.end());
        items_.resize(o.start);
    }
    // Sorts the object's members by key, drops duplicates and copies the rest into the tree.
    // Find's binary search depends on the keys being in order and unique.
    void EndObject() {
        const Open_ o = open_.back();
        open_.pop_back();
        const auto begin = members_.begin() + static_cast<std::ptrdiff_t>(o.start);
        // In key order, as an ordered map holds them; of equal keys the last stays.
        const auto less = [this](const MemberRef& a, const MemberRef& b) { return tree_.Text(a.key) < tree_.Text(b.key); };
        // Both branches must be stable: the pass below keeps the last of equal keys, and that is
        // the last in the document only if equal keys stay in document order. The insertion sort
        // costs a single pass when a small object is already in order.
        if (members_.end() - begin > 32) {
            std::stable_sort(begin, members_.end(), less);
        } else {
            // An empty object starts at begin itself, since begin + 1 would lie past the end of
            // the stack.
            for (auto it = begin + (begin == members_.end() ? 0 : 1); it < members_.end(); ++it)
                for (auto at = it; at != begin && less(*at, *(at - 1)); --at) std::iter_swap(at, at - 1);
        }
        auto out = begin;
        // Compacts in place, skipping an entry whose successor has the same key.
        // {"a":1,"b":2,"a":3} sorts to a:1, a:3, b:2 and leaves a:3, b:2 with a count of 2. The
        // node of the dropped value stays in nodes_ with nothing referring to it.
        for (auto it = begin; it != members_.end(); ++it) {
            if (it + 1 != members_.end() && tree_.Text((it + 1)->key) == tree_.Text(it->key)) continue;
            *out++ = *it;
        }
        Node& n = tree_.nodes_[o.node];
        n.children.first = static_cast<std::uint32_t>(tree_.members_.size());
        n.children.count = static_cast<std::uint32_t>(out - begin);
        tree_.members_.insert(tree_.members_.end(), begin, out);
        members_.resize(o.start);
    }

    // Copies text into the tree's decoded buffer and returns where it lies. An offset is used
    // because appending may reallocate the buffer, which would break a pointer; the decoded flag
    // tells this offset from one into the source.
    TextRef Decoded(std::string_view s) {
        TextRef t;
        t.offset = static_cast<std::uint32_t>(tree_.decoded_.size());
        t.length = static_cast<std::uint32_t>(s.size());
        t.decoded = 1;
        tree_.decoded_.append(s);
        return t;
    }

private:
    // A container that has not closed yet: its node, the height of its stack when it opened, and
    // whether that stack is members_ or items_.
    struct Open_ {
        std::uint32_t node;
        std::size_t start;
        bool object;
    };

    // Appends the node and files its index with the innermost open container, under the pending
    // key if that is an object. The document's first value has no container around it and gets
    // index 0.
    std::uint32_t Add(const Node& n) {
        const auto index = static_cast<std::uint32_t>(tree_.nodes_.size());
        tree_.nodes_.push_back(n);
        if (!open_.empty()) {
            if (open_.back().object) members_.push_back(MemberRef{key_, index});
            else items_.push_back(index);
        }
        return index;
    }
    void Open(Kind kind) {
        Node n;
        n.kind = kind;
        n.children = {0, 0};
        // The container must be added before it is pushed, so that it is filed with its parent and
        // not with itself. The start height is read afterwards too: taken earlier, a list within a
        // list would count itself among its own items.
        const std::uint32_t index = Add(n);
        open_.push_back(Open_{index, kind == Kind::Object ? members_.size() : items_.size(), kind == Kind::Object});
    }

    JsonTree& tree_;
    std::vector<Open_> open_;
    // Shared by all open containers: the entries of an inner one lie above those of the one around
    // it.
    std::vector<std::uint32_t> items_;
    std::vector<MemberRef> members_;
    TextRef key_{};
};

// A strict reader of the common case. It refuses whatever nlohmann's parser
// refuses, and more: anything it refuses is read again by that parser.
class JsonTree::QuickReader {
public:
    // The pointers run into the tree's source text, which must not change or move while the reader
    // is in use.
    QuickReader(const JsonTree& tree, Builder& out)
        : out_(out), begin_(tree.source_.data()), p_(begin_), end_(begin_ + tree.source_.size()) {}

    // True when exactly one value fills the text, apart from white space and a leading byte order
    // mark. Nesting is kept in a vector instead of by recursion, so deep content does not use up
    // the call stack. After a refusal the builder's tree holds a partial result that the caller
    // has to discard.
    bool Read() {
        // Skips a UTF-8 byte order mark. String offsets are still counted from begin_, so they
        // include these three bytes.
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        std::vector<bool> inObject;
        for (;;) {
            SkipSpace();
            if (p_ == end_) return false;
            bool haveValue = true;
            switch (*p_) {
                case '{':
                case '[': {
                    const bool object = *p_ == '{';
                    ++p_;
                    object ? out_.StartObject() : out_.StartList();
                    SkipSpace();
                    // An empty container has to be recognised here, since past this point a value
                    // or key must follow. That also refuses trailing commas: after the comma in
                    // [1,] the outer loop wants a value and finds a bracket.
                    if (p_ < end_ && *p_ == (object ? '}' : ']')) {
                        ++p_;
                        object ? out_.EndObject() : out_.EndList();
                    } else {
                        inObject.push_back(object);
                        if (object && !Key()) return false;
                        haveValue = false;
                    }
                    break;
                }
                default:
                    if (!Scalar()) return false;
            }
            if (!haveValue) continue;
            // After a value: a comma, the end of what holds it, or the end of the text.
            for (;;) {
                SkipSpace();
                // With nothing left open the document is complete, and anything but white space
                // after it is a refusal.
                if (inObject.empty()) return p_ == end_;
                if (p_ == end_) return false;
                if (*p_ == ',') {
                    ++p_;
                    if (inObject.back() && !Key()) return false;
                    break;
                }
                // The closing mark must match the innermost container. A closed container is
                // itself a finished value, so the loop goes round again and a run such as ]]} is
                // handled without returning to the outer loop.
                if (*p_ != (inObject.back() ? '}' : ']')) return false;
                ++p_;
                if (inObject.back()) out_.EndObject();
                else out_.EndList();
                inObject.pop_back();
            }
        }
    }

private:
    void SkipSpace() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool Key() {
        SkipSpace();
        TextRef key;
        if (p_ == end_ || *p_ != '"' || !StringText(key)) return false;
        SkipSpace();
        if (p_ == end_ || *p_ != ':') return false;
        ++p_;
        out_.Key(key);
        return true;
    }

    // Needs at least one byte at p_, which Read has checked. Dispatches on the first byte and
    // hands the builder a value only once it has been read whole.
    bool Scalar() {
        const char c = *p_;
        if (c == '"') {
            TextRef t;
            if (!StringText(t)) return false;
            out_.String(t);
            return true;
        }
        if (c == '-' || (c >= '0' && c <= '9')) return Number();
        if (Word("true")) { out_.Bool(true); return true; }
        if (Word("false")) { out_.Bool(false); return true; }
        if (Word("null")) { out_.Null(); return true; }
        return false;
    }

    // The length is compared first so that memcmp cannot run past the end. What follows the word
    // is left to Read, which refuses the x in truex because it is neither a comma nor a closing
    // mark.
    bool Word(std::string_view w) {
        if (static_cast<std::size_t>(end_ - p_) < w.size() || std::memcmp(p_, w.data(), w.size()) != 0) return false;
        p_ += w.size();
        return true;
    }

    static bool Digit(char c) { return c >= '0' && c <= '9'; }

    // Walks the JSON number grammar first and converts afterwards. A leading zero ends the integer
    // part at once, so in 01 the 1 is left over and Read refuses it.
    bool Number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_) return false;
        if (*p_ == '0') ++p_;
        else if (*p_ >= '1' && *p_ <= '9') while (p_ < end_ && Digit(*p_)) ++p_;
        else return false;
        bool whole = true;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ < end_ && Digit(*p_)) ++p_;
            whole = false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !Digit(*p_)) return false;
            while (p_ < end_ && Digit(*p_)) ++p_;
            whole = false;
        }
        // Without a fraction or exponent the number stays exact: non-negative values become
        // Unsigned, negative ones Integer, and -0 becomes Integer 0.
        if (whole) {
            std::uint64_t v = 0;
            bool fits = true;
            for (const char* d = start + (negative ? 1 : 0); d < p_; ++d) {
                const auto digit = static_cast<std::uint64_t>(*d - '0');
                // Tests for overflow before multiplying, as unsigned arithmetic would wrap
                // silently. With v at 1844674407370955161 a digit 5 still fits, giving the largest
                // 64-bit value, while a digit 6 lowers the limit to 1844674407370955160 and fails.
                if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) { fits = false; break; }
                v = v * 10 + digit;
            }
            if (fits && !negative) { out_.Unsigned(v); return true; }
            constexpr std::uint64_t kMostNegative = std::uint64_t{1} << 63;
            if (fits && v <= kMostNegative) {
                // The magnitude 2^63 has no positive counterpart in int64_t, so it is mapped to
                // the minimum directly instead of being cast and negated.
                out_.Integer(v == kMostNegative ? std::numeric_limits<std::int64_t>::min()
                                                : -static_cast<std::int64_t>(v));
                return true;
            }
            // Too large for 64 bits: a double, as below.
        }
        double d = 0.0;
        // Converts the whole token, sign included, and does not depend on the locale.
        const auto r = std::from_chars(start, p_, d);
        // Out of range (or an overflow nlohmann reports): let it decide.
        if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(d)) return false;
        out_.Float(d);
        return true;
    }

    // A string from its opening quote: in place when it holds no escapes.
    bool StringText(TextRef& t) {
        // Expects p_ on the opening quote and leaves it just past the closing one. Plain ASCII is
        // only scanned, and the result points into the source without a copy.
        const char* s = ++p_;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                t.offset = static_cast<std::uint32_t>(s - begin_);
                t.length = static_cast<std::uint32_t>(p_ - s);
                t.decoded = 0;
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            // The first backslash or non-ASCII byte hands over to the slower path, which gets the
            // start of the string so it can take up what was already scanned.
            if (c == '\\' || c >= 0x80) return SlowString(s, t);
            ++p_;
        }
        return false;
    }

    static bool In(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

    // The bytes of one UTF-8 sequence from `p_` checked as nlohmann checks them.
    bool Utf8() {
        // Reads past the end come back as 0, which none of the ranges below admits, so a sequence
        // cut off by the end of the text is refused without touching memory beyond it.
        const auto b = [this](std::ptrdiff_t i) {
            return i < end_ - p_ ? static_cast<unsigned char>(p_[i]) : static_cast<unsigned char>(0);
        };
        const unsigned char c = b(0);
        int n = 0;
        // The second byte's range is narrower after some lead bytes: E0 and F0 exclude overlong
        // forms, ED excludes surrogates, and F4 excludes code points above U+10FFFF. Lead bytes
        // that match no branch, such as C0 or F5, leave n at 0.
        if (In(c, 0xC2, 0xDF)) n = In(b(1), 0x80, 0xBF) ? 2 : 0;
        else if (c == 0xE0) n = In(b(1), 0xA0, 0xBF) && In(b(2), 0x80, 0xBF) ? 3 : 0;
        else if (In(c, 0xE1, 0xEC) || In(c, 0xEE, 0xEF)) n = In(b(1), 0x80, 0xBF) && In(b(2), 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xED) n = In(b(1), 0x80, 0x9F) && In(b(2), 0x80, 0xBF) ? 3 : 0;
        else if (c == 0xF0) n = In(b(1), 0x90, 0xBF) && In(b(2), 0x80, 0xBF) && In(b(3), 0x80, 0xBF) ? 4 : 0;
        else if (In(c, 0xF1, 0xF3)) n = In(b(1), 0x80, 0xBF) && In(b(2), 0x80, 0xBF) && In(b(3), 0x80, 0xBF) ? 4 : 0;
        else if (c == 0xF4) n = In(b(1), 0x80, 0x8F) && In(b(2), 0x80, 0xBF) && In(b(3), 0x80, 0xBF) ? 4 : 0;
        if (n == 0) return false;
        p_ += n;
        return true;
    }

    // Reads four hex digits of either case, so 00e9 gives 0xE9. On failure p_ may have moved part
    // of the way, which does no harm because a refusal ends the whole read.
    bool Hex4(std::uint32_t& v) {
        if (end_ - p_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p_++;
            v <<= 4;
            if (c >= '0' && c <= '9') v |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') v |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= static_cast<std::uint32_t>(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    // Writes the code point in one to four bytes: U+00E9 becomes C3 A9. The caller has already
    // combined surrogate pairs and refused lone ones.
    void AppendUtf8(std::uint32_t cp) {
        if (cp < 0x80) {
            scratch_ += static_cast<char>(cp);
        } else if (cp < 0x800) {
            scratch_ += static_cast<char>(0xC0 | (cp >> 6));
            scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            scratch_ += static_cast<char>(0xE0 | (cp >> 12));
            scratch_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            scratch_ += static_cast<char>(0xF0 | (cp >> 18));
            scratch_ += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            scratch_ += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            scratch_ += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Escapes and multi-byte characters, from `s` (just after the quote).
    bool SlowString(const char* s, TextRef& t) {
        // Starts with the bytes StringText had already passed. The buffer is a member so that its
        // capacity is reused from one string to the next.
        scratch_.assign(s, p_);
        bool escaped = false;
        while (p_ < end_) {
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                // Only an escape makes the text differ from the source. Multi-byte characters
                // needed checking but are unchanged, so such a string still refers to the source
                // and the scratch copy is dropped.
                if (escaped) {
                    t = out_.Decoded(scratch_);
                } else {
                    t.offset = static_cast<std::uint32_t>(s - begin_);
                    t.length = static_cast<std::uint32_t>(p_ - s);
                    t.decoded = 0;
                }
                ++p_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const char* from = p_;
                if (!Utf8()) return false;
                scratch_.append(from, p_);
                continue;
            }
            if (c != '\\') {
                scratch_ += static_cast<char>(c);
                ++p_;
                continue;
            }
            escaped = true;
            if (++p_ == end_) return false;
            const char e = *p_++;
            switch (e) {
                case '"': scratch_ += '"'; break;
                case '\\': scratch_ += '\\'; break;
                case '/': scratch_ += '/'; break;
                case 'b': scratch_ += '\b'; break;
                case 'f': scratch_ += '\f'; break;
                case 'n': scratch_ += '\n'; break;
                case 'r': scratch_ += '\r'; break;
                case 't': scratch_ += '\t'; break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!Hex4(cp)) return false;
                    // A low surrogate may only come second in a pair; met first, it stands alone
                    // and is refused.
                    if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        // Joins the two halves, ten bits from each: D83D and DE00 give 0x10000 +
                        // 0xF400 + 0x200 = 0x1F600.
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(cp);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    Builder& out_;
    const char* begin_;
    const char* p_;
    const char* end_;
    std::string scratch_;
};

// nlohmann's own parser feeding the same builder, for text the quick reader
// refused: it either reads it or gives the message a malformed file gets.
class JsonTree::SaxReader : public nlohmann::json_sax<Json> {
public:
    explicit SaxReader(Builder& out) : out_(out) {}
    // The parser's message, set by parse_error. It stays empty if the read stops because another
    // callback returned false.
    std::string error;

    bool null() override { out_.Null(); return true; }
    bool boolean(bool b) override { out_.Bool(b); return true; }
    bool number_integer(number_integer_t v) override { out_.Integer(v); return true; }
    bool number_unsigned(number_unsigned_t v) override { out_.Unsigned(v); return true; }
    bool number_float(number_float_t v, const string_t&) override { out_.Float(v); return true; }
    // Strings and keys go to the decoded buffer even when they hold no escapes, because the parser
    // passes the text itself and not its place in the source.
    bool string(string_t& s) override { out_.String(out_.Decoded(s)); return true; }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { out_.StartObject(); return true; }
    bool key(string_t& s) override { out_.Key(out_.Decoded(s)); return true; }
    bool end_object() override { out_.EndObject(); return true; }
    bool start_array(std::size_t) override { out_.StartList(); return true; }
    bool end_array() override { out_.EndList(); return true; }
    // Returning false ends the parse; the message is copied because the exception belongs to the
    // parser.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        error = e.what();
        return false;
    }

private:
    Builder& out_;
};

// Reads source_ into empty arrays. On false they may be partly filled, so a second read has to
// clear them first.
bool JsonTree::ReadQuick() {
    nodes_.clear();
    items_.clear();
    members_.clear();
    decoded_.clear();
    // Strings are found by 31-bit offsets.
    if (source_.size() >= (std::size_t{1} << 31)) return false;
    // Room for a dense document; address space only until it is used.
    nodes_.reserve(source_.size() / 8 + 16);
    members_.reserve(source_.size() / 8 + 16);
    items_.reserve(source_.size() / 16 + 16);
    // The builder and the reader refer to this tree, so they must be gone before it is moved; here
    // they end with the call.
    Builder builder(*this);
    return QuickReader(*this, builder).Read();
}

// An empty result means that the quick reader refused the text, not that the text is malformed.
// The tree can be moved out because its parts refer to one another by index and offset, not by
// address.
std::optional<JsonTree> JsonTree::ParseQuick(std::string text) {
    JsonTree tree;
    tree.source_ = std::move(text);
    if (!tree.ReadQuick()) return std::nullopt;
    return tree;
}

JsonTreeRead JsonTree::Parse(std::string text) {
    if (text.size() >= (std::size_t{1} << 31)) return {std::nullopt, "the text is too large to read (2 GB or more)"};
    JsonTree tree;
    tree.source_ = std::move(text);
    if (tree.ReadQuick()) return {std::move(tree), {}};
    // Drops whatever the quick reader built before it gave up; otherwise the second read would
    // append to it and the root would no longer be node 0.
    tree.nodes_.clear();
    tree.items_.clear();
    tree.members_.clear();
    tree.decoded_.clear();
    Builder builder(tree);
    SaxReader sax(builder);
    const std::string& source = tree.source_;
    if (!Json::sax_parse(source.begin(), source.end(), &sax))
        return {std::nullopt, sax.error.empty() ? "the text cannot be read" : sax.error};
    return {std::move(tree), {}};
}

namespace {
bool Space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The bytes of a block of up to 64 that matter to the cutting, one bit each
// (bit i for byte i).
struct BlockBits {
    std::uint64_t quote = 0, backslash = 0, open = 0, close = 0, comma = 0;
};

// Handles n up to 64, as a larger shift would be undefined. Bits from n upwards stay zero, so the
// short block at the end of a text shows no marks beyond it.
BlockBits BitsOf(const char* s, std::size_t n) {
    BlockBits m;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        switch (s[i]) {
            case '"': m.quote |= bit; break;
            case '\\': m.backslash |= bit; break;
            case '{': case '[': m.open |= bit; break;
            case '}': case ']': m.close |= bit; break;
            case ',': m.comma |= bit; break;
            default: break;
        }
    }
    return m;
}

BlockBits BitsOf64(const char* s) {
#ifdef __SSE2__
    BlockBits m;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
        // '{' and '[' (and '}' and ']') differ only in the bit 0x20.
        const __m128i folded = _mm_or_si128(v, _mm_set1_epi8(0x20));
        // Turns the bytes equal to c into 16 bits and shifts them to their quarter of the block,
        // so k = 3 fills bits 48 to 63. The widening to 64 bits has to come before the shift.
        const auto bits = [k](__m128i bytes, char c) {
            const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)));
            return static_cast<std::uint64_t>(static_cast<unsigned>(mask)) << (16 * k);
        };
        m.quote |= bits(v, '"');
        m.backslash |= bits(v, '\\');
        // Only the brackets are compared in folded form. Quotes and commas use the raw bytes,
        // since folding would make control bytes 0x02 and 0x0C look like them.
        m.open |= bits(folded, '{');
        m.close |= bits(folded, '}');
        m.comma |= bits(v, ',');
    }
    return m;
#else
    return BitsOf(s, 64);
#endif
}

// Bit i set when an odd number of the bits of `x` lie at or below i.
std::uint64_t PrefixXor(std::uint64_t x) {
    // Doubling the shift covers all 64 positions in six steps. Quotes at bits 2 and 5 give bits 2,
    // 3 and 4: the opening quote and the content count as inside, the closing quote does not.
    for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
    return x;
}

// The commas between the items of the list that fills [b, e) at which the
// text is cut into parts of about `step` bytes each, at most `most` of them.
// Reads the text 64 bytes at a time: where a byte stands (in a string or
// not, how deep) follows from the bits of the blocks before it.
std::vector<std::size_t> CutsBetweenItems(const char* s, std::size_t b, std::size_t e, std::size_t step,
                                          std::size_t most) {
    std::vector<std::size_t> cuts;
    bool inString = false;  // at the start of the block
    bool escaped = false;   // its first byte follows a backslash that escapes it
    long depth = 0;
    std::size_t next = b + step;
    for (std::size_t at = b; at < e && cuts.size() < most; at += 64) {
        const std::size_t n = std::min<std::size_t>(64, e - at);
        BlockBits m = n == 64 ? BitsOf64(s + at) : BitsOf(s + at, n);
        // The bytes a backslash escapes; an escaped backslash escapes nothing.
        std::uint64_t escapes = 0;
        std::uint64_t backslashes = m.backslash;
        // The previous block ended in a backslash that escapes this block's first byte. If that
        // byte is a backslash too, it is used up and escapes nothing.
        if (escaped) {
            escapes |= 1;
            backslashes &= ~std::uint64_t{1};
        }
        escaped = false;
        // Takes backslashes from the lowest bit up. In \\" the first one escapes the second, which
        // is then removed, so the quote stays a real one.
        while (backslashes) {
            const int i = std::countr_zero(backslashes);
            backslashes &= backslashes - 1;
            // The escaped byte lies in the next block, so the fact is carried over; shifting by 64
            // would be undefined. Bit 63 is the highest, so no backslashes are left behind.
            if (i == 63) {
                escaped = true;
                break;
            }
            escapes |= std::uint64_t{1} << (i + 1);
            backslashes &= ~(std::uint64_t{1} << (i + 1));
        }
        // Unescaped quotes switch between inside and outside, and the result is inverted when the
        // block began within a string.
        const std::uint64_t inside = PrefixXor(m.quote & ~escapes) ^ (inString ? ~std::uint64_t{0} : 0);
        if (n == 64) inString = (inside >> 63) != 0;
        const std::uint64_t open = m.open & ~inside, close = m.close & ~inside, comma = m.comma & ~inside;
        if (at + 64 <= next) {
            // No cut can fall in this block: only the depth counts.
            depth += std::popcount(open) - std::popcount(close);
            continue;
        }
        // Visits the marks in text order, because the depth at a comma depends on the brackets
        // before it. Depth 0 is the list's own level, as the range starts after its opening
        // bracket.
        for (std::uint64_t marks = open | close | comma; marks && cuts.size() < most; marks &= marks - 1) {
            const int i = std::countr_zero(marks);
            const std::uint64_t bit = std::uint64_t{1} << i;
            if (open & bit) {
                ++depth;
            } else if (close & bit) {
                --depth;
            } else if (depth == 0 && at + static_cast<std::size_t>(i) >= next) {
                cuts.push_back(at + static_cast<std::size_t>(i));
                // The next target is measured from the actual cut. With a step of 10, a cut at 14
                // puts the next one at 24 or later, so one long item does not leave a sliver
                // behind it.
                next = cuts.back() + step;
            }
        }
    }
    return cuts;
}
}  // namespace

// Handles text of the form {"key":[...]} with that one member, and returns a list tree per piece
// in the order of the text. An empty result means the text was not read this way: too few pieces
// asked for, too large, another form, no place to cut, or a part that was refused.
std::vector<JsonTree> JsonTree::ParseListInPieces(const std::string& text, std::string_view key, std::size_t pieces) {
    if (pieces < 2 || text.size() >= (std::size_t{1} << 31)) return {};
    const char* s = text.data();
    std::size_t b = 0;
    std::size_t e = text.size();
    if (e >= 3 && std::memcmp(s, "\xEF\xBB\xBF", 3) == 0) b = 3;
    // Skips white space and takes one expected character from the front of the range; close does
    // the same from the back. Both narrow [b, e) as they go, so the order of the calls below
    // matters.
    const auto open = [&](char c) {
        while (b < e && Space(s[b])) ++b;
        return b < e && s[b++] == c;
    };
    const auto close = [&](char c) {
        while (e > b && Space(s[e - 1])) --e;
        return e > b && s[--e] == c;
    };
    // The key is compared byte for byte with the source, so a key written with escapes does not
    // match. The length test comes first to keep both reads inside the range.
    if (!open('{') || !open('"') || e - b < key.size() + 1 || std::string_view(s + b, key.size()) != key ||
        s[b + key.size()] != '"')
        return {};
    b += key.size() + 1;
    if (!open(':') || !open('[') || !close('}') || !close(']')) return {};

    // Cut at commas between items, about evenly. A cut anywhere else (the
    // text is not what it seems) leaves a part that the reader refuses.
    const std::vector<std::size_t> cuts = CutsBetweenItems(s, b, e, (e - b) / pieces + 1, pieces - 1);
    // For a body of 1,2,3,4 and two pieces the step is 7 / 2 + 1 = 4, so the cut falls on the
    // comma at offset 5 and the parts are 1,2,3 and 4. A list of one item has no comma to cut at.
    if (cuts.empty()) return {};

    // Each part read as a list of its items; the parts only ever touch their own slot.
    const std::size_t n = cuts.size() + 1;
    std::vector<std::optional<JsonTree>> parts(n);
    const auto read = [&](std::size_t k) {
        // The comma at a cut belongs to neither part.
        const std::size_t from = k == 0 ? b : cuts[k - 1] + 1;
        const std::size_t to = k + 1 == n ? e : cuts[k];
        // An exception that left a worker thread would end the program, so a failure such as lack
        // of memory is recorded as an empty part instead.
        try {
            std::string piece;
            piece.reserve(to - from + 2);
            piece += '[';
            piece.append(s + from, to - from);
            piece += ']';
            parts[k] = ParseQuick(std::move(piece));
        } catch (...) {
            parts[k].reset();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(n - 1);
    // The first part without a worker. Part 0 is left to the calling thread, and if thread
    // creation fails the parts from here on are read here as well.
    std::size_t started = 1;
    try {
        for (; started < n; ++started) workers.emplace_back(read, started);
    } catch (const std::system_error&) {
        // No more threads: what has none is read here.
    }
    read(0);
    for (std::size_t k = started; k < n; ++k) read(k);
    // Must come before the parts are looked at and before any return: the workers use text, cuts
    // and parts by reference, and destroying a thread that is still joinable ends the program.
    for (std::thread& w : workers) w.join();

    std::vector<JsonTree> out;
    out.reserve(n);
    for (auto& part : parts) {
        // Two commas in a row would make an empty part.
        if (!part || part->root().size() == 0) return {};
        out.push_back(std::move(*part));
    }
    return out;
}

namespace {
// Replays an existing value as the same sequence of calls that the readers make, each key just
// before its value. It recurses once per level of nesting.
template <class Builder, class Decode>
void WalkJson(const Json& j, Builder& out, Decode decode) {
    switch (j.type()) {
        case Json::value_t::null: out.Null(); break;
        case Json::value_t::boolean: out.Bool(j.get<bool>()); break;
        case Json::value_t::number_integer: out.Integer(j.get<std::int64_t>()); break;
        case Json::value_t::number_unsigned: out.Unsigned(j.get<std::uint64_t>()); break;
        case Json::value_t::number_float: out.Float(j.get<double>()); break;
        case Json::value_t::string: out.String(decode(j.get_ref<const std::string&>())); break;
        case Json::value_t::array:
            out.StartList();
            for (const Json& item : j) WalkJson(item, out, decode);
            out.EndList();
            break;
        case Json::value_t::object:
            out.StartObject();
            for (auto it = j.begin(); it != j.end(); ++it) {
                out.Key(decode(it.key()));
                WalkJson(it.value(), out, decode);
            }
            out.EndObject();
            break;
        default: out.Null(); break;  // binary values do not come from JSON text
    }
}
}  // namespace

JsonTree JsonTree::FromJson(const Json& json) {
    JsonTree tree;
    Builder builder(tree);
    // Strings are copied into the decoded buffer because this tree has no source text; the result
    // does not depend on the value it was built from.
    WalkJson(json, builder, [&builder](const std::string& s) { return builder.Decoded(s); });
    return tree;
}

// Gives any of the three number kinds as a double and 0.0 for other kinds. Integers beyond 2^53
// may be rounded.
double JsonTree::Value::Number() const {
    switch (kind()) {
        case Kind::Integer: return static_cast<double>(node().integer);
        case Kind::Unsigned: return static_cast<double>(node().whole);
        case Kind::Float: return node().number;
        default: return 0.0;
    }
}

// Binary search over the member run that EndObject left sorted and free of duplicates. Empty for a
// value that is not an object.
std::optional<JsonTree::Value> JsonTree::Value::Find(std::string_view key) const {
    if (!IsObject()) return std::nullopt;
    const auto* first = tree_->members_.data() + node().children.first;
    const auto* last = first + node().children.count;
    const auto* it = std::lower_bound(first, last, key, [this](const MemberRef& m, std::string_view k) {
        return tree_->Text(m.key) < k;
    });
    // The search stops at the first key that is not less than the wanted one, which may be a
    // different key, so equality is still to be checked.
    if (it == last || tree_->Text(it->key) != key) return std::nullopt;
    return Value(tree_, it->value);
}

namespace {
// Converts a value without its children: scalars come out complete, lists and objects empty for
// ToJson to fill.
Json Shell(const JsonTree::Value& v) {
    using Kind = JsonTree::Kind;
    switch (v.kind()) {
        case Kind::Null: return Json(nullptr);
        case Kind::Bool: return Json(v.Bool());
        case Kind::Integer: return Json(static_cast<Json::number_integer_t>(v.Integer()));
        case Kind::Unsigned: return Json(static_cast<Json::number_unsigned_t>(v.Unsigned()));
        case Kind::Float: return Json(v.Number());
        case Kind::String: return Json(std::string(v.String()));
        case Kind::List: {
            Json list = Json::array();
            list.get_ref<Json::array_t&>().reserve(v.size());
            return list;
        }
        case Kind::Object: return Json::object();
    }
    return Json();
}
}  // namespace

Json JsonTree::Value::ToJson() const {
    Json out = Shell(*this);
    if (!IsList() && !IsObject()) return out;
    // Depth first without recursion: content may nest deeply.
    struct Step {
        Json* target;
        Value value;
        std::size_t next;
    };
    std::vector<Step> stack{{&out, *this, 0}};
    while (!stack.empty()) {
        // This reference is invalid once the stack grows, so the push at the end of the loop body
        // has to come after its last use.
        Step& s = stack.back();
        // All children are placed. An empty container gets here on its first visit.
        if (s.next == s.value.size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t i = s.next++;
        Json* slot = nullptr;
        Value child = s.value.IsList() ? s.value.Item(i) : s.value.Member(i);
        if (s.value.IsList()) {
            s.target->push_back(Shell(child));
            // The pointer stays good while the child is being filled, because this list grows
            // again only after the child's step has been popped.
            slot = &s.target->back();
        } else {
            slot = &(*s.target)[std::string(s.value.Key(i))];
            *slot = Shell(child);
        }
        // Scalars were finished by Shell. A container goes on top of the stack and is completed
        // before its parent moves on to the next child.
        if (child.IsList() || child.IsObject()) stack.push_back(Step{slot, child, 0});
    }
    return out;
}

}  // namespace keld
