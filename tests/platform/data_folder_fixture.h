#pragma once
// A fresh data folder for one test: created empty, made the data folder,
// removed afterwards. Also drops what the preference store and the save-file
// package hold in memory, and clears the log.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/data_folder.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/save_file.h"

namespace keld::test {

class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "keld-data-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        SetDataFolder(folder_);
        PlayerPrefs::Reload();
        SaveFile::DropCache();
        ClearLog();
    }

    void TearDown() override {
        PlayerPrefs::Reload();
        SaveFile::DropCache();
        SetDataFolder({});
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path at(const std::string& name) const { return folder_ / name; }

    // Names of everything in the data folder, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string read(const std::string& name) const { return ReadWholeFile(at(name)).value_or("<missing>"); }

    void write(const std::string& name, const std::string& bytes) const {
        ASSERT_TRUE(WriteFileAtomically(at(name), bytes, nullptr, false));
    }

    bool hasErrorContaining(const std::string& fragment) const {
        for (const auto& line : LogLines())
            if (line.level == LogLevel::Error && line.text.find(fragment) != std::string::npos) return true;
        return false;
    }

    // Runs `body` in a child process and returns its exit status (the
    // child's exit code, or -1 when it did not exit normally).
    static int runInChild(const std::function<int()>& body) {
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(body());
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::filesystem::path folder_;
};

// Bytes from a list of byte values.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

}  // namespace keld::test
