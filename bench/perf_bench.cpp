// The engine's costs in one run, each printed with its goal:
//   frame    one frame of 10,000 behaviours with 1,000 waiting sequences,
//            interleaved with a bare loop of virtual calls over the same
//            objects; the median ratio by time and by instructions;
//   scaling  engine operations at three sizes a factor of ten apart, as
//            cost per item (flat within 2x from the smallest to the largest);
//   play     `keld play` of the bundled walkthrough, per frame;
//   load     a content scene of 100,000 objects with as many components per
//            object as the demo level.
// `perf_bench [frame|scaling|play|load]...` runs only those parts.
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/play.h"
#include "platform/content.h"
#include "platform/data_folder.h"
#include "platform/engine.h"
#include "platform/events.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace {

using namespace keld;
using Clock = std::chrono::steady_clock;

// Seconds from a to b. The steady clock does not jump when the system time is set, so the result
// is not negative as long as a was taken first.
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Takes the values by copy because it sorts them, which leaves the caller's order alone. An even
// count gives the mean of the middle two, so {4,1,3,2} gives 2.5, and an empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

std::string Numbered(const char* prefix, int n) { return std::string(prefix).append(std::to_string(n)); }

// Instructions retired in user space, where the kernel lets us count them.
class InstructionCounter {
public:
    // The zeroed attr leaves the read format plain, so a read yields one 64-bit count. The counter
    // is created disabled and counts from Start(). Leaving out kernel and hypervisor work also
    // lowers the permission it needs.
    InstructionCounter() {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof(attr);
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        // Called through syscall() because the C library has no wrapper for it. The arguments mean
        // this thread, on whichever CPU it runs, in no group. A refusal gives -1, which turns
        // Start() into a no-op and makes Stop() return 0.
        fd_ = static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~InstructionCounter() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool available() const { return fd_ >= 0; }
    void Start() {
        if (fd_ < 0) return;
        ::ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
        ::ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
    // Returns the count since the last Start(), or 0 when there is no counter or the read falls
    // short. Callers must therefore treat 0 as no measurement and not divide by it.
    double Stop() {
        if (fd_ < 0) return 0.0;
        ::ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        std::uint64_t n = 0;
        if (::read(fd_, &n, sizeof(n)) != static_cast<ssize_t>(sizeof(n))) return 0.0;
        return static_cast<double>(n);
    }

private:
    int fd_ = -1;
};

// ---------------------------------------------------------------- frame

constexpr int kBehaviours = 10000;
constexpr int kSequences = 1000;

// The step is a bare increment, so nearly all of the measured frame is the engine's own cost.
// Pulse() has no end, so its sequences keep running through all the rounds.
struct PerfTicker : Behaviour {
    int ticks = 0;
    void Update() override { ++ticks; }
    Routine Pulse(float period) {
        for (;;) co_yield WaitForSeconds(period);
    }
};
KELD_REGISTER(PerfTicker, Behaviour);

// Each round times 20 engine frames and then 20 bare passes over the same objects, and keeps the
// ratio of the two. Comparing within a round means a slow spell on the machine tends to fall on
// both sides, and the median drops the odd disturbed round.
void FrameBench() {
    Engine engine;
    std::vector<Behaviour*> all;
    engine.BeginScene("Bench");
    for (int i = 0; i < kBehaviours; ++i)
        all.push_back(GameObject::Create(Numbered("T", i))->AddComponent<PerfTicker>());
    engine.EndScene();
    for (int i = 0; i < kSequences; ++i) {
        // Spreads the sequences evenly over the objects: the step is 10000 / 1000 = 10, so
        // sequence 999 lands on behaviour 9990. kSequences must not exceed kBehaviours, or the
        // step becomes 0.
        auto* t = static_cast<PerfTicker*>(all[static_cast<std::size_t>(i) * (kBehaviours / kSequences)]);
        // Periods run from 0.25 s to 0.499 s in steps of a millisecond, so the sequences do not
        // all come due in the same frame.
        t->StartCoroutine(t->Pulse(0.25f + 0.001f * static_cast<float>(i % 250)));
    }
    // One simulated second, longer than the longest period, so the start-up work and the first
    // waits are over before anything is timed.
    for (int i = 0; i < 72; ++i) engine.Step(1.0f / 72.0f);

    InstructionCounter counter;
    // With an odd number of rounds the median is the value of a real round, not a mean of two.
    constexpr int kRounds = 41, kFrames = 20;
    std::vector<double> timeRatios, instrRatios, frameUs, bareUs;
    for (int round = 0; round < kRounds; ++round) {
        counter.Start();
        auto t0 = Clock::now();
        for (int f = 0; f < kFrames; ++f) engine.Step(1.0f / 72.0f);
        auto t1 = Clock::now();
        const double frameInstr = counter.Stop();
        counter.Start();
        auto t2 = Clock::now();
        for (int f = 0; f < kFrames; ++f) {
            for (Behaviour* b : all) b->Update();
            // Tells the compiler that memory may be read here, so each pass must really store its
            // ticks and the 20 passes cannot be folded into one.
            asm volatile("" ::: "memory");
        }
        auto t3 = Clock::now();
        const double bareInstr = counter.Stop();
        const double fs = Seconds(t0, t1), bs = Seconds(t2, t3);
        frameUs.push_back(fs * 1e6 / kFrames);
        bareUs.push_back(bs * 1e6 / kFrames);
        timeRatios.push_back(fs / bs);
        // Rounds without a usable count are left out. If none has one, the list stays empty and
        // the report prints n/a.
        if (counter.available() && bareInstr > 0.0) instrRatios.push_back(frameInstr / bareInstr);
    }
    const double ratio = Median(timeRatios);
    std::printf("frame: %d behaviours, %zu sequences: engine frame %.1f us, bare loop %.1f us (medians of %d rounds)\n",
                kBehaviours, engine.runningCoroutines(), Median(frameUs), Median(bareUs), kRounds);
    std::printf("frame: ratio by time %.2fx (rounds %.2fx to %.2fx), by instructions ", ratio,
                *std::min_element(timeRatios.begin(), timeRatios.end()),
                *std::max_element(timeRatios.begin(), timeRatios.end()));
    if (instrRatios.empty()) std::printf("n/a");
    else std::printf("%.2fx", Median(instrRatios));
    std::printf("; goal at most 1.5x by time: %s\n", ratio <= 1.5 ? "met" : "missed");
}

// ---------------------------------------------------------------- scaling

// Subscribes to a shared event while enabled, as saved items do.
struct PerfListener : Behaviour {
    // One event for the whole process, which outlives each Engine. The benchmarks that use it
    // therefore clear it when they finish, so that no listener carries over into the next run.
    static inline StaticEvent<> Loaded;
    int heard = 0;
    void Heard() { ++heard; }
    void OnEnable() override { Loaded.Add(this, &PerfListener::Heard); }
    void OnDisable() override { Loaded.Remove(this, &PerfListener::Heard); }
};
KELD_REGISTER(PerfListener, Behaviour);

struct PerfIdle : Behaviour {
    // The wait of 100 s is far longer than the few frames these benchmarks step through, so the
    // sequence stays waiting throughout.
    Routine Wait() {
        for (;;) co_yield WaitForSeconds(100.0f);
    }
};
KELD_REGISTER(PerfIdle, Behaviour);

// A populated scene: 2,000 objects, 200 of them with a sequence waiting.
void Populate(Engine& engine) {
    // Gives the timed operations a realistic background, the same at each size. The closing step
    // runs here so that the scene's own first frame is not charged to the operation measured next.
    engine.BeginScene("Populated");
    std::vector<PerfIdle*> idle;
    for (int i = 0; i < 2000; ++i) idle.push_back(GameObject::Create(Numbered("P", i))->AddComponent<PerfIdle>());
    engine.EndScene();
    for (int i = 0; i < 2000; i += 10) idle[static_cast<std::size_t>(i)]->StartCoroutine(idle[static_cast<std::size_t>(i)]->Wait());
    engine.Step(1.0f / 72.0f);
}

// Each size's best of a few runs of `run(n)`, which returns the seconds it
// measured. The sizes take turns round by round, so a change in the
// machine's load falls on all of them alike, and each size gets as many runs.
void ScalingRow(const char* what, const std::vector<int>& sizes, const std::function<double(int)>& run) {
    constexpr int kRounds = 5;
    // Starts above any real time, so the first run of each size replaces it. The minimum is kept
    // because outside load can add time to a run but not take it away.
    std::vector<double> best(sizes.size(), 1e30);
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = 0; i < sizes.size(); ++i) best[i] = std::min(best[i], run(sizes[i]));
    std::vector<double> perItem;
    std::printf("scaling: %-42s", what);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // Seconds to nanoseconds per item: 0.003 s for 3,000 items is 1,000 ns each.
        perItem.push_back(best[i] * 1e9 / sizes[i]);
        std::printf(" %7d: %9.1f ns/item", sizes[i], perItem.back());
    }
    const double spread = perItem.back() / perItem.front();
    std::printf("  largest/smallest %.2fx %s\n", spread, spread <= 2.0 ? "met" : "missed");
}

// Destroyed at the frame's end, or at once with their starts still queued.
double CreateDestroy(int k, bool atOnce) {
    Engine engine;
    Populate(engine);
    const auto t0 = Clock::now();
    std::vector<GameObject*> made;
    made.reserve(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) {
        GameObject* go = GameObject::Create("Spark");
        go->AddComponent<PerfIdle>();
        made.push_back(go);
    }
    for (GameObject* go : made) atOnce ? DestroyImmediate(go) : Destroy(go);
    // The step belongs to the measurement: without it, the work that Destroy() puts off to the
    // frame's end would go uncounted.
    engine.Step(1.0f / 72.0f);
    return Seconds(t0, Clock::now());
}

// Children of one object, each destroyed on its own.
double DestroyChildren(int k, bool atOnce) {
    Engine engine;
    Populate(engine);
    GameObject* box = GameObject::Create("Box");
    std::vector<GameObject*> made;
    made.reserve(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) {
        GameObject* go = GameObject::Create("Spark", box->transform());
        go->AddComponent<PerfIdle>();
        made.push_back(go);
    }
    // Lets the new children start before the clock does.
    engine.Step(1.0f / 72.0f);
    const auto t0 = Clock::now();
    for (GameObject* go : made) atOnce ? DestroyImmediate(go) : Destroy(go);
    engine.Step(1.0f / 72.0f);
    return Seconds(t0, Clock::now());
}

struct PerfBurst : Behaviour {
    // Yields once and then finishes, so all K sequences come to their end in the same engine step.
    Routine Once() { co_yield nullptr; }
};
KELD_REGISTER(PerfBurst, Behaviour);

// K sequences of one behaviour, ending by themselves in one frame or
// stopped one by one.
double EndSequences(int k, bool stopped) {
    Engine engine;
    Populate(engine);
    auto* owner = GameObject::Create("Burst")->AddComponent<PerfBurst>();
    // Stopping needs the handle of each sequence, so they are kept from the start.
    std::vector<Coroutine> running;
    running.reserve(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) running.push_back(owner->StartCoroutine(owner->Once()));
    const auto t0 = Clock::now();
    if (stopped)
        for (const Coroutine& c : running) owner->StopCoroutine(c);
    else
        engine.Step(1.0f / 72.0f);
    return Seconds(t0, Clock::now());
}

// K behaviours each with a call waiting, each cancelled.
double CancelCalls(int k) {
    Engine engine;
    Populate(engine);
    std::vector<PerfIdle*> owners;
    owners.reserve(static_cast<std::size_t>(k));
    for (int i = 0; i < k; ++i) {
        owners.push_back(GameObject::Create("Caller")->AddComponent<PerfIdle>());
        owners.back()->Invoke("Wait", 100.0f);
    }
    const auto t0 = Clock::now();
    for (PerfIdle* o : owners) o->CancelInvoke("Wait");
    engine.Step(1.0f / 72.0f);
    return Seconds(t0, Clock::now());
}

// Times removal alone, from the oldest listener or from the newest. Removing in both directions
// shows up a search that is quick from one end of the list and slow from the other.
double Unsubscribe(int n, bool reverse) {
    Engine engine;
    engine.BeginScene("Listeners");
    std::vector<PerfListener*> owners;
    for (int i = 0; i < n; ++i) {
        auto* l = GameObject::Create("L")->AddComponent<PerfListener>();
        // Disabled while the scene is still open, so that the behaviours do not subscribe
        // themselves and the order of subscription is set by the loop below.
        l->SetEnabled(false);
        owners.push_back(l);
    }
    engine.EndScene();
    // Starts from an empty event, so each owner is subscribed exactly once by the next line.
    PerfListener::Loaded.Clear();
    for (PerfListener* l : owners) PerfListener::Loaded.Add(l, &PerfListener::Heard);
    if (reverse) std::reverse(owners.begin(), owners.end());
    const auto t0 = Clock::now();
    for (PerfListener* l : owners) PerfListener::Loaded.Remove(l, &PerfListener::Heard);
    const double s = Seconds(t0, Clock::now());
    PerfListener::Loaded.Clear();
    return s;
}

// Beginning another scene unloads the current one, so that single call is what is timed, with each
// listener's OnDisable() removing it from the shared event. The step before it lets the level
// settle first.
double Unload(int n) {
    Engine engine;
    engine.BeginScene("Level");
    for (int i = 0; i < n; ++i) GameObject::Create("Saved")->AddComponent<PerfListener>();
    engine.EndScene();
    engine.Step(1.0f / 72.0f);
    const auto t0 = Clock::now();
    engine.BeginScene("Empty");
    const double s = Seconds(t0, Clock::now());
    engine.EndScene();
    PerfListener::Loaded.Clear();
    return s;
}

// Returns the mean time of one raise over 20, which ScalingRow() then divides by n to get the cost
// per listener. The level is unloaded after the clock has been read.
double Raise(int n) {
    Engine engine;
    engine.BeginScene("Level");
    for (int i = 0; i < n; ++i) GameObject::Create("Saved")->AddComponent<PerfListener>();
    engine.EndScene();
    constexpr int kRaises = 20;
    const auto t0 = Clock::now();
    for (int i = 0; i < kRaises; ++i) PerfListener::Loaded.Invoke();
    const double s = Seconds(t0, Clock::now()) / kRaises;
    engine.BeginScene("Empty");
    engine.EndScene();
    PerfListener::Loaded.Clear();
    return s;
}

// Each round makes two lookups, one for a name that is not there and one for the last object
// created, hence the division by 2 after the 20 rounds.
double FindByName(int n) {
    Engine engine;
    engine.BeginScene("Level");
    for (int i = 0; i < n; ++i) GameObject::Create(Numbered("O", i));
    engine.EndScene();
    constexpr int kFinds = 20;
    const auto t0 = Clock::now();
    // The second lookup runs because the first finds nothing. Aborting when the last object is not
    // found also makes use of both results, so the lookups cannot be dropped as unused.
    for (int i = 0; i < kFinds; ++i)
        if (!GameObject::Find("Missing") && GameObject::Find(Numbered("O", n - 1)) == nullptr) std::abort();
    return Seconds(t0, Clock::now()) / kFinds / 2.0;
}

void ScalingBench() {
    // The ends are a factor of 100 apart, so an operation that scans all the items for each one
    // would show up near 100x, far over the limit of 2x.
    const std::vector<int> sizes{300, 3000, 30000};
    ScalingRow("create+destroy K objects in one frame", sizes, [](int k) { return CreateDestroy(k, false); });
    ScalingRow("create+destroy K objects before they start", sizes, [](int k) { return CreateDestroy(k, true); });
    ScalingRow("destroy K children of one object", sizes, [](int k) { return DestroyChildren(k, false); });
    ScalingRow("destroy K children of one object at once", sizes, [](int k) { return DestroyChildren(k, true); });
    ScalingRow("end K sequences of one behaviour", sizes, [](int k) { return EndSequences(k, false); });
    ScalingRow("stop K sequences of one behaviour", sizes, [](int k) { return EndSequences(k, true); });
    ScalingRow("cancel the calls of K behaviours", sizes, CancelCalls);
    ScalingRow("unsubscribe N listeners in order", sizes, [](int n) { return Unsubscribe(n, false); });
    ScalingRow("unsubscribe N listeners in reverse", sizes, [](int n) { return Unsubscribe(n, true); });
    ScalingRow("unload a scene of N subscribed objects", sizes, Unload);
    ScalingRow("raise an event of N listeners", sizes, Raise);
    ScalingRow("find by name among N objects", sizes, FindByName);
}

// ---------------------------------------------------------------- play

void PlayBench() {
    std::vector<double> perFrame;
    long long frames = 0;
    for (int run = 0; run < 7; ++run) {
        const auto dir = std::filesystem::temp_directory_path() / ("keld-perf-play-" + std::to_string(::getpid()));
        // Clears the folder before each play, so that no play finds files left by an earlier one.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::istringstream in;
        std::ostringstream out, err;
        const auto t0 = Clock::now();
        const int code = app::RunPlay({"--data-dir", dir.string()}, in, out, err);
        const double s = Seconds(t0, Clock::now());
        std::filesystem::remove_all(dir);
        std::smatch m;
        // Must be a named string that outlives the match, because m holds positions inside it and
        // m[1] is read further down.
        const std::string text = out.str();
        if (code != 0 || !std::regex_search(text, m, std::regex("([0-9]+) frames at"))) {
            std::printf("play: the walkthrough failed (exit %d): %s\n", code, err.str().c_str());
            return;
        }
        frames = std::stoll(m[1]);
        perFrame.push_back(s * 1e6 / static_cast<double>(frames));
    }
    std::printf("play: bundled walkthrough, %lld frames: %.2f us per frame (median of %zu plays, load included)\n",
                frames, Median(perFrame), perFrame.size());
}

// ---------------------------------------------------------------- load

constexpr int kLoadRoots = 2000;  // x (1 + 7 + 42) = 100,000 objects
constexpr int kLoadGroups = 7;
constexpr int kLoadLeaves = 6;

// The names registered below must match the keys that LoadObject() writes.
struct PerfProp : Behaviour {
    float weight = 0.0f;
    int kind = 0;
    std::string label;
    Ref<GameObject> home;
};
KELD_REGISTER(PerfProp, Behaviour)
    .Field("weight", &PerfProp::weight)
    .Field("kind", &PerfProp::kind)
    .Field("label", &PerfProp::label)
    .Field("home", &PerfProp::home);

// 1.6 components an object, as the demo level has: one of three engine
// components on each, and a prop with fields and a reference on three in five.
std::string LoadObject(const std::string& name, int n, const std::string& root, const std::string& children) {
    std::string s = "{\"name\":\"" + name + "\",\"position\":[" + std::to_string(n % 17) + ",0.5," +
                    std::to_string(n % 13) + "],\"rotation\":[0," + std::to_string(n % 360) + ",0],\"components\":[";
    switch (n % 3) {
        case 0: s += "{\"type\":\"BoxCollider\",\"fields\":{\"size\":[1,2,1]}}"; break;
        case 1: s += "{\"type\":\"MeshRenderer\"}"; break;
        default: s += "{\"type\":\"AudioSource\"}"; break;
    }
    // The leading comma is right without a check, because the switch above has put one component
    // in the list in each of its cases.
    if (n % 5 < 3)
        s += ",{\"type\":\"PerfProp\",\"fields\":{\"weight\":1.5,\"kind\":" + std::to_string(n % 4) + ",\"label\":\"prop " +
             std::to_string(n) + "\",\"home\":\"" + root + "\"}}";
    s += "]";
    if (!children.empty()) s += ",\"children\":[" + children + "]";
    return s + "}";
}

// Numbers are handed out parent first, while the text is joined from the leaves outwards. Root r
// is number 50r, so Root1 is 50, its G0 is 51 and that group's leaves are 52 to 57.
std::string LoadSceneText() {
    std::string objects;
    int n = 0;
    for (int r = 0; r < kLoadRoots; ++r) {
        const std::string root = Numbered("Root", r);
        const int rootN = n++;
        std::string groups;
        for (int g = 0; g < kLoadGroups; ++g) {
            const int groupN = n++;
            std::string leaves;
            for (int l = 0; l < kLoadLeaves; ++l) {
                if (l) leaves += ",";
                leaves += LoadObject(Numbered("L", l), n++, root, "");
            }
            if (g) groups += ",";
            groups += LoadObject(Numbered("G", g), groupN, root, leaves);
        }
        if (r) objects += ",";
        objects += LoadObject(root, rootN, root, groups);
    }
    return "{\"objects\":[" + objects + "]}";
}

// Loads the large scene five times and reports the median. Writing the files and counting the
// objects stay outside the clock.
void LoadBench() {
    const auto dir = std::filesystem::temp_directory_path() / ("keld-perf-load-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    const std::string text = LoadSceneText();
    std::ofstream(dir / "scenes" / "Huge.json", std::ios::binary) << text;
    std::ofstream(dir / "scenes" / "Empty.json", std::ios::binary) << "{\"objects\":[]}";
    Content::SetRoot(dir);
    std::vector<double> times;
    std::size_t objects = 0, components = 0;
    {
        Engine engine;
        Content::Install(engine);
        for (int i = 0; i < 5; ++i) {
            const auto t0 = Clock::now();
            const bool ok = engine.LoadScene("Huge");
            times.push_back(Seconds(t0, Clock::now()));
            if (!ok) {
                std::printf("load: failed: %s\n", LogLines().empty() ? "?" : LogLines().back().text.c_str());
                break;
            }
            const auto all = engine.activeScene().AllObjects();
            objects = all.size();
            // Reset for each load, so the totals describe one scene and not the sum of five. A
            // full load has 100,000 objects and 160,000 components, which prints as 1.60.
            components = 0;
            for (GameObject* go : all) components += go->components().size() - 1;  // not the transform
            // Swaps in the empty scene off the clock. Otherwise each later load would also pay for
            // unloading the 100,000 objects before it.
            engine.LoadScene("Empty");
        }
    }
    // Comes after the inner scope, so the engine is gone before its content root is reset and its
    // files are deleted.
    Content::SetRoot({});
    std::filesystem::remove_all(dir);
    const double ms = Median(times) * 1e3;
    std::printf("load: %zu objects, %.2f components an object, %.1f MB: %.1f ms (median of %zu); goal under 250 ms: %s\n",
                objects, objects ? static_cast<double>(components) / static_cast<double>(objects) : 0.0,
                static_cast<double>(text.size()) / 1e6, ms, times.size(), ms < 250.0 ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
    // The names form a set, so repeats count once and the parts run in the fixed order below, not
    // in the order given. A name that matches no part is ignored.
    std::set<std::string> parts(argv + 1, argv + argc);
    auto want = [&](const char* p) { return parts.empty() || parts.count(p); };
    SetLogListener({});
    if (want("frame")) FrameBench();
    if (want("scaling")) ScalingBench();
    if (want("play")) PlayBench();
    if (want("load")) LoadBench();
    return 0;
}
