// Loading a content scene of 5,000 objects from its file (read, parse, build,
// fields and references, wake and enable), aimed at under 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/content.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace {

using namespace keld;

// Objects are numbered parent first, 50 to a root, so root r is number 50r and its group g is 50r
// + 1 + 7g. Changing any of these three counts changes the 5,000 total.
constexpr int kRoots = 100;
constexpr int kGroups = 7;  // per root
constexpr int kLeaves = 6;  // per group: 100 x (1 + 7 + 42) = 5,000 objects

struct BenchProp : Behaviour {
    float weight = 0.0f;
    int kind = 0;
    std::string label;
    bool lit = false;
    std::vector<Vector3> path;
    Ref<GameObject> home;
    Ref<Transform> anchor;
};
// The field names here must match the keys that Object() writes into the scene text.
KELD_REGISTER(BenchProp, Behaviour)
    .Field("weight", &BenchProp::weight)
    .Field("kind", &BenchProp::kind)
    .Field("label", &BenchProp::label)
    .Field("lit", &BenchProp::lit)
    .Field("path", &BenchProp::path)
    .Field("home", &BenchProp::home)
    .Field("anchor", &BenchProp::anchor);

// Builds one object as JSON. The name goes in unescaped, so it must hold no quote or backslash.
// Number 25 gets position [8,0.5,12], and as a multiple of 5 it also gets a BenchProp of kind 1.
std::string Object(const std::string& name, int n, const std::string& rootName, const std::string& children) {
    std::string s = "{\"name\":\"" + name + "\",\"position\":[" + std::to_string(n % 17) + ",0.5," +
                    std::to_string(n % 13) + "],\"rotation\":[0," + std::to_string(n % 360) + ",0],\"scale\":[1,1,1]";
    // One object in five carries a prop, 1,000 in all. Its anchor is a path such as "Root3/G0",
    // because the name G0 repeats under each root.
    if (n % 5 == 0)
        s += ",\"components\":[{\"type\":\"BenchProp\",\"fields\":{\"weight\":1.5,\"kind\":" + std::to_string(n % 4) +
             ",\"label\":\"prop " + std::to_string(n) + "\",\"lit\":true,\"path\":[[0,0,0],[1,2,3],[4,5,6]]," +
             "\"home\":\"" + rootName + "\",\"anchor\":\"" + rootName + "/G0\"}}]";
    if (!children.empty()) s += ",\"children\":[" + children + "]";
    return s + "}";
}

// Appended rather than "L" + number: g++ 12 at -O3 warns falsely (-Wrestrict) on that.
std::string Numbered(const char* prefix, int n) { return std::string(prefix).append(std::to_string(n)); }

// Builds the text from the leaves outwards, since a parent's text contains its children's. Each
// parent takes its number before its children, so the numbers still run parent first: Root0 is 0,
// its G0 is 1, and that group's leaves are 2 to 7.
std::string SceneText() {
    std::string objects;
    int n = 0;
    for (int r = 0; r < kRoots; ++r) {
        const std::string root = Numbered("Root", r);
        std::string groups;
        const int rootN = n++;
        for (int g = 0; g < kGroups; ++g) {
            std::string leaves;
            const int groupN = n++;
            for (int l = 0; l < kLeaves; ++l) {
                if (l) leaves += ",";
                leaves += Object(Numbered("L", l), n++, root, "");
            }
            if (g) groups += ",";
            groups += Object(Numbered("G", g), groupN, root, leaves);
        }
        if (r) objects += ",";
        objects += Object(root, rootN, root, groups);
    }
    return "{\"objects\":[" + objects + "]}";
}

// The text is built and written before the timed loop. The stream is a temporary that closes at
// the end of its statement, so the file is complete before the first load.
void BM_LoadContentScene(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("keld-content-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    const std::string text = SceneText();
    std::ofstream(dir / "scenes" / "Big.json", std::ios::binary) << text;
    Content::SetRoot(dir);
    {
        // The inner scope ends the engine before the content root is reset and the folder deleted.
        Engine engine;
        Content::Install(engine);
        // Each load also unloads the copy before it, as a change of scene does.
        for (auto _ : state) {
            if (!engine.LoadScene("Big")) {
                state.SkipWithError(LogLines().empty() ? "load failed" : LogLines().back().text.c_str());
                break;
            }
        }
        // Counts the scene left by the last load, so a full load shows 5,000.
        state.counters["objects"] = static_cast<double>(engine.activeScene().AllObjects().size());
        state.counters["file_kB"] = static_cast<double>(text.size()) / 1024.0;
    }
    Content::SetRoot({});
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadContentScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
