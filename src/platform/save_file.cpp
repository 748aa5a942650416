/*
 * Reads, merges, replaces and deletes save files in the data folder. A reader gets a parsed image
 * through a cache shared by the whole process, then checks a record's framing and type before
 * handing out its value. A writer collects framed records, and Commit fetches the current image,
 * merges the two, replaces the file atomically and puts the new image in the cache. When the
 * writer's own bytes already form the new file, that image takes over its buffer, and takeBack
 * must copy it back before the writer is used again.
 */
#include "platform/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/data_folder.h"
#include "platform/log.h"

namespace keld {
namespace fs = std::filesystem;

namespace {

std::string inQuotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string fileLabel(std::string_view file) { return "Save file " + inQuotes(file); }

// Parsed files by path. The file is read on every use and its parse reused
// while the bytes are the same, so a change made by anyone is always seen
// and a file read for many tags is parsed once.
class ParsedFileCache {
public:
    // Get returns an image only with Read. The other three come with null, and Commit tells them
    // apart: Missing lets it create the file, while NotAFile and Unreadable stop it.
    enum class Status { Missing, NotAFile, Unreadable, Read };

    static ParsedFileCache& instance() {
        static ParsedFileCache cache;
        return cache;
    }

    // The parsed content of `path`; null with Missing when there is no
    // file, null with NotAFile when a folder, a pipe or the like stands
    // there (`kind` says which), null with Unreadable when a file is there
    // but cannot be read.
    std::shared_ptr<const SaveFileImage> get(const fs::path& path, std::string_view name, Status& status,
                                             std::string* kind = nullptr) {
        // A missing file is not a reason NotARegularFile returns, so it comes back through this
        // flag and is tested apart.
        bool missing = false;
        if (auto what = NotARegularFile(path, nullptr, &missing)) {
            // Dropping the entry on each failure keeps peek from offering an image of a file that
            // is no longer there or readable.
            entries_.erase(path.string());
            status = Status::NotAFile;
            if (kind) *kind = std::move(*what);
            return nullptr;
        }
        if (missing) {
            entries_.erase(path.string());
            status = Status::Missing;
            return nullptr;
        }
        // The subscript inserts a null pointer for a new path, so a failed first read below has to
        // erase the entry again.
        auto& entry = entries_[path.string()];
        if (!entry) {
            auto read = ReadWholeFileBytes(path);
            if (!read) {
                entries_.erase(path.string());
                status = Status::Unreadable;
                return nullptr;
            }
            status = Status::Read;
            entry = SaveFileImage::Parse(SaveFileImage::Buffer{std::move(read->data), read->size}, std::string(name));
            return entry;
        }
        bool same = false;
        // The fresh read is compared with the bytes the cached image holds. When they match,
        // `same` is set and the returned buffer goes unused.
        auto bytes = ReadWholeFileUnlessSame(path, entry->bytes(), same);
        if (!bytes) {
            entries_.erase(path.string());
            status = Status::Unreadable;
            return nullptr;
        }
        status = Status::Read;
        // A change replaces the pointer in the entry, not the image behind it, so readers that
        // hold the old image keep a consistent view of the old content.
        if (!same) entry = SaveFileImage::Parse(std::move(*bytes), std::string(name));
        return entry;
    }

    // Records what was just written to `path`, so it is not parsed again.
    void put(const fs::path& path, std::shared_ptr<const SaveFileImage> image) {
        entries_[path.string()] = std::move(image);
    }

    // The image last seen for `path`, without looking at the disk; only a
    // guess at what the file holds now.
    std::shared_ptr<const SaveFileImage> peek(const fs::path& path) const {
        // Uses find rather than the subscript, which would leave a null entry behind for a path
        // not seen before.
        const auto it = entries_.find(path.string());
        return it == entries_.end() ? nullptr : it->second;
    }

    void forget(const fs::path& path) { entries_.erase(path.string()); }
    void clear() { entries_.clear(); }

private:
    std::map<std::string, std::shared_ptr<const SaveFileImage>> entries_;
};

// Logs the refusal itself, so callers return without a report of their own. `operation` is the
// verb put into that message.
bool checkName(std::string_view file, std::string_view operation) {
    if (SaveFile::IsValidName(file)) return true;
    std::string shown;
    // A NUL inside the name is spelled out as \0, since it would otherwise be invisible in the log
    // or cut the line short.
    for (char c : file) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    LogError("Save files: refused to " + std::string(operation) + " " + inQuotes(shown) +
             ": a save file name must be a plain file name inside the data folder");
    return false;
}

// True when the file at `path` starts with a well-formed record. Only the
// first byte is read from a file that cannot be one.
bool looksLikeSaveFile(const fs::path& path) {
    // With O_NONBLOCK, opening a pipe that has no writer returns at once instead of hanging.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char first = 0;
    // An empty file reads 0 bytes, so it fails here and does not count as a save file.
    const bool marked = ::read(fd, &first, 1) == 1 && first == save_format::kMarker;
    ::close(fd);
    if (!marked) return false;
    auto bytes = ReadWholeFile(path);
    return bytes && SaveFileImage::Parse(std::move(*bytes), path.filename().string(), true)->StartsWithRecord();
}

std::string notAFile(std::string_view file, std::string_view kind) {
    return fileLabel(file) + " is " + std::string(kind) + ", not a file; it counts as absent and is left alone";
}

// A static inside a function is built on first use, so a listener can be set even while other
// statics are still being initialised.
std::function<void(const std::string&)>& CommitListener() {
    static std::function<void(const std::string&)> listener;
    return listener;
}

}  // namespace

// ---- SaveReader ----

SaveReader::SaveReader(std::string_view file) : file_(file) {
    if (!checkName(file, "read")) {
        reportedMissingFile_ = true;  // the refusal is the one report
        return;
    }
    // A Missing status is not reported here. The flag stays false, and recordFor warns when a tag
    // is first asked for, so merely opening a reader on an absent file is silent.
    ParsedFileCache::Status status;
    std::string kind;
    image_ = ParsedFileCache::instance().get(SaveFile::PathOf(file), file, status, &kind);
    if (status == ParsedFileCache::Status::NotAFile) {
        LogError(notAFile(file, kind));
        reportedMissingFile_ = true;
    } else if (status == ParsedFileCache::Status::Unreadable) {
        LogError(fileLabel(file) + " cannot be read; it counts as absent");
        reportedMissingFile_ = true;
    }
}

SaveReader SaveReader::FromBytes(std::string bytes, std::string name) {
    SaveReader reader;
    // Parse must get its copy of the name before the next line moves the name away.
    reader.image_ = SaveFileImage::Parse(std::move(bytes), name);
    reader.file_ = std::move(name);
    return reader;
}

// True for a record whose framing is understood, whatever its type, so a typed read of the same
// tag can still fail. Logs nothing about the tag.
bool SaveReader::KeyExists(std::string_view tag) const {
    const SaveFileImage::Layout* record = image_ ? image_->FindLayout(tag) : nullptr;
    return record && record->known;
}

std::vector<std::string> SaveReader::Tags() const {
    std::vector<std::string> tags;
    if (!image_) return tags;
    // When a tag stands in the file more than once, just the record Find picks passes the pointer
    // comparison, so each tag is listed once.
    for (const auto& record : image_->records())
        if (record.known && image_->Find(record.tag) == &record) tags.emplace_back(record.tag);
    return tags;
}

std::optional<std::string_view> SaveReader::reportUnknownType(std::string_view tag,
                                                              const std::type_info& cppType) const {
    LogError(fileLabel(file_) + ": cannot read " + inQuotes(tag) + ": no save type is registered for " +
             save_detail::DescribeCppType(cppType));
    return std::nullopt;
}

// The entry for lookups by tag. It handles the case of no image at all, warning once per reader,
// and leaves the tests on the record to checked.
std::optional<std::string_view> SaveReader::recordFor(std::string_view tag, bool collection,
                                                      std::string_view typeName, std::uint32_t typeHash) const {
    if (!image_) {
        if (!reportedMissingFile_) LogWarning(fileLabel(file_) + " does not exist; " + inQuotes(tag) + " is absent");
        reportedMissingFile_ = true;
        return std::nullopt;
    }
    return checked(tag, image_->FindLayout(tag), collection, typeName, typeHash);
}

// Needs an image. The tests run from the framing inwards: present, understood, single or
// collection, then type hash. Reports go through the image rather than the reader, because readers
// of an unchanged file share one image.
std::optional<std::string_view> SaveReader::checked(std::string_view tag, const SaveFileImage::Layout* record,
                                                    bool collection, std::string_view typeName,
                                                    std::uint32_t typeHash) const {
    const auto what = [&] { return std::string(collection ? "a collection of " : "") + std::string(typeName); };
    if (!record) {
        image_->ReportOnce(tag, LogLevel::Warning,
                           fileLabel(file_) + " has no readable record " + inQuotes(tag) + " (wanted " + what() + ")");
        return std::nullopt;
    }
    if (!record->known) {
        image_->ReportOnce(tag, LogLevel::Error,
                           fileLabel(file_) + ": record " + inQuotes(tag) +
                               " has an unknown collection key or settings byte (a later version's kind of "
                               "record); it counts as absent and is kept in the file");
        return std::nullopt;
    }
    // Array and List count alike here, as just the presence of a collection key is compared.
    // Asking for one value of an array record fails, and so does the reverse.
    if ((record->collection != SaveCollection::None) != collection) {
        image_->ReportOnce(tag, LogLevel::Error,
                           fileLabel(file_) + ": record " + inQuotes(tag) + " holds " +
                               (collection ? "a single value" : "a collection") + ", not " + what() +
                               "; it counts as absent");
        return std::nullopt;
    }
    if (record->typeHash != typeHash) {
        image_->ReportOnce(tag, LogLevel::Error,
                           fileLabel(file_) + ": record " + inQuotes(tag) + " holds another type than " + what() +
                               "; it counts as absent");
        return std::nullopt;
    }
    return image_->ValueOf(*record);
}

// `record` may come from an earlier lookup. Without an image it is ignored, and recordFor makes
// the missing-file report. The result is a slice of the record's value, not a copy.
std::optional<std::string_view> SaveReader::textOf(std::string_view tag, const SaveFileImage::Layout* record) const {
    const save_detail::Codec<std::string> codec;
    const std::optional<std::string_view> value = image_ ? checked(tag, record, false, codec.name(), codec.hash())
                                                         : recordFor(tag, false, codec.name(), codec.hash());
    if (!value) return std::nullopt;
    SaveFieldReader reader(*value);
    const std::uint32_t length = reader.ReadVarint();
    const std::string_view text = reader.ReadBytes(length);
    // The count must use up the value exactly. The bytes 02 'h' 'i' give "hi", 03 'h' 'i' runs
    // past the end, and 01 'h' 'i' leaves a byte over, so the last two are malformed.
    if (reader.ok() && reader.remaining() == 0) return text;
    reportMalformed(tag, codec.name());
    return std::nullopt;
}

// Uses the image without a test, so it may be called only once a record's value has been found.
void SaveReader::reportMalformed(std::string_view tag, std::string_view typeName) const {
    image_->ReportOnce(tag, LogLevel::Error,
                       fileLabel(file_) + ": record " + inQuotes(tag) + " is not a well-formed " +
                           std::string(typeName) + " value; it counts as absent");
}

// ---- SaveWriter ----

SaveWriter::SaveWriter(std::string_view file) : file_(file), nameOk_(checkName(file, "write")) {}

// Sets failed_, which makes Commit turn down the whole file rather than save it without this
// value.
bool SaveWriter::refuse(std::string_view tag, const std::type_info& cppType) {
    failed_ = true;
    LogError(fileLabel(file_) + ": cannot write " + inQuotes(tag) + ": no save type is registered for " +
             save_detail::DescribeCppType(cppType));
    return false;
}

// Takes in a record already framed in out_ from `start` on, and decides whether it is new or
// replaces an earlier one of its tag.
bool SaveWriter::addOther(std::string_view tag, std::size_t start, std::size_t lengthPosition,
                          SaveCollection collection, std::uint32_t typeHash) {
    if (!out_.ok()) {
        // Truncate cuts off the half-written record and clears the encoder's failure, so later
        // values are still encoded and checked. failed_ remembers the loss for Commit.
        out_.Truncate(start);
        failed_ = true;
        LogError(fileLabel(file_) + ": cannot write " + inQuotes(tag) + ": the value is too large to encode");
        return false;
    }
    SaveFileImage::Layout record;
    // The tag hash is left at 0 here and filled in on whichever path is taken below.
    placeOf(record, tag.size(), start, lengthPosition, collection, typeHash, 0);
    const std::size_t number = records_.size();
    // Waiting for a few records spares small saves the lookup of the cached file.
    if (number == kRecordsBeforeSizing) sizeLikeTheFile();
    if (inStep_) {
        // The file's record at this place, first of its tag: this one is new
        // to the writer, as every record before it was.
        if (number < guide_->RecordCount() && guide_->IsFirst(number) && SameBytes(guide_->TagAt(number), tag)) {
            // Taking the hash from the file's image, and skipping the index, saves hashing each
            // tag while the order matches. indexAll catches up if the index is needed later.
            record.tagHash = guide_->TagHash(number);
            records_.push_back(record);
            return true;
        }
        inStep_ = false;
    }
    record.tagHash = SaveTagIndex::Hash(tag);
    // Records added in step were never put in the index. They must go in before this tag is looked
    // up, or a repeat of one of them would pass as new.
    indexAll();
    // Insert gives back `number` for a new tag, and otherwise the number of the record that
    // already has it.
    const std::size_t at = byTag_.Insert(tag, record.tagHash, number, [this](std::size_t i) { return tagOf(i); });
    if (at == number) {
        records_.push_back(record);
        indexed_ = records_.size();
    } else {
        // The old record's bytes stay in out_ with nothing pointing at them. After writing A, B,
        // A, out_ holds three records and records_ two, so rewritten_ marks out_ as unfit to be
        // the file as it stands.
        records_[at] = record;
        rewritten_ = true;
    }
    return true;
}

// Uses the cached image as a guess at the final size and order. A wrong guess costs only speed,
// since Commit compares with the file as it is then.
void SaveWriter::sizeLikeTheFile() {
    if (!nameOk_) return;
    auto known = ParsedFileCache::instance().peek(SaveFile::PathOf(file_));
    if (!known) return;
    const std::size_t records = known->RecordCount();
    // An eighth is added for growth: a file of 8000 bytes reserves 9000.
    out_.Reserve(known->bytes().size() + known->bytes().size() / 8);
    records_.reserve(records + records / 8);
    // Rewriting the file in its order so far, each tag once: the writer goes
    // on in step with it.
    if (rewritten_ || records < records_.size()) return;
    // The records written so far must be the file's first ones, in the same places and each the
    // first of its tag. A single mismatch leaves the writer out of step.
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (!known->IsFirst(i) || known->TagAt(i) != tagOf(i)) return;
    guide_ = std::move(known);
    inStep_ = true;
}

// Brings the index up to date with records_. Records below indexed_ are in it already, so repeated
// calls cost nothing.
void SaveWriter::indexAll() const {
    if (indexed_ == records_.size()) return;
    byTag_.Reserve(records_.capacity());
    for (; indexed_ < records_.size(); ++indexed_)
        byTag_.Insert(tagOf(indexed_), records_[indexed_].tagHash, indexed_, [this](std::size_t i) { return tagOf(i); });
}

// The view points into out_'s buffer and goes stale when a later write makes that buffer grow, so
// it must not be kept across writes.
std::string_view SaveWriter::tagOf(std::size_t record) const {
    const SaveFileImage::Layout& r = records_[record];
    return std::string_view(out_.bytes().data() + r.start + r.tagOffset, r.tagSize);
}

// Undoes the handover of an in-order Commit by copying the bytes back. The image may be in use by
// the cache and by readers, so its buffer cannot be reclaimed. Release left out_ empty, so the
// copy starts at 0 and each record's start still holds.
void SaveWriter::takeBack() const {
    const std::shared_ptr<const SaveFileImage> image = std::move(handedOver_);
    handedOver_.reset();
    out_.Reserve(image->bytes().size());
    out_.WriteBytes(image->bytes());
    records_ = image->layout();
}

std::string SaveWriter::MergedWith(const SaveFileImage* existing) const {
    // The order matters: the records must be back before they are indexed, and merge looks tags up
    // in that index.
    if (handedOver_) takeBack();
    indexAll();
    return merge(existing, nullptr);
}

// True when out_ can serve as the new file unchanged: no dead bytes in it, and the same tags in
// the same places as the file, if there is one.
bool SaveWriter::rewritesInOrder(const SaveFileImage* existing) const {
    if (rewritten_) return false;
    if (!existing) return true;
    if (existing->RecordCount() != records_.size()) return false;
    // The hashes are compared first, so most differing tags are told apart without comparing text.
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (existing->TagHash(i) != records_[i].tagHash || existing->TagAt(i) != tagOf(i)) return false;
    return true;
}

// Keeps the file's order: a rewritten record takes the place of the old one, other records are
// copied over, and new tags go at the end. A file of A, B, C with D, B written gives A, new B, C,
// D. `layout`, if given, receives each record's place in the result. The index must be up to date.
std::string SaveWriter::merge(const SaveFileImage* existing, std::vector<SaveFileImage::Layout>* layout) const {
    const std::string_view own(out_.bytes());
    std::size_t total = 0;
    // An upper bound, since replaced records are counted twice. It lets the appends below run
    // without reallocating.
    for (const auto& record : records_) total += record.size;
    if (existing) total += existing->bytes().size();
    std::string out;
    out.reserve(total);
    if (layout) layout->reserve(records_.size() + (existing ? existing->RecordCount() : 0));
    const auto placeOwn = [&](const SaveFileImage::Layout& record) {
        if (layout) {
            // Only `start` changes when a record moves, because the tag's offset is counted from
            // it.
            layout->push_back(record);
            layout->back().start = out.size();
        }
        out.append(own.substr(record.start, record.size));
    };
    std::vector<bool> placed(records_.size(), false);
    if (existing) {
        const std::vector<SaveFileImage::Layout>& old = existing->layout();
        // The writer's record expected to match next. If record 4 has just replaced one, 5 is
        // tried before the index is searched.
        std::size_t next = 0;
        for (std::size_t i = 0; i < old.size(); ++i) {
            const std::string_view tag = existing->TagAt(i);
            const std::uint32_t hash = old[i].tagHash;
            // A file mostly gets its tags again in the order they stand, so
            // the record after the last one replaced is tried first.
            std::size_t replaced = SaveTagIndex::npos;
            if (next < records_.size() && records_[next].tagHash == hash && tagOf(next) == tag)
                replaced = next;
            else
                replaced = byTag_.Find(tag, hash, [this](std::size_t n) { return tagOf(n); });
            if (replaced == SaveTagIndex::npos) {
                if (layout) {
                    layout->push_back(old[i]);
                    layout->back().start = out.size();
                }
                // Only the spans the layout lists are copied, so bytes of the file that belong to
                // no record do not reach the result.
                out.append(existing->bytes().substr(old[i].start, old[i].size));
            } else {
                // A tag that stands twice in the file is written at its first place only. The
                // second finds it placed and is dropped.
                if (!placed[replaced]) {
                    placeOwn(records_[replaced]);
                    placed[replaced] = true;
                }
                next = replaced + 1;
            }
        }
    }
    // What is left matched no tag of the file, and is appended in the order of records_.
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (!placed[i]) placeOwn(records_[i]);
    return out;
}

// Returns true when the file holds the records or there was nothing to store. Each false return
// comes before or from the write, while the writer still has its records.
bool SaveWriter::Commit(bool flush) {
    // The constructor has already reported the bad name.
    if (!nameOk_) return false;
    // A writer can be committed again: the records handed over last time come back first and are
    // merged once more.
    if (handedOver_) takeBack();
    const std::string label = fileLabel(file_);
    if (failed_) {
        LogError(label + " not saved: some of its values could not be written");
        return false;
    }
    const fs::path path = SaveFile::PathOf(file_);
    auto& cache = ParsedFileCache::instance();
    ParsedFileCache::Status status;
    std::string kind;
    // Read afresh rather than taken from peek, so that records someone else has written since are
    // merged and not lost.
    auto existing = cache.get(path, file_, status, &kind);
    if (status == ParsedFileCache::Status::NotAFile) {
        LogError(label + " not saved: " + kind + " stands in its place, and it is left alone");
        return false;
    }
    if (status == ParsedFileCache::Status::Unreadable) {
        LogError(label + " not saved: the file there cannot be read, so it is left as it is");
        return false;
    }
    // A partly unreadable file is kept under another name before it is
    // replaced; its own name goes over to the new content only by the
    // atomic rename, so a failed or killed write leaves it where it was.
    std::optional<fs::path> kept;
    if (existing && !existing->complete()) {
        std::string error;
        kept = KeepCopyAside(path, "corrupt", &error);
        if (!kept) {
            LogError(label + " not saved: it is partly unreadable and no copy of it could be kept (" + error +
                     "); it is left as it is");
            return false;
        }
    }
    if (!existing && records_.empty()) return true;  // nothing to store
    // A save that writes the file's tags again in their order (the usual
    // case) is the writer's bytes as they stand, indexed as the writer has
    // them already.
    // A writer still in step with the file as it stands has written every
    // record of it in order, each once; its index is the file's.
    const bool inStep = inStep_ && existing == guide_ && records_.size() == existing->RecordCount();
    // In step means `existing` and guide_ are the same object, which get returns only while the
    // file's bytes are unchanged. The file's index then serves, and the writer's own need not be
    // completed.
    if (!inStep) indexAll();
    const bool inOrder = inStep || rewritesInOrder(existing.get());
    std::vector<SaveFileImage::Layout> merged;
    std::string mergedBytes;
    if (!inOrder) mergedBytes = merge(existing.get(), &merged);
    // A view into out_ or mergedBytes, so neither may be moved from until the write is done.
    const std::string_view bytes = inOrder ? out_.bytes() : std::string_view(mergedBytes);
    std::string error;
    if (!WriteFileAtomically(path, bytes, &error, flush)) {
        LogError(label + " not saved: " + error +
                 (kept ? "; the partly unreadable file is left as it was, and a copy of it is kept as " +
                             inQuotes(kept->filename().string())
                       : std::string()));
        return false;
    }
    if (kept)
        LogError(label + " was partly unreadable; it was kept as " + inQuotes(kept->filename().string()) +
                 " and is written anew with the records that could be read");
    // The records were framed here, so their places are known: the new
    // content's image is built from them rather than by parsing it again.
    if (inOrder) {
        // The file's tags in its order: its index serves the new image too.
        std::shared_ptr<const SaveTagIndex> index =
            inStep ? existing->index() : std::make_shared<const SaveTagIndex>(byTag_);
        // Taken before Release, which sets the writer's size to 0.
        const std::size_t size = out_.size();
        // The image is shared by the cache and handedOver_, so the bytes are not copied. The index
        // was copied from byTag_, not moved, because the writer goes on using its own after
        // takeBack.
        handedOver_ = SaveFileImage::FromLayout(SaveFileImage::Buffer{out_.Release(), size}, file_,
                                                std::move(records_), std::move(index));
        // A moved-from vector has no promised content, so it is emptied explicitly.
        records_.clear();
        cache.put(path, handedOver_);
    } else {
        // Here the writer keeps out_ and records_, since the merged bytes are a separate buffer.
        // handedOver_ stays null and no takeBack is needed.
        cache.put(path, SaveFileImage::FromLayout(std::move(mergedBytes), file_, std::move(merged)));
    }
    // Called after the cache has the new image, so a listener that reads the file sees the new
    // content. A commit with nothing to store does not get here.
    if (CommitListener()) CommitListener()(file_);
    return true;
}

// ---- SaveFile ----

bool SaveFile::IsValidName(std::string_view file) {
    if (file.empty() || file == ".") return false;
    // The length 3 is needed to include the NUL, where a plain literal would end.
    if (file.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    // Refuses two dots anywhere, so "a..b" is turned down as well as "..".
    return file.find("..") == std::string_view::npos;
}

// Does not check the name, so callers do that first. Joining an absolute path would discard the
// data folder altogether.
fs::path SaveFile::PathOf(std::string_view file) { return DataFolder() / fs::path(std::string(file)); }

bool SaveFile::FileExists(std::string_view file) {
    if (!checkName(file, "look for")) return false;
    bool regular = false;
    if (auto kind = NotARegularFile(PathOf(file), &regular)) {
        LogError(notAFile(file, *kind));
        return false;
    }
    return regular;
}

bool SaveFile::KeyExists(std::string_view tag, std::string_view file) { return SaveReader(file).KeyExists(tag); }

bool SaveFile::DeleteFile(std::string_view file) {
    if (!checkName(file, "delete")) return false;
    const fs::path path = PathOf(file);
    // Done before the file is looked at, so the cached image goes even when nothing is deleted.
    ParsedFileCache::instance().forget(path);
    std::error_code ec;
    // symlink_status does not follow links, so a link is left alone. An absent file also gives
    // false, without a log entry.
    if (fs::symlink_status(path, ec).type() != fs::file_type::regular) return false;
    if (fs::remove(path, ec)) return true;
    LogError(fileLabel(file) + " could not be deleted: " + ec.message());
    return false;
}

// Returns how many files were removed. Entries that do not look like save files stay, and one that
// cannot be removed is logged and passed over.
int SaveFile::DeleteAll() {
    ParsedFileCache::instance().clear();
    int deleted = 0;
    std::error_code ec;
    fs::directory_iterator it(DataFolder(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Kept apart from `ec`, so trouble with one entry does not end the walk through the
        // folder.
        std::error_code entryError;
        // is_regular_file follows links, so a link to a file would pass without the second test.
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
        const fs::path path = it->path();
        if (!IsValidName(path.filename().string()) || !looksLikeSaveFile(path)) continue;
        if (fs::remove(path, entryError))
            ++deleted;
        else
            LogError(fileLabel(path.filename().string()) + " could not be deleted: " + entryError.message());
    }
    if (ec) LogError("Save files: the data folder could not be listed: " + ec.message());
    return deleted;
}

// Readers holding an image keep it alive. Only the cache's own references go, and the next use
// parses the file again.
void SaveFile::DropCache() { ParsedFileCache::instance().clear(); }

// Replaces the listener set before, as there is just one. An empty function turns the calls off,
// since Commit tests it first.
void SaveFile::SetCommitListener(std::function<void(const std::string& file)> listener) {
    CommitListener() = std::move(listener);
}

}  // namespace keld
