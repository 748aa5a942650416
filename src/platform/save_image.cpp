/*
 * Turns the bytes of one save file into an image that can be searched by tag: a list of record
 * layouts in file order, plus an index from tags to record numbers. The layouts come either from a
 * scan of the bytes or from a caller that already knows them. The index is handed callbacks that
 * read tags back out of the image by number, so a record must be in the list before its tag is
 * inserted. Lookups change small bits of state inside a const image, such as the last place found
 * and the tags already reported.
 */
#include "platform/save_image.h"

#include <algorithm>
#include <cassert>

#include "platform/log.h"

namespace keld {

std::shared_ptr<const SaveFileImage> SaveFileImage::Parse(std::string bytes, std::string name, bool quiet) {
    return parsed(std::shared_ptr<SaveFileImage>(new SaveFileImage(std::move(bytes), std::move(name))), quiet);
}

std::shared_ptr<const SaveFileImage> SaveFileImage::Parse(Buffer bytes, std::string name, bool quiet) {
    return parsed(std::shared_ptr<SaveFileImage>(new SaveFileImage(std::move(bytes), std::move(name))), quiet);
}

// A broken file still yields an image: the records before the break stay usable, and problem_
// keeps the reason even when `quiet` holds back the log line.
std::shared_ptr<const SaveFileImage> SaveFileImage::parsed(std::shared_ptr<SaveFileImage> image, bool quiet) {
    // The image is built in place and never moved afterwards: its records
    // point into its own byte buffer.
    auto index = std::make_shared<SaveTagIndex>();
    image->scan(*index);
    image->index_ = std::move(index);
    if (!quiet && !image->complete())
        LogError("Save file \"" + image->name_ + "\": " + image->problem_ +
                 "; the records from there on are treated as absent");
    return image;
}

// Nothing is scanned here, so the layout must describe exactly these bytes; a wrong offset would
// show up only as wrong tags or values later.
std::shared_ptr<const SaveFileImage> SaveFileImage::FromLayout(std::string bytes, std::string name,
                                                               std::vector<Layout> layout,
                                                               std::shared_ptr<const SaveTagIndex> index) {
    return withLayout(std::shared_ptr<SaveFileImage>(new SaveFileImage(std::move(bytes), std::move(name))),
                      std::move(layout), std::move(index));
}

std::shared_ptr<const SaveFileImage> SaveFileImage::FromLayout(Buffer bytes, std::string name,
                                                               std::vector<Layout> layout,
                                                               std::shared_ptr<const SaveTagIndex> index) {
    return withLayout(std::shared_ptr<SaveFileImage>(new SaveFileImage(std::move(bytes), std::move(name))),
                      std::move(layout), std::move(index));
}

// A given index must number the records just as `layout` does. Without one, the index is built
// here and every `first` mark is worked out afresh.
std::shared_ptr<const SaveFileImage> SaveFileImage::withLayout(std::shared_ptr<SaveFileImage> image,
                                                               std::vector<Layout> layout,
                                                               std::shared_ptr<const SaveTagIndex> index) {
    image->layout_ = std::move(layout);
    if (index) {
        // Each tag once: every record is the first of its tag, as the
        // layout marks it already.
        assert(std::all_of(image->layout_.begin(), image->layout_.end(), [](const Layout& at) { return at.first; }));
        image->index_ = std::move(index);
        return image;
    }
    auto built = std::make_shared<SaveTagIndex>();
    built->Reserve(image->layout_.size());
    const SaveFileImage& self = *image;
    for (std::size_t i = 0; i < image->layout_.size(); ++i) {
        Layout& at = image->layout_[i];
        // Insert answers with the number of the record that holds the tag. For tags A, B, A the
        // third call gives 0 rather than 2, so record 2 is not marked first.
        at.first = built->Insert(self.TagAt(i), at.tagHash, i, [&self](std::size_t n) { return self.TagAt(n); }) == i;
    }
    image->index_ = std::move(built);
    return image;
}

// bytes_ views text_ inside this same object. A short string keeps its characters within itself,
// so moving the image would leave the view pointing at the old place.
SaveFileImage::SaveFileImage(std::string bytes, std::string name) : text_(std::move(bytes)), name_(std::move(name)) {
    bytes_ = text_;
}

// Members are initialised in the order they are declared, so buffer_ has to stay declared ahead of
// bytes_, which takes its pointer from it.
SaveFileImage::SaveFileImage(Buffer bytes, std::string name)
    : buffer_(std::move(bytes.data)), bytes_(buffer_.get(), bytes.size), name_(std::move(name)) {}

// Walks from record to record by their stored sizes. At the first framing error it stops, since
// without a sound size the next start is unknown; the records added so far remain.
void SaveFileImage::scan(SaveTagIndex& index) {
    using namespace save_format;
    // Smallest body after the length field: settings, hash, terminator.
    constexpr std::size_t kMinLength = 1 + 4 + 1;
    const auto* const all = reinterpret_cast<const unsigned char*>(bytes_.data());
    const std::size_t total = bytes_.size();
    // Records take some 40 bytes or more, so this mostly makes room for all
    // of them at once; what is not used of a large block is never touched.
    const std::size_t expected = total / 32;
    layout_.reserve(expected);
    index.Reserve(expected);
    // Put together byte by byte, lowest first, so neither alignment nor the machine's byte order
    // matters: 10 01 00 00 (hex) reads as 272.
    const auto readUInt32 = [](const unsigned char* at) {
        return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
               static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
    };
    std::size_t start = 0;
    while (start < total) {
        const auto broken = [&](const char* what) {
            problem_ = std::string(what) + " in the record at byte " + std::to_string(start);
        };
        const unsigned char* const record = all + start;
        const std::size_t left = total - start;
        if (record[0] != kMarker) return broken("no record marker");
        // The tag's byte count: a varint of at most five bytes, the fifth
        // carrying only the top four bits.
        std::size_t at = 1;
        std::uint32_t tagLength = 0;
        bool counted = false;
        // Seven bits per byte, lowest group first: AC 02 (hex) gives 44 + (2 << 7) = 300. Running
        // out of bytes, or a fifth byte above 0x0F, leaves `counted` false.
        for (std::size_t i = 0; i < kMaxVarintBytes && at < left; ++i) {
            const std::uint8_t byte = record[at++];
            if (i == kMaxVarintBytes - 1 && byte > 0x0F) break;
            tagLength |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
            if ((byte & 0x80) == 0) {
                counted = true;
                break;
            }
        }
        // The order matters: the sizes are unsigned, so the tag must be known to fit before its
        // length is subtracted, or the difference would wrap to a huge number.
        if (!counted || tagLength > left - at || left - at - tagLength < 4)
            return broken("a cut-off or malformed tag");
        const std::size_t tagOffset = at;
        at += tagLength;
        const auto length = static_cast<std::int32_t>(readUInt32(record + at));
        at += 4;
        // The signed reading turns a length with its top bit set negative, so it fails the minimum
        // before the cast to an unsigned size.
        if (length < static_cast<std::int32_t>(kMinLength) || static_cast<std::size_t>(length) > left - at)
            return broken("a record length out of range");
        const std::size_t size = at + static_cast<std::size_t>(length);
        if (record[size - 1] != kTerminator) return broken("no record terminator");

        const std::string_view tag(reinterpret_cast<const char*>(record) + tagOffset, tagLength);
        Layout found{start, size, static_cast<std::uint32_t>(tagOffset), tagLength, 0, 0,
                     SaveCollection::None, 0, SaveTagIndex::Hash(tag)};
        // Between the length and the terminator: the collection key (of
        // collections), the settings byte, the type hash and the value.
        const std::size_t headEnd = size - 1;
        SaveCollection collection = SaveCollection::None;
        std::uint8_t settings = record[at++];
        if (settings == kArrayKey || settings == kListKey) {
            collection = static_cast<SaveCollection>(settings);
            settings = record[at++];
        }
        if (settings != kSettings) {
            // Framed soundly, so its length says where the next record
            // starts. Its value is the empty place at its terminator.
            found.valueOffset = static_cast<std::uint32_t>(size - 1);
            found.known = false;
            add(index, found);
            start += size;
            continue;
        }
        // The minimum length leaves no room for a collection key: a collection of length 6 has
        // only 3 bytes left here, so it is refused.
        if (headEnd - at < 4) return broken("a cut-off type hash");
        found.typeHash = readUInt32(record + at);
        at += 4;
        // For a two-byte tag and a four-byte value, the length field ends at 8, the settings byte
        // is at 8 and the hash at 9, so the value starts at 13; the size is 18 and the value size
        // 17 - 13 = 4.
        found.valueOffset = static_cast<std::uint32_t>(at);
        found.valueSize = static_cast<std::uint32_t>(headEnd - at);
        found.collection = collection;
        add(index, found);
        start += size;
    }
}

// A repeated tag keeps its place in layout_ but is not marked first.
void SaveFileImage::add(SaveTagIndex& index, const Layout& record) {
    const std::size_t number = layout_.size();
    layout_.push_back(record);
    layout_.back().first =
        index.Insert(TagAt(number), record.tagHash, number, [this](std::size_t i) { return TagAt(i); }) == number;
}

// Keeps the order and count of layout_, so a number from the index fits both lists. The entries
// view bytes_ and copy nothing; rebuilding the list invalidates pointers to its entries.
void SaveFileImage::makeRecords() const {
    records_.clear();
    records_.reserve(layout_.size());
    const char* base = bytes_.data();
    for (const Layout& at : layout_) {
        const char* record = base + at.start;
        records_.push_back({std::string_view(record + at.tagOffset, at.tagSize), at.collection, at.typeHash,
                            std::string_view(record + at.valueOffset, at.valueSize),
                            std::string_view(record, at.size), at.known});
    }
}

// After a hit on record 4, nextFind_ is 5; after the last record it equals the record count, so it
// needs a bounds check before use. A miss leaves it alone.
const SaveFileImage::Layout* SaveFileImage::findIndexed(std::string_view tag) const {
    const std::size_t i = index_->Find(tag, SaveTagIndex::Hash(tag), [this](std::size_t n) { return TagAt(n); });
    if (i == SaveTagIndex::npos) return nullptr;
    nextFind_ = i + 1;
    return &layout_[i];
}

// `tagHash` must be SaveTagIndex::Hash of the same tag. Unlike findIndexed, this leaves nextFind_
// untouched.
const SaveFileImage::Record* SaveFileImage::Find(std::string_view tag, std::uint32_t tagHash) const {
    const std::size_t i = index_->Find(tag, tagHash, [this](std::size_t n) { return TagAt(n); });
    return i == SaveTagIndex::npos ? nullptr : &records()[i];
}

// Only the tag is remembered, not the level or text, so a second, different message about the same
// tag is dropped too.
void SaveFileImage::ReportOnce(std::string_view tag, LogLevel level, std::string_view text) const {
    if (reported_.find(tag) != reported_.end()) return;
    reported_.emplace(tag);
    if (level == LogLevel::Error)
        LogError(text);
    else if (level == LogLevel::Warning)
        LogWarning(text);
    else
        Log(text);
}

}  // namespace keld
