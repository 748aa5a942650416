#pragma once
// The one folder that holds save files, preferences and analytics:
// $KELD_DATA_DIR when set, else the per-user data folder
// ($XDG_DATA_HOME/keld, else ~/.local/share/keld).
#include <filesystem>
#include <string>

namespace keld {

std::filesystem::path DataFolder();
// Where DataFolder is, without making it.
std::filesystem::path DataFolderPath();
// Overrides the environment (the runner's --data-dir, tests). Empty clears.
void SetDataFolder(const std::filesystem::path& folder);

}  // namespace keld
