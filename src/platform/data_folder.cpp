/*
 * Works out the folder afresh on each call, so a changed override or environment shows at the next
 * one. DataFolderPath chooses and DataFolder also creates; both read the one override that
 * SetDataFolder writes.
 */
#include "platform/data_folder.h"

#include <cstdlib>
#include <system_error>

namespace keld {
namespace {
std::filesystem::path& overrideFolder() {
    static std::filesystem::path p;
    return p;
}
}  // namespace

std::filesystem::path DataFolderPath() {
    std::filesystem::path folder;
    if (!overrideFolder().empty()) {
        folder = overrideFolder();
    } else if (const char* env = std::getenv("KELD_DATA_DIR"); env && *env) {
        // A variable set to nothing counts as unset.
        folder = env;
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        folder = std::filesystem::path(xdg) / "keld";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = std::filesystem::path(home) / ".local" / "share" / "keld";
    } else {
        folder = std::filesystem::current_path() / "keld-data";
    }
    return folder;
}

std::filesystem::path DataFolder() {
    std::filesystem::path folder = DataFolderPath();
    std::error_code ec;
    // The error code keeps a failure from throwing; the path is returned either way.
    std::filesystem::create_directories(folder, ec);
    return folder;
}

void SetDataFolder(const std::filesystem::path& folder) { overrideFolder() = folder; }

}  // namespace keld
