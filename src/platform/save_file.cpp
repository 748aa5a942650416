#include "platform/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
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
    enum class Status { Missing, Unreadable, Read };

    static ParsedFileCache& instance() {
        static ParsedFileCache cache;
        return cache;
    }

    // The parsed content of `path`; null with Missing when there is no
    // file, null with Unreadable when one is there but cannot be read.
    std::shared_ptr<const SaveFileImage> get(const fs::path& path, std::string_view name, Status& status) {
        std::error_code ec;
        if (fs::symlink_status(path, ec).type() == fs::file_type::not_found) {
            entries_.erase(path.string());
            status = Status::Missing;
            return nullptr;
        }
        auto bytes = ReadWholeFile(path);
        if (!bytes) {
            entries_.erase(path.string());
            status = Status::Unreadable;
            return nullptr;
        }
        status = Status::Read;
        auto& entry = entries_[path.string()];
        if (!entry || entry->bytes() != *bytes) entry = SaveFileImage::Parse(std::move(*bytes), std::string(name));
        return entry;
    }

    // Records what was just written to `path`, so it is not parsed again.
    void put(const fs::path& path, std::shared_ptr<const SaveFileImage> image) {
        entries_[path.string()] = std::move(image);
    }

    void forget(const fs::path& path) { entries_.erase(path.string()); }
    void clear() { entries_.clear(); }

private:
    std::map<std::string, std::shared_ptr<const SaveFileImage>> entries_;
};

bool checkName(std::string_view file, std::string_view operation) {
    if (SaveFile::IsValidName(file)) return true;
    std::string shown;
    for (char c : file) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    LogError("Save files: refused to " + std::string(operation) + " " + inQuotes(shown) +
             ": a save file name must be a plain file name inside the data folder");
    return false;
}

// True when the file at `path` starts with a well-formed record. Only the
// first byte is read from a file that cannot be one.
bool looksLikeSaveFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char first = 0;
    const bool marked = ::read(fd, &first, 1) == 1 && first == save_format::kMarker;
    ::close(fd);
    if (!marked) return false;
    auto bytes = ReadWholeFile(path);
    return bytes && SaveFileImage::Parse(std::move(*bytes), path.filename().string(), true)->StartsWithRecord();
}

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
    ParsedFileCache::Status status;
    image_ = ParsedFileCache::instance().get(SaveFile::PathOf(file), file, status);
    if (status == ParsedFileCache::Status::Unreadable) {
        LogError(fileLabel(file) + " cannot be read; it counts as absent");
        reportedMissingFile_ = true;
    }
}

SaveReader SaveReader::FromBytes(std::string bytes, std::string name) {
    SaveReader reader;
    reader.image_ = SaveFileImage::Parse(std::move(bytes), name);
    reader.file_ = std::move(name);
    return reader;
}

bool SaveReader::KeyExists(std::string_view tag) const { return image_ && image_->Find(tag) != nullptr; }

std::vector<std::string> SaveReader::Tags() const {
    std::vector<std::string> tags;
    if (!image_) return tags;
    for (const auto& record : image_->records())
        if (image_->Find(record.tag) == &record) tags.emplace_back(record.tag);
    return tags;
}

const SaveFileImage::Record* SaveReader::reportUnknownType(std::string_view tag, const std::type_info& cppType) const {
    LogError(fileLabel(file_) + ": cannot read " + inQuotes(tag) + ": no save type is registered for " +
             save_detail::DescribeCppType(cppType));
    return nullptr;
}

const SaveFileImage::Record* SaveReader::recordFor(std::string_view tag, bool collection,
                                                   std::string_view typeName, std::uint32_t typeHash) const {
    if (!image_) {
        if (!reportedMissingFile_) LogWarning(fileLabel(file_) + " does not exist; " + inQuotes(tag) + " is absent");
        reportedMissingFile_ = true;
        return nullptr;
    }
    const SaveFileImage::Record* record = image_->Find(tag);
    const std::string what = std::string(collection ? "a collection of " : "") + std::string(typeName);
    if (!record) {
        image_->ReportOnce(tag, LogLevel::Warning,
                           fileLabel(file_) + " has no readable record " + inQuotes(tag) + " (wanted " + what + ")");
        return nullptr;
    }
    if ((record->collection != SaveCollection::None) != collection) {
        image_->ReportOnce(tag, LogLevel::Error,
                           fileLabel(file_) + ": record " + inQuotes(tag) + " holds " +
                               (collection ? "a single value" : "a collection") + ", not " + what +
                               "; it counts as absent");
        return nullptr;
    }
    if (record->typeHash != typeHash) {
        image_->ReportOnce(tag, LogLevel::Error,
                           fileLabel(file_) + ": record " + inQuotes(tag) + " holds another type than " + what +
                               "; it counts as absent");
        return nullptr;
    }
    return record;
}

void SaveReader::reportMalformed(std::string_view tag, std::string_view typeName) const {
    image_->ReportOnce(tag, LogLevel::Error,
                       fileLabel(file_) + ": record " + inQuotes(tag) + " is not a well-formed " +
                           std::string(typeName) + " value; it counts as absent");
}

// ---- SaveWriter ----

SaveWriter::SaveWriter(std::string_view file) : file_(file), nameOk_(checkName(file, "write")) {}

bool SaveWriter::refuse(std::string_view tag, const std::type_info& cppType) {
    failed_ = true;
    LogError(fileLabel(file_) + ": cannot write " + inQuotes(tag) + ": no save type is registered for " +
             save_detail::DescribeCppType(cppType));
    return false;
}

bool SaveWriter::add(std::string_view tag, SaveFieldWriter&& out) {
    if (!out.ok()) {
        failed_ = true;
        LogError(fileLabel(file_) + ": cannot write " + inQuotes(tag) + ": the value is too large to encode");
        return false;
    }
    if (const auto it = byTag_.find(tag); it != byTag_.end()) {
        records_[it->second].bytes = out.TakeBytes();
        return true;
    }
    records_.push_back(Record{std::string(tag), out.TakeBytes()});
    byTag_.emplace(records_.back().tag, records_.size() - 1);
    return true;
}

std::string SaveWriter::MergedWith(const SaveFileImage* existing) const {
    std::size_t total = 0;
    for (const auto& record : records_) total += record.bytes.size();
    if (existing) total += existing->bytes().size();
    std::string out;
    out.reserve(total);
    std::vector<bool> placed(records_.size(), false);
    if (existing) {
        for (const auto& old : existing->records()) {
            const auto it = byTag_.find(old.tag);
            if (it == byTag_.end()) {
                out.append(old.bytes);
            } else if (!placed[it->second]) {
                out.append(records_[it->second].bytes);
                placed[it->second] = true;
            }
        }
    }
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (!placed[i]) out.append(records_[i].bytes);
    return out;
}

bool SaveWriter::Commit(bool flush) {
    if (!nameOk_) return false;
    const std::string label = fileLabel(file_);
    if (failed_) {
        LogError(label + " not saved: some of its values could not be written");
        return false;
    }
    const fs::path path = SaveFile::PathOf(file_);
    auto& cache = ParsedFileCache::instance();
    ParsedFileCache::Status status;
    auto existing = cache.get(path, file_, status);
    if (status == ParsedFileCache::Status::Unreadable) {
        LogError(label + " not saved: the file there cannot be read, so it is left as it is");
        return false;
    }
    if (existing && !existing->complete()) {
        const auto aside = SetFileAside(path);
        cache.forget(path);
        if (!aside) {
            LogError(label + " not saved: its unreadable content could not be set aside");
            return false;
        }
        LogError(label + " was partly unreadable; it was kept as " + inQuotes(aside->filename().string()) +
                 " and is written anew with the records that could be read");
    }
    if (!existing && records_.empty()) return true;  // nothing to store
    std::string bytes = MergedWith(existing.get());
    std::string error;
    if (!WriteFileAtomically(path, bytes, &error, flush)) {
        LogError(label + " not saved: " + error);
        return false;
    }
    cache.put(path, SaveFileImage::Parse(std::move(bytes), file_));
    if (CommitListener()) CommitListener()(file_);
    return true;
}

// ---- SaveFile ----

bool SaveFile::IsValidName(std::string_view file) {
    if (file.empty() || file == ".") return false;
    if (file.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
    return file.find("..") == std::string_view::npos;
}

fs::path SaveFile::PathOf(std::string_view file) { return DataFolder() / fs::path(std::string(file)); }

bool SaveFile::FileExists(std::string_view file) {
    if (!checkName(file, "look for")) return false;
    std::error_code ec;
    return fs::is_regular_file(PathOf(file), ec);
}

bool SaveFile::KeyExists(std::string_view tag, std::string_view file) { return SaveReader(file).KeyExists(tag); }

bool SaveFile::DeleteFile(std::string_view file) {
    if (!checkName(file, "delete")) return false;
    const fs::path path = PathOf(file);
    ParsedFileCache::instance().forget(path);
    std::error_code ec;
    if (fs::symlink_status(path, ec).type() != fs::file_type::regular) return false;
    if (fs::remove(path, ec)) return true;
    LogError(fileLabel(file) + " could not be deleted: " + ec.message());
    return false;
}

int SaveFile::DeleteAll() {
    ParsedFileCache::instance().clear();
    int deleted = 0;
    std::error_code ec;
    fs::directory_iterator it(DataFolder(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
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

void SaveFile::DropCache() { ParsedFileCache::instance().clear(); }

void SaveFile::SetCommitListener(std::function<void(const std::string& file)> listener) {
    CommitListener() = std::move(listener);
}

}  // namespace keld
