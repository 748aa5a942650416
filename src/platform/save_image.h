#pragma once
// A save file's bytes split into its records, indexed by tag. Only the
// framing is checked here (marker, tag, length, collection key, settings,
// terminator); values are decoded later, by type, when a tag is loaded.
// Records are read from the start; at the first one whose framing is broken
// the scan stops, and that record and everything after it count as absent.
// A record whose marker, tag, length and terminator are sound but whose
// collection key or settings byte is of a kind this version does not know
// (written by a later one) is skipped by its length: it reads as absent, the
// records after it are read, and a commit keeps it as it stands.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log.h"
#include "platform/save_codec.h"

namespace keld {

// Whether two short texts (tags, field names) are the same bytes. They are
// mostly compared with the one they equal, so they are compared here a word
// at a time (the last word overlapping the one before) rather than by a call.
[[gnu::always_inline]] inline bool SameBytes(std::string_view a, std::string_view b) {
    const std::size_t size = a.size();
    if (size != b.size()) return false;
    const char* x = a.data();
    const char* y = b.data();
    const auto word = [](const char* at) {
        std::uint64_t w;
        std::memcpy(&w, at, 8);
        return w;
    };
    const auto half = [](const char* at) {
        std::uint32_t w;
        std::memcpy(&w, at, 4);
        return w;
    };
    if (size >= 8) {
        for (std::size_t i = 0; i + 8 < size; i += 8)
            if (word(x + i) != word(y + i)) return false;
        return word(x + size - 8) == word(y + size - 8);
    }
    if (size >= 4) return half(x) == half(y) && half(x + size - 4) == half(y + size - 4);
    for (std::size_t i = 0; i < size; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

// Tags to record numbers, for records that keep their tags themselves: the
// table holds only a tag's hash and its record's number, and compares tags
// through `tagOf(number)`. One flat array, probed in order, so a lookup
// touches a cache line or two and building it allocates once per doubling.
class SaveTagIndex {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Eight bytes at a time, each word folded in by a multiply (the last
    // word of a longer tag overlaps the one before), and the result mixed
    // so that its low bits (the slot) depend on every byte. Tags of one file
    // share long starts and ends, which this spreads well.
    static std::uint32_t Hash(std::string_view tag) {
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
        const char* at = tag.data();
        const std::size_t size = tag.size();
        std::uint64_t h = (size + 1) * kMultiplier;
        const auto fold = [&h](std::uint64_t word) {
            h = (h ^ word) * kMultiplier;
            h ^= h >> 29;
        };
        if (size >= 8) {
            std::uint64_t word;
            for (std::size_t i = 0; i + 8 < size; i += 8) {
                std::memcpy(&word, at + i, 8);
                fold(word);
            }
            std::memcpy(&word, at + size - 8, 8);
            fold(word);
        } else {
            std::uint64_t word = 0;
            for (std::size_t i = 0; i < size; ++i)
                word |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
            fold(word);
        }
        h ^= h >> 32;
        h *= 0xD6E8FEB86659FD93ull;
        h ^= h >> 32;
        return static_cast<std::uint32_t>(h);
    }

    // Makes room for `count` tags without growing.
    void Reserve(std::size_t count) {
        if (count * 2 > slots_.size()) rehash(count * 2);
    }
    std::size_t size() const { return count_; }

    // The number stored for `tag`, or npos.
    template <typename TagOf>
    std::size_t Find(std::string_view tag, std::uint32_t hash, const TagOf& tagOf) const {
        if (slots_.empty()) return npos;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.number == 0) return npos;
            if (slot.hash == hash && SameBytes(tagOf(slot.number - 1), tag)) return slot.number - 1;
        }
    }

    // Stores `number` for `tag` unless the tag is there already; returns the
    // number the tag has afterwards.
    template <typename TagOf>
    std::size_t Insert(std::string_view tag, std::uint32_t hash, std::size_t number, const TagOf& tagOf) {
        if ((count_ + 1) * 2 > slots_.size()) rehash(std::max<std::size_t>(16, slots_.size() * 2));
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.number == 0) {
                slot = Slot{hash, static_cast<std::uint32_t>(number + 1)};
                ++count_;
                return number;
            }
            if (slot.hash == hash && SameBytes(tagOf(slot.number - 1), tag)) return slot.number - 1;
        }
    }

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t number = 0;  // the record's number + 1; 0 for a free slot
    };

    void rehash(std::size_t atLeast) {
        std::size_t capacity = 16;
        while (capacity < atLeast) capacity *= 2;
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        const std::size_t mask = capacity - 1;
        for (const Slot& slot : old) {
            if (slot.number == 0) continue;
            std::size_t at = slot.hash & mask;
            while (slots_[at].number != 0) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

class SaveFileImage {
public:
    struct Record {
        std::string_view tag;
        SaveCollection collection;
        std::uint32_t typeHash;
        std::string_view value;  // between the type hash and the terminator
        std::string_view bytes;  // the whole record, marker to terminator
        // False for a record of an unknown kind: only `tag` and `bytes` hold.
        bool known = true;
    };

    // Parses `bytes`; `name` is the file name used in log lines. Unless
    // `quiet`, logs one error when the framing is broken somewhere.
    static std::shared_ptr<const SaveFileImage> Parse(std::string bytes, std::string name, bool quiet = false);
    // The same for bytes read into a buffer of their own (see Buffer below).
    struct Buffer;
    static std::shared_ptr<const SaveFileImage> Parse(Buffer bytes, std::string name, bool quiet = false);

    // Where one record lies in a byte buffer, for a buffer whose framing is
    // already known to be sound (it was just written by this package).
    struct Layout {
        std::size_t start;  // the marker
        std::size_t size;   // marker to terminator
        std::uint32_t tagOffset, tagSize;      // from `start`
        std::uint32_t valueOffset, valueSize;  // from `start`
        SaveCollection collection;
        std::uint32_t typeHash;
        std::uint32_t tagHash;  // SaveTagIndex::Hash(tag)
        bool known = true;      // Record::known
        bool first = true;      // the first record with its tag
    };
    // A byte buffer handed over whole, with the number of bytes it holds.
    struct Buffer {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
    };
    // The image Parse would give for `bytes`, built from their known layout
    // instead of scanning them. `layout` lists every record, in order, back
    // to back from byte 0 to the end. `index`, when given, maps each tag to
    // its record's number in `layout` (each tag once, so every record is the
    // first of its tag, and `layout` marks each as such); images whose
    // records have the same tags in the same order share one.
    static std::shared_ptr<const SaveFileImage> FromLayout(std::string bytes, std::string name,
                                                           std::vector<Layout> layout,
                                                           std::shared_ptr<const SaveTagIndex> index = nullptr);
    static std::shared_ptr<const SaveFileImage> FromLayout(Buffer bytes, std::string name, std::vector<Layout> layout,
                                                           std::shared_ptr<const SaveTagIndex> index = nullptr);

    SaveFileImage(const SaveFileImage&) = delete;
    SaveFileImage& operator=(const SaveFileImage&) = delete;

    const std::string& name() const { return name_; }
    std::string_view bytes() const { return bytes_; }
    // Records in file order. A tag that occurs twice is found as its first.
    const std::vector<Record>& records() const {
        if (records_.size() != layout_.size()) makeRecords();
        return records_;
    }
    // Where each record lies, in file order; the same records as records().
    const std::vector<Layout>& layout() const { return layout_; }
    std::size_t RecordCount() const { return layout_.size(); }
    std::string_view TagAt(std::size_t i) const {
        const Layout& at = layout_[i];
        return std::string_view(bytes_.data() + at.start + at.tagOffset, at.tagSize);
    }
    // Tags are mostly asked for in file order, so the record after the last
    // one found is tried before the index.
    const Record* Find(std::string_view tag) const {
        const Layout* at = FindLayout(tag);
        return at ? &records()[static_cast<std::size_t>(at - layout_.data())] : nullptr;
    }
    const Record* Find(std::string_view tag, std::uint32_t tagHash) const;
    // The same record's place, without making records().
    const Layout* FindLayout(std::string_view tag) const {
        const std::size_t i = nextFind_;
        if (i < layout_.size() && layout_[i].first && SameBytes(TagAt(i), tag)) {
            nextFind_ = i + 1;
            return &layout_[i];
        }
        return findIndexed(tag);
    }
    // The value bytes of a record of this image.
    std::string_view ValueOf(const Layout& at) const {
        return std::string_view(bytes_.data() + at.start + at.valueOffset, at.valueSize);
    }
    // SaveTagIndex::Hash of the tag of records()[i].
    std::uint32_t TagHash(std::size_t i) const { return layout_[i].tagHash; }
    // True when records()[i] is the first record with its tag (the one Find gives).
    bool IsFirst(std::size_t i) const { return layout_[i].first; }
    // Every tag to the number of its first record.
    const std::shared_ptr<const SaveTagIndex>& index() const { return index_; }

    // True when every byte belongs to a well-framed record.
    bool complete() const { return problem_.empty(); }
    // What is wrong with the framing, and at which byte; empty when complete.
    const std::string& problem() const { return problem_; }
    // True when the file starts with a well-framed record.
    bool StartsWithRecord() const { return !layout_.empty(); }

    // Logs `text` the first time something is reported for `tag`, so a
    // record that is missing or cannot be read is reported once per file
    // content.
    void ReportOnce(std::string_view tag, LogLevel level, std::string_view text) const;

private:
    SaveFileImage(std::string bytes, std::string name);
    SaveFileImage(Buffer bytes, std::string name);
    static std::shared_ptr<const SaveFileImage> parsed(std::shared_ptr<SaveFileImage> image, bool quiet);
    static std::shared_ptr<const SaveFileImage> withLayout(std::shared_ptr<SaveFileImage> image,
                                                          std::vector<Layout> layout,
                                                          std::shared_ptr<const SaveTagIndex> index);
    void scan(SaveTagIndex& index);
    // Adds a record found by scan() and indexes it.
    void add(SaveTagIndex& index, const Layout& record);
    // Fills records_ from layout_, once it is asked for.
    void makeRecords() const;
    // FindLayout through the index.
    const Layout* findIndexed(std::string_view tag) const;

    // The bytes are either text read from a file or a writer's buffer.
    std::string text_;
    std::unique_ptr<char[]> buffer_;
    std::string_view bytes_;
    std::string name_;
    std::vector<Layout> layout_;
    mutable std::vector<Record> records_;
    std::shared_ptr<const SaveTagIndex> index_;
    mutable std::size_t nextFind_ = 0;  // the record after the one last found
    std::string problem_;
    mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace keld
