#pragma once
// What a `keld play` run printed, line by line, with look-ups by the text
// after the time stamp; and the fixture the walkthrough tests share: a
// scratch folder of their own per test, the play's data folder inside it,
// and the plays run in this process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/play_capture.h"
#include "keld_paths.h"
#include "platform/content.h"
#include "platform/data_folder.h"
#include "platform/log.h"
#include "platform/preferences.h"

namespace keld::test {

struct PlayedTranscript {
    int exit = -1;
    std::string out, err;
    std::vector<std::string> lines;

    // Index of the first line at or after `from` whose text (after the time stamp) is `text`; -1 when none.
    int Find(const std::string& text, int from = 0) const {
        for (std::size_t i = static_cast<std::size_t>(from); i < lines.size(); ++i)
            if (Text(i) == text) return static_cast<int>(i);
        return -1;
    }
    // How many lines' texts start with `prefix`.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) n += Text(i).rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::string Text(std::size_t i) const { return lines[i].size() > 10 ? lines[i].substr(10) : ""; }
    double Time(int i) const { return std::stod(lines[static_cast<std::size_t>(i)].substr(1, 8)); }
};

// Each line must come after the one before it.
inline void ExpectInOrder(const PlayedTranscript& p, const std::vector<std::string>& texts) {
    int at = 0;
    for (const std::string& text : texts) {
        const int found = p.Find(text, at);
        EXPECT_GE(found, 0) << "no \"" << text << "\" after line " << at << " in\n" << p.out;
        if (found >= 0) at = found + 1;
    }
}

// No line's text starts with any of `prefixes`.
inline void ExpectNone(const PlayedTranscript& p, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes) EXPECT_EQ(p.Count(prefix), 0) << "\"" << prefix << "\" in\n" << p.out;
}

class WalkthroughTest : public ::testing::Test {
protected:
    using Played = PlayedTranscript;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        for (char& c : name)
            if (c == '/') c = '_';  // parameterised tests
        dir = std::filesystem::temp_directory_path() / ("keld-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(data());
        Content::SetRoot({});
        ClearLog();
    }
    void TearDown() override {
        SetDataFolder({});
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::filesystem::path data() const { return dir / "data"; }
    static std::filesystem::path Walkthrough(const std::string& name) {
        return std::filesystem::path(KELD_CONTENT_DIR) / "walkthroughs" / name;
    }
    // A walkthrough written for the test, in the scratch folder.
    std::filesystem::path Script(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = dir / name;
        std::ofstream(path) << text;
        return path;
    }
    // `keld play` with the data folder and these arguments.
    Played Play(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", data().string()});
        return PlayInProcess<Played>(args);
    }
    // `keld play --scene SCENE --script` a walkthrough written for the test.
    Played PlayText(const std::string& scene, const std::string& text) const {
        return Play({"--scene", scene, "--script", Script("walk.txt", text).string()});
    }
    // The play ended as a walkthrough ends, with no error line.
    static void ExpectClean(const Played& p) {
        ASSERT_EQ(p.exit, 0) << p.err;
        EXPECT_EQ(p.out.find("] error: "), std::string::npos) << p.out;
    }
    // `keld play --scene SCENE --script` a bundled walkthrough.
    Played PlayBundled(const std::string& scene, const std::string& walkthrough) const {
        return Play({"--scene", scene, "--script", Walkthrough(walkthrough).string()});
    }

    // Preferences written into the data folder beforehand, and read back.
    void Prefs(const std::vector<std::pair<std::string, std::string>>& strings) const {
        SetDataFolder(data());
        PlayerPrefs::Reload();
        for (const auto& [key, value] : strings) PlayerPrefs::SetString(key, value);
        PlayerPrefs::Save();
        SetDataFolder({});
    }
    bool HasKey(const std::string& key) const {
        SetDataFolder(data());
        PlayerPrefs::Reload();
        const bool has = PlayerPrefs::HasKey(key);
        SetDataFolder({});
        return has;
    }
    std::string PrefString(const std::string& key) const {
        SetDataFolder(data());
        PlayerPrefs::Reload();
        std::string value = PlayerPrefs::GetString(key);
        SetDataFolder({});
        return value;
    }

    // The lines of a file in the data folder (the analytics file, ...).
    std::vector<std::string> DataFileLines(const std::string& name) const {
        std::vector<std::string> out;
        std::ifstream in(data() / name);
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    std::filesystem::path dir;
};

}  // namespace keld::test
