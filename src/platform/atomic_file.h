#pragma once
// Whole-file replacement that never leaves a half-written file behind.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace keld {

// Writes `bytes` to a temporary file beside `target`, then renames it over
// `target`. With `flush`, the data is synced before the rename and the folder
// after it, so the new content also survives a power cut. On any failure the
// previous `target` is left as it was, the temporary file is removed, `error`
// (when given) says what failed, and the result is false. Temporary files
// left behind by a process that died mid-write are removed on the next write
// of the same target.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         std::string* error = nullptr, bool flush = true);

// The whole content of a regular file; nullopt when it is missing, not a
// regular file or cannot be read. Never blocks on a named pipe or a device.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);
// The same in a buffer of its own, whose room is not cleared before the
// file is read into it.
struct FileBytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};
std::optional<FileBytes> ReadWholeFileBytes(const std::filesystem::path& path);
// ReadWholeFile, unless the file holds exactly `known`: then `same` is set, the
// result is empty, and nothing is copied.
std::optional<std::string> ReadWholeFileUnlessSame(const std::filesystem::path& path, std::string_view known,
                                                   bool& same);

// What stands at `path` when it is there but is not a regular file (after
// following symbolic links): "a folder", "a named pipe", "a socket", "a
// device"; nullopt for a regular file or nothing at all. From the same one
// look, `regular` (when given) tells whether a regular file stands there,
// and `missing` whether nothing at all does, not even a symbolic link.
std::optional<std::string> NotARegularFile(const std::filesystem::path& path, bool* regular = nullptr,
                                           bool* missing = nullptr);

// Keeps the current content of `path` under the first free
// "<name>.<label>-N" (N = 1, 2, ...) in the same folder, leaving `path`
// itself as it is, so that a file about to be replaced is not lost whatever
// happens next. The copy is a hard link where the file system allows one,
// else a full copy that appears under its name only once complete. A
// "<name>.<label>-N" that already holds the same content is reused, so a
// file kept once is not kept again. Returns the kept copy's path, or nullopt
// (with `error` when given) when none could be made.
std::optional<std::filesystem::path> KeepCopyAside(const std::filesystem::path& path,
                                                   std::string_view label = "corrupt",
                                                   std::string* error = nullptr);

}  // namespace keld
