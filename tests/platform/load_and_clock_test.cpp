// Scene loads asked for at awkward moments (from the steps of another load,
// twice in a frame, for unknown names) and the clock's guards (time scale,
// fixed steps in a long frame).
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// Drives the engine through scene loads and frames, then compares what happened with an exact
// expected order or value. Probe components append their life-cycle steps to one shared trace, so
// a test reads the order of waking, enabling, disabling and destroying across loads. A driver
// component that survives loads runs a callback from inside a frame, which lets a test ask for
// loads there and not just between frames. The trace is global, so the fixture empties it around
// each test. The clock tests reuse the same fixture and measure game time and fixed steps over
// frames of chosen length.
std::vector<std::string> trace;
void Note(const std::string& s) { trace.push_back(s); }

// The ".asked" note comes straight after LoadScene returns, so any step of the new scene that ran
// inside the call would show up before it in the trace.
struct LdProbe : Behaviour {
    std::string label = "p";
    std::string loadOnWake;
    void Awake() override {
        Note(label + ".awake");
        if (loadOnWake.empty()) return;
        SceneManager::LoadScene(loadOnWake);
        Note(label + ".asked");
    }
    void OnEnable() override { Note(label + ".enable"); }
    void OnDisable() override { Note(label + ".disable"); }
    void OnDestroy() override { Note(label + ".destroy"); }
};
KELD_REGISTER(LdProbe, Behaviour);

// Calls `ask` in its next frame step.
struct LdDriver : Behaviour {
    std::function<void()> ask;
    void Update() override {
        if (!ask) return;
        // The callback is moved out and the member cleared before the call, so it runs once and
        // may itself set a new `ask` without that being wiped. A moved-from std::function has an
        // unspecified state, hence the explicit nullptr.
        auto once = std::move(ask);
        ask = nullptr;
        once();
    }
};
KELD_REGISTER(LdDriver, Behaviour);

// Labels and `loadOnWake` are set after AddComponent, so this must run while a scene is being
// built, when Awake is held back. Otherwise the probe would wake as "p" and ask for nothing.
void BuildFirst() {
    auto* a = GameObject::Create("A")->AddComponent<LdProbe>();
    a->label = "a";
    a->loadOnWake = "Second";
    GameObject::Create("B")->AddComponent<LdProbe>()->label = "b";
}

class LoadTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        trace.clear();
        engine->AddScene("First", BuildFirst);
        engine->AddScene("Second", [] { GameObject::Create("C")->AddComponent<LdProbe>()->label = "c"; });
        engine->AddScene("Third", [] { GameObject::Create("D")->AddComponent<LdProbe>()->label = "d"; });
        engine->BeginScene("Start");
        driver = GameObject::Create("Driver")->AddComponent<LdDriver>();
        engine->EndScene();
        // Keeps the driver alive when a load replaces "Start", so `driver` stays usable after the
        // scene changes.
        DontDestroyOnLoad(driver->gameObject());
    }
    void TearDown() override {
        // The engine goes before the trace is cleared, since probes still alive may write notes
        // while it is torn down.
        engine.reset();
        trace.clear();
        test::EngineTest::TearDown();
    }
    LdDriver* driver = nullptr;
};

// ---- a load asked for while a scene is loaded ----

struct NestedLoadCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture; they get all they need
    // through the two arguments.
    void (*load)(Engine&, LdDriver&);
};
void PrintTo(const NestedLoadCase& c, std::ostream* os) { *os << c.name; }

const NestedLoadCase kNestedLoads[] = {
    {"BetweenFrames", [](Engine& e, LdDriver&) { e.LoadScene("First"); }},
    {"AtTheEndOfAFrame", [](Engine&, LdDriver& d) { d.ask = [] { SceneManager::LoadScene("First"); }; }},
    {"InTheBackground", [](Engine&, LdDriver&) { SceneManager::LoadSceneAsync("First"); }},
    {"BuiltInPlace",
     [](Engine& e, LdDriver&) {
         e.BeginScene("First");
         BuildFirst();
         e.EndScene();
     }},
};

class NestedLoad : public LoadTest, public ::testing::WithParamInterface<NestedLoadCase> {};

TEST_P(NestedLoad, ALoadAskedForFromAWakeStepFollowsTheLoadThatWokeIt) {
    GetParam().load(*engine, *driver);
    // The check stands before each frame, so "First" must never be left as the active scene
    // between frames. Three frames leave room for the ways that don't finish loading at once.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(engine->activeScene().name(), "First") << "the load asked for follows at the end of that load";
        Frame();
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"a.awake", "a.asked", "a.enable", "b.awake", "b.enable", "a.disable",
                                               "b.disable", "a.destroy", "b.destroy", "c.awake", "c.enable"}))
        << "the scene being woken wakes whole before it goes";
    EXPECT_EQ(engine->activeScene().name(), "Second");
    EXPECT_NE(GameObject::Find("C"), nullptr);
    EXPECT_EQ(GameObject::Find("A"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Engine, NestedLoad, ::testing::ValuesIn(kNestedLoads),
                         [](const ::testing::TestParamInfo<NestedLoadCase>& info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(LoadTest, ScenesThatKeepAskingForEachOtherStopAfterAFewLoads) {
    engine->AddScene("Ping", [] {
        auto* p = GameObject::Create("Ping")->AddComponent<LdProbe>();
        p->loadOnWake = "Pong";
    });
    engine->AddScene("Pong", [] {
        auto* p = GameObject::Create("Pong")->AddComponent<LdProbe>();
        p->loadOnWake = "Ping";
    });
    EXPECT_TRUE(engine->LoadScene("Ping"));
    EXPECT_TRUE(LogContains("loads in a row were asked for"));
    Frame();
    // Either scene may be the last one, so the test doesn't depend on the exact number of loads
    // allowed.
    EXPECT_TRUE(engine->activeScene().name() == "Ping" || engine->activeScene().name() == "Pong");
}

// ---- requests in one frame ----

TEST_F(LoadTest, AnUnknownNameIsRefusedAtOnceAndTheFirstValidRequestOfAFrameHolds) {
    std::vector<bool> answers;
    driver->ask = [&] {
        answers.push_back(SceneManager::GetActiveScene().name() == "Start");
        answers.push_back(Engine::Current().LoadScene("Nowhere"));
        answers.push_back(Engine::Current().LoadScene("Second"));
        // A refused name must not drop the request for "Second" that is already waiting.
        answers.push_back(Engine::Current().LoadScene("Nowhere"));
        answers.push_back(Engine::Current().LoadScene("Third"));
        answers.push_back(Engine::Current().LoadScene("Second"));  // the same again is fine
    };
    Frame();
    EXPECT_EQ(answers, (std::vector<bool>{true, false, true, false, false, true}));
    EXPECT_EQ(engine->activeScene().name(), "Second");
    EXPECT_TRUE(LogContains("Scene 'Nowhere' couldn't be loaded: there is no scene of that name"));
    EXPECT_TRUE(LogContains("Scene 'Third' wasn't loaded: a load of 'Second' is already asked for"));

    // Between frames, and for content scenes, too.
    ClearLog();
    EXPECT_FALSE(engine->LoadScene("NoSuchContentScene"));
    EXPECT_FALSE(engine->LoadScene("../Second"));
    EXPECT_EQ(engine->activeScene().name(), "Second");
    EXPECT_TRUE(LogContains("Scene 'NoSuchContentScene' couldn't be loaded"));
}

// ---- the clock ----

struct FixedCounter : EngineSystem {
    int steps = 0;
    void FixedStep(float) override { ++steps; }
};

using ClockGuard = LoadTest;

TEST_F(ClockGuard, ANegativeOrNonFiniteTimeScaleIsRefusedAndTheOldOneKept) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {-1.0f, -0.0001f, nan, inf, -inf}) {
        for (const bool throughTheField : {false, true}) {
            SCOPED_TRACE(testing::Message() << "scale " << bad << (throughTheField ? " in the field" : ""));
            Time::SetTimeScale(0.5f);
            // Cleared in each round, so the messages found below belong to this value and not to
            // an earlier one.
            ClearLog();
            const double before = engine->time();
            // Writing the field bypasses SetTimeScale, so the bad value can only be caught later;
            // that is why the checks follow a frame.
            if (throughTheField) engine->timeScale = bad;
            else Time::SetTimeScale(bad);
            Frame(0.1f);
            EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
            // 0.1 s at the kept scale of 0.5 gives 0.05 s of game time.
            EXPECT_NEAR(engine->time() - before, 0.05, 1e-6);
            EXPECT_TRUE(LogContains("refused")) << "and it stays 0.5";
            EXPECT_TRUE(LogContains("it stays 0.5"));
        }
    }
    Time::SetTimeScale(0.0f);  // a pause is fine
    Frame(0.1f);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
}

TEST_F(ClockGuard, ALongFrameRunsAtMostAThirdOfASecondOfFixedSteps) {
    auto& counter = engine->GetSystem<FixedCounter>();
    // The frames run in order on one engine, with steps of 0.02 s. The 2 s frame would need 100
    // steps, but a third of a second holds 16. The last frame also shows that no fraction survives
    // the cap: 0.0133 s kept from it would make 0.05 s yield 3 steps, not 2.
    struct Case {
        float dt;
        int steps;
    } frames[] = {
        {0.3f, 15},  // under the cap: every step
        {2.0f, 16},  // 0.32 s of fixed steps, the rest is skipped
        {0.02f, 1},  // and the next frame does not catch up
        {0.05f, 2},
    };
    for (const Case& f : frames) {
        SCOPED_TRACE(testing::Message() << "dt " << f.dt);
        counter.steps = 0;
        const double before = engine->time();
        Frame(f.dt);
        EXPECT_EQ(counter.steps, f.steps);
        EXPECT_NEAR(engine->time() - before, f.dt, 1e-6) << "game time itself is not capped";
    }
}

}  // namespace
}  // namespace keld
