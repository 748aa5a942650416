#pragma once
// A save file's bytes split into its records, indexed by tag. Only the
// framing is checked here (marker, tag, length, collection key, settings,
// terminator); values are decoded later, by type, when a tag is loaded.
// Records are read from the start; at the first one whose framing is broken
// the scan stops, and that record and everything after it count as absent.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/save_codec.h"

namespace keld {

class SaveFileImage {
public:
    struct Record {
        std::string_view tag;
        SaveCollection collection;
        std::uint32_t typeHash;
        std::string_view value;  // between the type hash and the terminator
        std::string_view bytes;  // the whole record, marker to terminator
    };

    // Parses `bytes`; `name` is the file name used in log lines. Unless
    // `quiet`, logs one error when the framing is broken somewhere.
    static std::shared_ptr<const SaveFileImage> Parse(std::string bytes, std::string name, bool quiet = false);

    SaveFileImage(const SaveFileImage&) = delete;
    SaveFileImage& operator=(const SaveFileImage&) = delete;

    const std::string& name() const { return name_; }
    const std::string& bytes() const { return bytes_; }
    // Records in file order. A tag that occurs twice is found as its first.
    const std::vector<Record>& records() const { return records_; }
    const Record* Find(std::string_view tag) const;

    // True when every byte belongs to a well-framed record.
    bool complete() const { return problem_.empty(); }
    // What is wrong with the framing, and at which byte; empty when complete.
    const std::string& problem() const { return problem_; }
    // True when the file starts with a well-framed record.
    bool StartsWithRecord() const { return !records_.empty(); }

    // Logs `text` the first time something is reported for `tag`, so a
    // record that is missing or cannot be read is reported once per file
    // content.
    void ReportOnce(std::string_view tag, LogLevel level, std::string_view text) const;

private:
    SaveFileImage(std::string bytes, std::string name);
    void scan();

    std::string bytes_;
    std::string name_;
    std::vector<Record> records_;
    std::unordered_map<std::string_view, std::size_t> index_;
    std::string problem_;
    mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace keld
