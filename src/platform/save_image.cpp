#include "platform/save_image.h"

#include "platform/log.h"

namespace keld {

std::shared_ptr<const SaveFileImage> SaveFileImage::Parse(std::string bytes, std::string name, bool quiet) {
    // The image is built in place and never moved afterwards: its records
    // point into its own byte buffer.
    std::shared_ptr<SaveFileImage> image(new SaveFileImage(std::move(bytes), std::move(name)));
    image->scan();
    if (!quiet && !image->complete())
        LogError("Save file \"" + image->name_ + "\": " + image->problem_ +
                 "; the records from there on are treated as absent");
    return image;
}

std::shared_ptr<const SaveFileImage> SaveFileImage::FromLayout(std::string bytes, std::string name,
                                                               const std::vector<Layout>& layout,
                                                               const SaveTagIndex* index) {
    std::shared_ptr<SaveFileImage> image(new SaveFileImage(std::move(bytes), std::move(name)));
    const std::string_view all(image->bytes_);
    image->records_.reserve(layout.size());
    image->tagHashes_.reserve(layout.size());
    image->firsts_.reserve(layout.size());
    if (index)
        image->index_ = *index;
    else
        image->index_.Reserve(layout.size());
    // The layout is known to lie within the bytes, so its places are taken
    // as they are.
    const char* base = all.data();
    for (const Layout& at : layout) {
        const char* record = base + at.start;
        image->add({std::string_view(record + at.tagOffset, at.tagSize), at.collection, at.typeHash,
                    std::string_view(record + at.valueOffset, at.valueSize), std::string_view(record, at.size),
                    at.known},
                   at.tagHash, index != nullptr);
    }
    return image;
}

SaveFileImage::SaveFileImage(std::string bytes, std::string name)
    : bytes_(std::move(bytes)), name_(std::move(name)) {}

void SaveFileImage::scan() {
    using namespace save_format;
    // Smallest body after the length field: settings, hash, terminator.
    constexpr std::size_t kMinLength = 1 + 4 + 1;
    const std::string_view all(bytes_);
    // Records take some 40 bytes; guessing low only costs a regrowth.
    const std::size_t expected = all.size() / 64;
    records_.reserve(expected);
    tagHashes_.reserve(expected);
    firsts_.reserve(expected);
    index_.Reserve(expected);
    std::size_t start = 0;
    while (start < all.size()) {
        const auto broken = [&](const char* what) {
            problem_ = std::string(what) + " in the record at byte " + std::to_string(start);
        };
        SaveFieldReader reader(all.substr(start));
        if (reader.ReadByte() != kMarker) return broken("no record marker");
        const std::uint32_t tagLength = reader.ReadVarint();
        const std::string_view tag = reader.ReadBytes(tagLength);
        const std::int32_t length = reader.ReadInt();
        if (!reader.ok()) return broken("a cut-off or malformed tag");
        if (length < static_cast<std::int32_t>(kMinLength) ||
            static_cast<std::size_t>(length) > reader.remaining())
            return broken("a record length out of range");
        const std::string_view body = reader.ReadBytes(static_cast<std::size_t>(length));
        if (static_cast<std::uint8_t>(body.back()) != kTerminator) return broken("no record terminator");

        const std::size_t end = start + reader.position();
        const std::string_view whole = all.substr(start, end - start);
        SaveFieldReader head(body.substr(0, body.size() - 1));
        SaveCollection collection = SaveCollection::None;
        std::uint8_t settings = head.ReadByte();
        if (settings == kArrayKey || settings == kListKey) {
            collection = static_cast<SaveCollection>(settings);
            settings = head.ReadByte();
        }
        if (settings != kSettings) {
            // Framed soundly, so its length says where the next record starts.
            add({tag, SaveCollection::None, 0, whole.substr(whole.size() - 1, 0), whole, false},
                SaveTagIndex::Hash(tag));
            start = end;
            continue;
        }
        const std::uint32_t typeHash = head.ReadUInt32();
        if (!head.ok()) return broken("a cut-off type hash");
        const std::string_view value = head.ReadBytes(head.remaining());

        add({tag, collection, typeHash, value, whole, true}, SaveTagIndex::Hash(tag));
        start = end;
    }
}

void SaveFileImage::add(const Record& record, std::uint32_t tagHash, bool indexed) {
    records_.push_back(record);
    tagHashes_.push_back(tagHash);
    const std::size_t number = records_.size() - 1;
    // An index given along holds each tag once, each its record's own.
    firsts_.push_back(indexed ||
                      index_.Insert(record.tag, tagHash, number, [this](std::size_t i) { return records_[i].tag; }) ==
                          number);
}

const SaveFileImage::Record* SaveFileImage::Find(std::string_view tag) const {
    const std::size_t next = nextFind_;
    if (next < records_.size() && firsts_[next] && records_[next].tag == tag) {
        nextFind_ = next + 1;
        return &records_[next];
    }
    const Record* record = Find(tag, SaveTagIndex::Hash(tag));
    if (record) nextFind_ = static_cast<std::size_t>(record - records_.data()) + 1;
    return record;
}

const SaveFileImage::Record* SaveFileImage::Find(std::string_view tag, std::uint32_t tagHash) const {
    const std::size_t i = index_.Find(tag, tagHash, [this](std::size_t n) { return records_[n].tag; });
    return i == SaveTagIndex::npos ? nullptr : &records_[i];
}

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
