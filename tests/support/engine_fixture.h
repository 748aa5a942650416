/*
 * Gives each test an engine whose life lies inside that of its data folder: SetUp makes the folder
 * first, and TearDown destroys the engine before removing it. Time moves only when a test calls
 * Run or Frame.
 */
#pragma once
// A fresh engine, an empty log and a temporary data folder for every test.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/content.h"
#include "platform/data_folder.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace keld::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearLog();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Parameterized tests have slashes in their names, which would split the folder name into
        // nested folders.
        for (char& c : name)
            if (c == '/' || c == '\\') c = '_';
        dataDir = std::filesystem::temp_directory_path() /
                  ("keld-test-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        SetDataFolder(dataDir);
        engine = std::make_unique<Engine>();
        Content::Install(*engine);
    }
    void TearDown() override {
        engine.reset();
        SetDataFolder({});
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    // Frames of `dt` seconds until `seconds` have passed.
    void Run(float seconds, float dt = 0.02f) {
        // Adding a half rounds to the nearest whole frame, so a quotient just under 50 still runs
        // 50 frames.
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) engine->Step(dt);
    }
    void Frame(float dt = 0.02f) { engine->Step(dt); }

    std::filesystem::path dataDir;
    std::unique_ptr<Engine> engine;
};

}  // namespace keld::test
