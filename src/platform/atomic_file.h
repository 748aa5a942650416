#pragma once
// Whole-file replacement that never leaves a half-written file behind.
#include <filesystem>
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
// regular file or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Renames `path` to the first free "<name>.<label>-N" (N = 1, 2, ...) in the
// same folder, so a file that cannot be used is kept rather than
// overwritten. Returns the new path, or nullopt when the rename failed.
std::optional<std::filesystem::path> SetFileAside(const std::filesystem::path& path,
                                                  std::string_view label = "corrupt");

}  // namespace keld
