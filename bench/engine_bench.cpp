// One frame of a scene of 10,000 behaviours that each have a frame step, a
// thousand of them with a timed sequence waiting seconds, beside a bare loop
// of virtual calls over the same 10,000 objects. The engine's own cost is the
// ratio of the two (aimed at 2x or less).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace {

using namespace keld;

constexpr int kBehaviours = 10000;
constexpr int kSequences = 1000;

struct Ticker : Behaviour {
    int ticks = 0;
    void Update() override { ++ticks; }
    Routine Pulse(float period) {
        for (;;) co_yield WaitForSeconds(period);
    }
};
KELD_REGISTER(Ticker, Behaviour);

// A scene of kBehaviours tickers, one per object, run for a second so that
// every start is done and the sequences are spread over their periods.
struct Scene10k {
    Engine engine;
    std::vector<Behaviour*> all;
    Scene10k() {
        engine.BeginScene("Bench");
        all.reserve(kBehaviours);
        for (int i = 0; i < kBehaviours; ++i)
            all.push_back(GameObject::Create(std::string("T").append(std::to_string(i)))->AddComponent<Ticker>());
        engine.EndScene();
        for (int i = 0; i < kSequences; ++i) {
            auto* t = static_cast<Ticker*>(all[static_cast<std::size_t>(i) * (kBehaviours / kSequences)]);
            t->StartCoroutine(t->Pulse(0.25f + 0.001f * static_cast<float>(i % 250)));
        }
        for (int i = 0; i < 72; ++i) engine.Step(1.0f / 72.0f);
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Scene10k scene;
    for (auto _ : state) scene.engine.Step(1.0f / 72.0f);
    state.counters["behaviours"] = kBehaviours;
    state.counters["sequences"] = static_cast<double>(scene.engine.runningCoroutines());
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

void BM_BareVirtualLoop(benchmark::State& state) {
    Scene10k scene;
    const std::vector<Behaviour*>& all = scene.all;
    for (auto _ : state) {
        for (Behaviour* b : all) b->Update();
        benchmark::ClobberMemory();
    }
    state.counters["behaviours"] = kBehaviours;
    state.SetItemsProcessed(state.iterations() * kBehaviours);
}
BENCHMARK(BM_BareVirtualLoop)->Unit(benchmark::kMicrosecond);

// Keeps each benchmark's time per iteration (the median of its repetitions),
// to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !times.count(r.run_name.function_name))
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Unless told otherwise: both benchmarks five times, interleaved, so that a
    // change in the machine's load falls on both sides of the ratio.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true",
                aggregates = "--benchmark_report_aggregates_only=true";
    if (argc == 1) args.insert(args.end(), {repetitions.data(), interleave.data(), aggregates.data()});
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto frame = reporter.times.find("BM_EngineFrame");
    const auto bare = reporter.times.find("BM_BareVirtualLoop");
    if (frame != reporter.times.end() && bare != reporter.times.end() && bare->second > 0.0) {
        const double ratio = frame->second / bare->second;
        std::printf("engine frame %.1f us, bare virtual loop %.1f us: ratio %.2fx (goal at most 2x: %s)\n",
                    frame->second, bare->second, ratio, ratio <= 2.0 ? "met" : "missed");
    }
    return 0;
}
