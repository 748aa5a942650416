#pragma once
// A JSON document read into a few flat blocks: one node per value, the
// members and items of every object and list in two shared tables, and the
// strings left in the source text where they need no decoding. Reading a
// large scene this way costs a handful of allocations, and freeing it as
// many, where a tree of nlohmann values costs several per value.
//
// The document holds exactly what nlohmann's parser makes of the same text:
// the same value kinds (a whole number is unsigned unless it is negative, a
// number too large for 64 bits is a double), an object's members in key
// order with the last of two equal keys kept, and the same verdict on bad
// text. Text the quick reader is unsure of (bad text, numbers at the edge of
// a double's range) is read again by nlohmann's parser, so a malformed file
// is reported by the same message as before.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

struct JsonTreeRead;

class JsonTree {
public:
    enum class Kind : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, List, Object };

private:
    // A string: in the source text, or in the decoded strings when escaped.
    struct TextRef {
        std::uint32_t offset;
        std::uint32_t length : 31;
        std::uint32_t decoded : 1;
    };
    struct Node {
        Kind kind = Kind::Null;
        bool boolean = false;
        union {
            std::int64_t integer = 0;
            std::uint64_t whole;
            double number;
            TextRef text;
            struct {
                std::uint32_t first;  // into items_ or members_
                std::uint32_t count;
            } children;
        };
    };
    struct MemberRef {
        TextRef key;
        std::uint32_t value;
    };


public:

    // One value of the document; cheap to copy, valid while its tree lives.
    class Value {
    public:
        Kind kind() const { return node().kind; }
        bool IsObject() const { return kind() == Kind::Object; }
        bool IsList() const { return kind() == Kind::List; }
        bool IsString() const { return kind() == Kind::String; }
        bool IsBool() const { return kind() == Kind::Bool; }
        bool IsInteger() const { return kind() == Kind::Integer || kind() == Kind::Unsigned; }
        bool IsNumber() const { return IsInteger() || kind() == Kind::Float; }

        bool Bool() const { return node().boolean; }
        std::int64_t Integer() const { return node().integer; }
        std::uint64_t Unsigned() const { return node().whole; }
        // Any number as a double, as nlohmann converts it.
        double Number() const;
        std::string_view String() const { return tree_->Text(node().text); }

        // Items of a list, members of an object; 0 for other values.
        std::size_t size() const { return IsList() || IsObject() ? node().children.count : 0; }
        Value Item(std::size_t i) const { return Value(tree_, tree_->items_[node().children.first + i]); }
        std::string_view Key(std::size_t i) const {
            return tree_->Text(tree_->members_[node().children.first + i].key);
        }
        Value Member(std::size_t i) const {
            return Value(tree_, tree_->members_[node().children.first + i].value);
        }
        std::optional<Value> Find(std::string_view key) const;

        // The value as an nlohmann value, for the readers that take one.
        nlohmann::json ToJson() const;

    private:
        friend class JsonTree;
        Value(const JsonTree* tree, std::uint32_t index) : tree_(tree), index_(index) {}
        const Node& node() const { return tree_->nodes_[index_]; }
        const JsonTree* tree_;
        std::uint32_t index_;
    };

    // Reads `text` (which the tree keeps); on bad text, no tree and nlohmann's message.
    static JsonTreeRead Parse(std::string text);
    // A document of the one form {"<key>": [ ... ]} read in up to `pieces`
    // parts side by side, each a list of some of the items, in order; the
    // items are exactly those Parse would find. Empty when the text has
    // another form or any part is refused: then Parse reads it whole (and
    // reports what is wrong with it).
    static std::vector<JsonTree> ParseListInPieces(const std::string& text, std::string_view key, std::size_t pieces);
    // The same document as a value already parsed.
    static JsonTree FromJson(const nlohmann::json& json);

    Value root() const { return Value(this, 0); }

    JsonTree(JsonTree&&) noexcept = default;
    JsonTree& operator=(JsonTree&&) noexcept = default;

private:
    JsonTree() = default;
    // The quick reader alone: empty when it refuses the text.
    static std::optional<JsonTree> ParseQuick(std::string text);
    bool ReadQuick();
    class Builder;
    class QuickReader;
    class SaxReader;

    std::string_view Text(TextRef t) const {
        return std::string_view((t.decoded ? decoded_.data() : source_.data()) + t.offset, t.length);
    }

    std::string source_;
    std::string decoded_;
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> items_;
    std::vector<MemberRef> members_;
};

struct JsonTreeRead {
    std::optional<JsonTree> tree;
    std::string error;
};

}  // namespace keld
