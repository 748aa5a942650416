// A save killed at any moment leaves the previous file or the new one,
// whole and readable.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "progress/save/save_scene_fixture.h"

namespace keld::test {
namespace {

class SceneSaveKilledTest : public SaveSceneTest {
protected:
    // State number k of the scene: each field and bag count tells k, so a
    // file mixing two states shows.
    static std::string Label(int k) { return std::string(static_cast<std::size_t>(k % 97) * 7, 'a' + k % 26) + std::to_string(k); }

    void SetState(int k) {
        probe->number = k;
        probe->label = Label(k);
        for (auto& entry : bag->inventoryItems) entry.numberOfItems = k;
    }

    // The state the file holds, or -1 when it is not one whole state.
    int StateInFile() const {
        const auto reader = SaveReader::FromBytes(FileBytes(), FileName());
        if (!reader.image() || !reader.image()->complete()) return -1;
        const auto number = reader.Load<std::string>("Chest1variableValue");
        const auto label = reader.Load<std::string>("Chest3variableValue");
        const auto items = reader.LoadList<InventoryItem>("BaginvItems");
        if (!number || !label || !items) return -1;
        const int k = std::stoi(*number);
        if (*label != Label(k) || items->size() != bag->inventoryItems.size()) return -1;
        for (const auto& item : *items)
            if (item.numberOfItems != k) return -1;
        return k;
    }
};

TEST_F(SceneSaveKilledTest, SaveKilledAtRandomMomentsLeavesThePreviousOrTheNewFile) {
    BuildLevel({.bagEntries = 40, .extra = [] {
                    for (int i = 0; i < 60; ++i) {
                        GameObject* go = GameObject::Create("Filler" + std::to_string(i));
                        go->AddComponent<SaveProbe>();
                        go->AddComponent<KeldSavedItem>()->objectsToSave = ProbeEntries();
                    }
                }});
    SetState(0);
    ASSERT_TRUE(manager->Save(true));

    // Kills land anywhere in the first few saves of each writer.
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) manager->Save();
    const auto saveMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began).count() / 5;
    std::mt19937 random(7);
    std::uniform_int_distribution<long> delayMicros(0, 3 * saveMicros + 1000);
    int last = 0;
    int killedWhileSaving = 0;
    for (int run = 0; run < 60; ++run) {
        const int first = last + 1;
        std::fflush(nullptr);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int k = first; k < first + 100000; ++k) {
                SetState(k);
                manager->Save();
            }
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) ++killedWhileSaving;

        const int k = StateInFile();
        ASSERT_GE(k, last) << "run " << run << ": the file is not one whole state, or an older one";
        last = k;
    }
    EXPECT_GT(killedWhileSaving, 50);
    EXPECT_GT(last, 0) << "no save ever finished; the delays are too short to test anything";

    // The game reads the file back, and its next save clears what the killed writers left.
    SaveFile::DropCache();
    Reload();
    EXPECT_EQ(probe->number, last);
    EXPECT_EQ(probe->label, Label(last));
    EXPECT_EQ(bag->inventoryItems[39].numberOfItems, last);
    ASSERT_TRUE(manager->Save(true));
    for (const auto& file : std::filesystem::directory_iterator(dataDir))
        EXPECT_EQ(file.path().filename().string().find(".Quarnel.txt.tmp-"), std::string::npos) << file.path();
}

}  // namespace
}  // namespace keld::test
