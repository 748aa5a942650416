#pragma once
// The save-file package: files of tagged records in the data folder.
//
// A file is named by a plain file name ("Quarnel.txt"); a name with '/',
// '\\', "..", a NUL byte, or an empty name is refused (logged, nothing
// touched), so no file outside the data folder can be reached.
//
// Writing: a SaveWriter collects records in memory; Commit merges them into
// the file by tag (a record with the same tag is replaced where it stands,
// the others are kept, new tags follow in write order) and replaces the file
// atomically. Until Commit nothing on disk changes. A file whose framing is
// broken is first kept as "<name>.corrupt-N" (a link or a copy; logged), and
// the new file keeps the records that could still be read; the damaged file
// stays under its own name until the new one replaces it whole. A folder, a
// named pipe or anything else that is not a regular file in a save file's
// place is left alone (logged).
//
// Reading: a SaveReader parses a file once (shared through a cache that
// notices when the file changes) and decodes a tag on request. A missing tag
// or one that cannot be read as the requested type reads as absent and is
// logged once per file content.
//
// Save files are recognised by their content: DeleteAll removes every file
// of the data folder that starts with a well-formed record, nothing else.
// The package writes nothing before the first record.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/save_codec.h"
#include "platform/save_image.h"
#include "platform/save_types.h"

namespace keld {

namespace save_detail {
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};
}  // namespace save_detail

// A type that can be saved as one value: a built-in type or a record type
// (which needs a registered adapter at run time).
template <typename T>
concept SaveValue = BuiltinSaveType<T> ||
                    (std::is_class_v<T> && !save_detail::IsVector<T>::value &&
                     !std::same_as<T, std::string_view> && std::is_default_constructible_v<T>);

// Reads the records of one save file.
class SaveReader {
public:
    // Opens `file` in the data folder. A missing or unreadable file gives a
    // reader with no records (IsOpen() false).
    explicit SaveReader(std::string_view file);
    // A reader over bytes already in memory; `name` is used in log lines.
    static SaveReader FromBytes(std::string bytes, std::string name);

    bool IsOpen() const { return image_ != nullptr; }
    const std::string& file() const { return file_; }
    // True when the file holds a well-framed record with this tag.
    bool KeyExists(std::string_view tag) const;
    // Every readable tag, in file order.
    std::vector<std::string> Tags() const;
    // The parsed file, or null when none was read.
    const SaveFileImage* image() const { return image_.get(); }

    template <SaveValue T>
    std::optional<T> Load(std::string_view tag) const {
        T value{};
        if (!decodeSingle(tag, value)) return std::nullopt;
        return value;
    }

    // A text record's characters as they stand in the file, valid while the
    // reader lives; read and reported as Load<std::string> is, without a copy.
    [[gnu::always_inline]] std::optional<std::string_view> LoadText(std::string_view tag) const {
        if (!image_) return textOf(tag, nullptr);
        // The usual case inline: a sound text record of under 128 bytes, so
        // that its length is the one byte before it.
        const SaveFileImage::Layout* record = image_->FindLayout(tag);
        if (record && record->known && record->collection == SaveCollection::None &&
            record->typeHash == save_detail::Codec<std::string>().hash()) {
            const std::string_view value = image_->ValueOf(*record);
            if (!value.empty() && static_cast<unsigned char>(value[0]) < 0x80 &&
                static_cast<unsigned char>(value[0]) == value.size() - 1)
                return value.substr(1);
        }
        return textOf(tag, record);
    }

    // Reads a record into an existing value, overwriting only the fields its
    // adapter reads. On failure `into` is left unchanged.
    template <SaveValue T>
    bool LoadInto(std::string_view tag, T& into) const {
        T copy = into;
        if (!decodeSingle(tag, copy)) return false;
        into = std::move(copy);
        return true;
    }

    // An array and a list read back alike: either form is accepted.
    template <SaveValue T>
    std::optional<std::vector<T>> LoadArray(std::string_view tag) const {
        return decodeCollection<T>(tag);
    }
    template <SaveValue T>
    std::optional<std::vector<T>> LoadList(std::string_view tag) const {
        return decodeCollection<T>(tag);
    }

private:
    SaveReader() = default;

    // The value bytes of the record to decode with `codec`, or nullopt
    // (logged) when there is none of that form and type.
    template <typename T>
    std::optional<std::string_view> recordFor(std::string_view tag, bool collection,
                                              const save_detail::Codec<T>& codec,
                                              const std::type_info& cppType) const {
        if (!codec.available()) return reportUnknownType(tag, cppType);
        return recordFor(tag, collection, codec.name(), codec.hash());
    }
    std::optional<std::string_view> recordFor(std::string_view tag, bool collection, std::string_view typeName,
                                              std::uint32_t typeHash) const;
    // The same for the record found for `tag` (null: none), in a file that was read.
    std::optional<std::string_view> checked(std::string_view tag, const SaveFileImage::Layout* record,
                                            bool collection, std::string_view typeName, std::uint32_t typeHash) const;
    // LoadText of the record found for `tag`, when there is a file (else null).
    std::optional<std::string_view> textOf(std::string_view tag, const SaveFileImage::Layout* record) const;
    std::optional<std::string_view> reportUnknownType(std::string_view tag, const std::type_info& cppType) const;
    void reportMalformed(std::string_view tag, std::string_view typeName) const;

    template <typename T>
    bool decodeSingle(std::string_view tag, T& into) const {
        const save_detail::Codec<T> codec;
        const std::optional<std::string_view> value = recordFor(tag, false, codec, typeid(T));
        if (!value) return false;
        SaveFieldReader reader(*value);
        codec.readInto(reader, into);
        if (reader.ok() && reader.remaining() == 0) return true;
        reportMalformed(tag, codec.name());
        return false;
    }

    template <typename T>
    std::optional<std::vector<T>> decodeCollection(std::string_view tag) const {
        const save_detail::Codec<T> codec;
        const std::optional<std::string_view> value = recordFor(tag, true, codec, typeid(T));
        if (!value) return std::nullopt;
        SaveFieldReader reader(*value);
        const std::int32_t count = reader.ReadInt();
        // Every element takes at least one byte, which bounds the count.
        if (reader.ok() && count >= 0 && static_cast<std::size_t>(count) <= reader.remaining()) {
            std::vector<T> values;
            values.reserve(static_cast<std::size_t>(count));
            for (std::int32_t i = 0; i < count && reader.ok(); ++i) values.push_back(codec.read(reader));
            if (reader.ok() && reader.remaining() == 0) return values;
        }
        reportMalformed(tag, codec.name());
        return std::nullopt;
    }

    std::shared_ptr<const SaveFileImage> image_;
    std::string file_;
    mutable bool reportedMissingFile_ = false;
};

// Collects records for one save file and commits them at once.
class SaveWriter {
public:
    explicit SaveWriter(std::string_view file);

    // Each returns false (logged) when the value cannot be written; the
    // writer then refuses to commit, so a save is stored whole or not at all.
    // Writing a tag again replaces its value, keeping its first position.
    template <SaveValue T>
    bool Write(std::string_view tag, const T& value) {
        if (handedOver_) takeBack();
        const save_detail::Codec<T> codec;
        if (!codec.available()) return refuse(tag, typeid(T));
        const std::size_t start = out_.size();
        std::size_t lengthPosition;
        if constexpr (std::same_as<T, std::string>) {
            lengthPosition = out_.TextRecord(tag, codec.hash(), value);
        } else {
            lengthPosition = out_.BeginRecord(tag, SaveCollection::None, codec.hash());
            codec.write(value, out_);
            out_.EndRecord(lengthPosition);
        }
        return add(tag, start, lengthPosition, SaveCollection::None, codec.hash());
    }
    // Write(head + tail, value) for a text: the tag's two parts (an
    // object's name and a fixed text, say) are written one after the other,
    // not joined first.
    [[gnu::always_inline]] bool WriteText(std::string_view head, std::string_view tail, std::string_view value) {
        if (handedOver_) takeBack();
        const std::size_t tagSize = head.size() + tail.size();
        if (!out_.IsShortTextRecord(tagSize, value.size())) {
            std::string tag;
            tag.reserve(tagSize);
            tag.append(head).append(tail);
            return Write(tag, std::string(value));
        }
        const std::uint32_t typeHash = save_detail::Codec<std::string>().hash();
        const std::size_t start = out_.size();
        const std::size_t lengthPosition = out_.ShortTextRecord(head, tail, typeHash, value);
        const auto sameTag = [head, tail](std::string_view known) {
            return known.size() == head.size() + tail.size() &&
                   SameBytes(std::string_view(known.data(), head.size()), head) &&
                   SameBytes(std::string_view(known.data() + head.size(), tail.size()), tail);
        };
        if (takeInStep(tagSize, start, lengthPosition, SaveCollection::None, typeHash, sameTag)) return true;
        // The tag as written, copied out: taking the record may move the
        // writer's bytes.
        char tag[0x80];
        std::memcpy(tag, out_.bytes().data() + lengthPosition - tagSize, tagSize);
        return addOther(std::string_view(tag, tagSize), start, lengthPosition, SaveCollection::None, typeHash);
    }
    bool Write(std::string_view tag, const char* value) { return Write(tag, std::string(value ? value : "")); }
    bool Write(std::string_view tag, std::string_view value) { return Write(tag, std::string(value)); }

    template <SaveValue T>
    bool WriteArray(std::string_view tag, const std::vector<T>& values) {
        return writeCollection(tag, values, SaveCollection::Array);
    }
    template <SaveValue T>
    bool WriteList(std::string_view tag, const std::vector<T>& values) {
        return writeCollection(tag, values, SaveCollection::List);
    }

    // Merges the records into the file and replaces it atomically. Without
    // `flush` the data is not synced to the disk (faster; still atomic for
    // a crash of the process, not for a power cut). The records stay in the
    // writer. False (logged) when nothing was written.
    [[nodiscard]] bool Commit(bool flush = true);

    // The bytes Commit writes when the file holds `existing` (null: no file).
    std::string MergedWith(const SaveFileImage* existing) const;

    const std::string& file() const { return file_; }
    std::size_t RecordCount() const { return handedOver_ ? handedOver_->RecordCount() : records_.size(); }
    bool failed() const { return failed_; }

private:
    template <typename T>
    bool writeCollection(std::string_view tag, const std::vector<T>& values, SaveCollection collection) {
        if (handedOver_) takeBack();
        const save_detail::Codec<T> codec;
        if (!codec.available()) return refuse(tag, typeid(T));
        const std::size_t start = out_.size();
        const std::size_t lengthPosition = out_.BeginRecord(tag, collection, codec.hash());
        out_.WriteInt(static_cast<std::int32_t>(values.size()));
        bool emptyElement = false;
        for (const auto& value : values) {
            const std::size_t before = out_.size();
            codec.write(static_cast<const T&>(value), out_);
            emptyElement |= out_.size() == before;
        }
        out_.EndRecord(lengthPosition);
        if (values.size() > static_cast<std::size_t>(INT32_MAX) || emptyElement) out_.Fail();
        return add(tag, start, lengthPosition, collection, codec.hash());
    }

    // Takes the record just written to out_ from `start` on, or drops it
    // when it could not be encoded.
    [[gnu::always_inline]] bool add(std::string_view tag, std::size_t start, std::size_t lengthPosition,
                                    SaveCollection collection, std::uint32_t typeHash) {
        const auto sameTag = [tag](std::string_view known) { return SameBytes(known, tag); };
        if (takeInStep(tag.size(), start, lengthPosition, collection, typeHash, sameTag)) return true;
        return addOther(tag, start, lengthPosition, collection, typeHash);
    }
    // The usual case of add(), inline: the file's record at this place,
    // first of its tag, has the tag of the record just written (`sameTag`
    // tells, given the file's). The writer went in step only past the
    // first records, so the buffers are sized. False when that is not so.
    template <typename SameTag>
    [[gnu::always_inline]] bool takeInStep(std::size_t tagSize, std::size_t start, std::size_t lengthPosition,
                                           SaveCollection collection, std::uint32_t typeHash,
                                           const SameTag& sameTag) {
        const std::size_t number = records_.size();
        if (!inStep_ || !out_.ok() || number >= guide_->RecordCount() || !guide_->IsFirst(number) ||
            !sameTag(guide_->TagAt(number)))
            return false;
        takeRecord(tagSize, start, lengthPosition, collection, typeHash, guide_->TagHash(number));
        return true;
    }
    bool addOther(std::string_view tag, std::size_t start, std::size_t lengthPosition, SaveCollection collection,
                  std::uint32_t typeHash);
    // Where the record just written lies in out_, filled into `into`.
    void placeOf(SaveFileImage::Layout& into, std::size_t tagSize, std::size_t start, std::size_t lengthPosition,
                 SaveCollection collection, std::uint32_t typeHash, std::uint32_t tagHash) const {
        // After the length: the collection key (collections only), the settings
        // byte and the type hash, then the value up to the terminator.
        const std::size_t size = out_.size() - start;
        const std::size_t valueOffset =
            lengthPosition - start + 4 + (collection != SaveCollection::None ? 1 : 0) + 1 + 4;
        into.start = start;
        into.size = size;
        into.tagOffset = static_cast<std::uint32_t>(lengthPosition - start - tagSize);
        into.tagSize = static_cast<std::uint32_t>(tagSize);
        into.valueOffset = static_cast<std::uint32_t>(valueOffset);
        into.valueSize = static_cast<std::uint32_t>(size - valueOffset - 1);
        into.collection = collection;
        into.typeHash = typeHash;
        into.tagHash = tagHash;
        into.known = true;
        into.first = true;
    }
    // The same, taken as the next of records_. The place is filled where
    // it stands: a copy of one made field by field would be read back
    // before those writes have settled, which stalls.
    [[gnu::always_inline]] void takeRecord(std::size_t tagSize, std::size_t start, std::size_t lengthPosition,
                                           SaveCollection collection, std::uint32_t typeHash, std::uint32_t tagHash) {
        placeOf(records_.emplace_back(), tagSize, start, lengthPosition, collection, typeHash, tagHash);
    }
    bool refuse(std::string_view tag, const std::type_info& cppType);
    std::string_view tagOf(std::size_t record) const;
    // A writer that gets past a handful of records is probably rewriting
    // the file; its buffers are then sized to what the file held when it
    // was last read or written.
    static constexpr std::size_t kRecordsBeforeSizing = 32;
    void sizeLikeTheFile();
    // Brings the index up to every record written.
    void indexAll() const;
    // True when the merged bytes are the writer's own, as they stand: no tag
    // was written twice, and the file (if any) holds the same tags in the
    // same order, each once, so that every record of it is replaced where it
    // stands.
    bool rewritesInOrder(const SaveFileImage* existing) const;
    // The merged bytes; with `layout`, also where each of their records lies.
    std::string merge(const SaveFileImage* existing, std::vector<SaveFileImage::Layout>* layout) const;
    // Takes the bytes and records back from the image they were handed over
    // to by a commit.
    void takeBack() const;

    std::string file_;
    bool nameOk_ = false;
    bool failed_ = false;
    bool rewritten_ = false;  // a tag was written again, leaving its old bytes behind in out_
    // Every record back to back, in the order written. A tag written again
    // gets its new bytes at the end; the old ones are merely skipped.
    mutable SaveFieldWriter out_;
    mutable std::vector<SaveFileImage::Layout> records_;  // the current record of each tag, in first-write order
    // A commit that stores the writer's bytes as they stand hands them and
    // the records over to the file's new image instead of copying them; the
    // writer takes a copy back when it is used again.
    mutable std::shared_ptr<const SaveFileImage> handedOver_;
    // The tags of records_[0, indexed_). While the records match the file's
    // (as last seen) one for one, in order (`inStep_`, against `guide_`),
    // its image tells them apart, and the index is built only once one does
    // not.
    mutable SaveTagIndex byTag_;
    mutable std::size_t indexed_ = 0;
    std::shared_ptr<const SaveFileImage> guide_;
    bool inStep_ = false;
};

// One-call forms, and the operations on whole files.
class SaveFile {
public:
    // True for a plain file name that stays inside the data folder.
    static bool IsValidName(std::string_view file);
    static std::filesystem::path PathOf(std::string_view file);

    static bool FileExists(std::string_view file);
    static bool KeyExists(std::string_view tag, std::string_view file);

    template <SaveValue T>
    static bool Save(std::string_view tag, const T& value, std::string_view file) {
        SaveWriter writer(file);
        return writer.Write(tag, value) && writer.Commit();
    }
    static bool Save(std::string_view tag, const char* value, std::string_view file) {
        return Save(tag, std::string(value ? value : ""), file);
    }
    static bool Save(std::string_view tag, std::string_view value, std::string_view file) {
        return Save(tag, std::string(value), file);
    }
    template <SaveValue T>
    static bool SaveArray(std::string_view tag, const std::vector<T>& values, std::string_view file) {
        SaveWriter writer(file);
        return writer.WriteArray(tag, values) && writer.Commit();
    }
    template <SaveValue T>
    static bool SaveList(std::string_view tag, const std::vector<T>& values, std::string_view file) {
        SaveWriter writer(file);
        return writer.WriteList(tag, values) && writer.Commit();
    }

    template <SaveValue T>
    static std::optional<T> Load(std::string_view tag, std::string_view file) {
        return SaveReader(file).Load<T>(tag);
    }
    template <SaveValue T>
    static bool LoadInto(std::string_view tag, T& into, std::string_view file) {
        return SaveReader(file).LoadInto(tag, into);
    }
    template <SaveValue T>
    static std::optional<std::vector<T>> LoadArray(std::string_view tag, std::string_view file) {
        return SaveReader(file).LoadArray<T>(tag);
    }
    template <SaveValue T>
    static std::optional<std::vector<T>> LoadList(std::string_view tag, std::string_view file) {
        return SaveReader(file).LoadList<T>(tag);
    }

    // Deletes one save file; false when it was not there or could not go.
    static bool DeleteFile(std::string_view file);
    // Deletes every save file of the data folder (every regular file that
    // starts with a well-formed record); returns how many went.
    static int DeleteAll();
    // Forgets every parsed file (tests that change files behind its back).
    static void DropCache();
    // Called with the file name after every commit that wrote the file (the
    // runner lists saves in its transcript through it). One listener; an
    // empty one stops.
    static void SetCommitListener(std::function<void(const std::string& file)> listener);
};

}  // namespace keld
