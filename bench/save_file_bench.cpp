// A scene save of about a thousand records: building and committing the
// file (without the disk sync), and reading every tag back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/data_folder.h"
#include "platform/save_file.h"

namespace {

// Each object writes 2 + 5 x 4 + 3 = 25 records. With the one flag at the top, the file holds
// 1,001.
constexpr int kObjects = 40;  // 40 objects x 25 records

// Tags are plain joined text, yet they stay distinct: object 1 with entry 1 gives
// "SceneObject11variableName", while object 11 with entry 0 gives "SceneObject110variableName".
// This relies on the entry number having one digit.
void writeScene(keld::SaveWriter& writer) {
    writer.Write("UsingNewSaveMethod", true);
    for (int o = 0; o < kObjects; ++o) {
        const std::string n = "SceneObject" + std::to_string(o);
        writer.Write(n + "SceneObjectName", n);
        writer.Write(n + "ObjectsToSaveCount", 5);
        for (int i = 0; i < 5; ++i) {
            const std::string e = n + std::to_string(i);
            writer.Write(e + "variableName", std::string("isActivated"));
            writer.Write(e + "variableType", std::string("System.Boolean"));
            writer.Write(e + "variableValue", std::string("True"));
            writer.Write(e + "variableScript", std::string("VisionPoint"));
        }
        writer.Write(n + "hasQuests", true);
        writer.WriteArray(n + "completedQuests", std::vector<bool>(20, true));
        writer.WriteList(n + "calledTriggers", std::vector<std::string>(10, "SomeTrigger"));
    }
}

// Gives each benchmark a data folder of its own and deletes it at the end. mkdtemp() fills in the
// X's in place, so it needs the writable string.
struct Folder {
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "keld-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
        keld::SetDataFolder(path);
    }
    ~Folder() {
        keld::SetDataFolder({});
        std::filesystem::remove_all(path);
    }
    std::filesystem::path path;
};

void SceneSaveCommit(benchmark::State& state) {
    Folder folder;
    {
        // Saves once off the clock, so that each timed commit replaces an existing file.
        keld::SaveWriter first("Quarnel.txt");
        writeScene(first);
        static_cast<void>(first.Commit(false));
    }
    for (auto _ : state) {
        keld::SaveWriter writer("Quarnel.txt");
        writeScene(writer);
        benchmark::DoNotOptimize(writer.Commit(false));
    }
    state.counters["records"] = static_cast<double>(keld::SaveReader("Quarnel.txt").Tags().size());
}
BENCHMARK(SceneSaveCommit)->Unit(benchmark::kMicrosecond);

void SceneLoadEveryTag(benchmark::State& state) {
    Folder folder;
    keld::SaveWriter writer("Quarnel.txt");
    writeScene(writer);
    static_cast<void>(writer.Commit(false));
    // Collected before the loop, so listing the tags is not timed.
    const auto tags = keld::SaveReader("Quarnel.txt").Tags();
    for (auto _ : state) {
        // Without this, later rounds could be served from the cache and would not measure reading
        // the file.
        keld::SaveFile::DropCache();
        keld::SaveReader reader("Quarnel.txt");
        for (const auto& tag : tags) benchmark::DoNotOptimize(reader.KeyExists(tag));
        // The tag must be spelled as writeScene() builds it. Each of the 40 arrays holds 20
        // values.
        for (int o = 0; o < kObjects; ++o)
            benchmark::DoNotOptimize(reader.LoadArray<bool>("SceneObject" + std::to_string(o) + "completedQuests"));
    }
}
BENCHMARK(SceneLoadEveryTag)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
