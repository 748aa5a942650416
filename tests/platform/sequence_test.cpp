// Timed sequences: when each kind of wait resumes on the engine's clock, and
// how sequences start, stop and end.
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

std::vector<std::string> trace;
void Note(const std::string& s) { trace.push_back(s); }

struct SqWaiter : Behaviour {
    long resumedFrame = -1;
    FramePhase resumedPhase = FramePhase::Idle;
    double resumedTime = -1.0;
    void Resumed() {
        resumedFrame = static_cast<long>(Engine::Current().frameCount());
        resumedPhase = Engine::Current().phase();
        resumedTime = Engine::Current().time();
    }
    Routine Steps(std::string label, int frames) {
        for (int i = 0; i < frames; ++i) {
            Note(label + std::to_string(i));
            co_yield nullptr;
        }
        Note(label + ".end");
    }
    Routine Sleep(float seconds) {
        co_yield WaitForSeconds(seconds);
        Note("slept");
    }
};
KELD_REGISTER(SqWaiter, Behaviour);

class Sequence : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        trace.clear();
        engine->AddScene("Other", [] { GameObject::Create("OtherThing"); });
        engine->BeginScene("S");
        waiter = GameObject::Create("Waiter")->AddComponent<SqWaiter>();
        engine->EndScene();
        DontDestroyOnLoad(waiter->gameObject());
    }
    SqWaiter* waiter = nullptr;
};

// ---- each wait on the fake clock ----

struct WaitCase {
    const char* name;
    float timeScale;
    float dt;
    Routine (*make)(SqWaiter&);
    long frame;  // the frame that resumes it; -1 for none in 60 frames
    FramePhase phase;
};
void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }

Routine AfterInner(SqWaiter& w);
Routine Inner() { co_yield WaitForSeconds(0.3f); }

const WaitCase kWaits[] = {
    {"NextFrame", 1, 0.1f, [](SqWaiter& w) -> Routine { co_yield nullptr; w.Resumed(); }, 1, FramePhase::Sequences},
    {"Seconds", 1, 0.1f, [](SqWaiter& w) -> Routine { co_yield WaitForSeconds(1.0f); w.Resumed(); }, 10,
     FramePhase::Sequences},
    {"SecondsAtHalfScale", 0.5f, 0.1f, [](SqWaiter& w) -> Routine { co_yield WaitForSeconds(1.0f); w.Resumed(); }, 20,
     FramePhase::Sequences},
    {"SecondsAtDoubleScale", 2, 0.1f, [](SqWaiter& w) -> Routine { co_yield WaitForSeconds(1.0f); w.Resumed(); }, 5,
     FramePhase::Sequences},
    {"SecondsAtZeroScale", 0, 0.1f, [](SqWaiter& w) -> Routine { co_yield WaitForSeconds(1.0f); w.Resumed(); }, -1,
     FramePhase::Idle},
    {"ZeroSecondsIsOneFrame", 1, 0.1f, [](SqWaiter& w) -> Routine { co_yield WaitForSeconds(0.0f); w.Resumed(); }, 1,
     FramePhase::Sequences},
    {"NegativeSecondsIsOneFrame", 1, 0.1f,
     [](SqWaiter& w) -> Routine { co_yield WaitForSeconds(-2.0f); w.Resumed(); }, 1, FramePhase::Sequences},
    {"RealtimeIgnoresScale", 0, 0.1f,
     [](SqWaiter& w) -> Routine { co_yield WaitForSecondsRealtime(1.0f); w.Resumed(); }, 10, FramePhase::Sequences},
    {"EndOfFrame", 1, 0.1f, [](SqWaiter& w) -> Routine { co_yield WaitForEndOfFrame(); w.Resumed(); }, 1,
     FramePhase::EndOfFrame},
    {"FixedStep", 1, 0.1f, [](SqWaiter& w) -> Routine { co_yield WaitForFixedUpdate(); w.Resumed(); }, 1,
     FramePhase::Fixed},
    {"FixedStepInAFrameWithoutOne", 1, 0.01f,
     [](SqWaiter& w) -> Routine { co_yield WaitForFixedUpdate(); w.Resumed(); }, 2, FramePhase::Fixed},
    {"Until", 1, 0.1f,
     [](SqWaiter& w) -> Routine {
         co_yield WaitUntil([] { return Time::frameCount() >= 3; });
         w.Resumed();
     },
     3, FramePhase::Sequences},
    {"AnotherSequence", 1, 0.1f,
     [](SqWaiter& w) -> Routine {
         co_yield w.StartCoroutine(w.Sleep(0.5f));
         w.Resumed();
     },
     5, FramePhase::Sequences},
    {"NestedRoutine", 1, 0.1f, AfterInner, 3, FramePhase::Sequences},
    {"BackgroundLoad", 1, 0.1f,
     [](SqWaiter& w) -> Routine {
         co_yield WaitForLoad(SceneManager::LoadSceneAsync("Other"));
         w.Resumed();
     },
     3, FramePhase::Sequences},
};

Routine AfterInner(SqWaiter& w) {
    co_yield Inner();
    w.Resumed();
}

class SequenceWait : public Sequence, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(SequenceWait, ResumesOnTheFrameAndInThePhaseOfItsKind) {
    const WaitCase& c = GetParam();
    engine->timeScale = c.timeScale;
    Coroutine h = waiter->StartCoroutine(c.make(*waiter));
    ASSERT_TRUE(h.IsRunning());
    for (int i = 0; i < 60 && waiter->resumedFrame < 0; ++i) Frame(c.dt);
    EXPECT_EQ(waiter->resumedFrame, c.frame);
    if (c.frame >= 0) {
        EXPECT_EQ(waiter->resumedPhase, c.phase);
        EXPECT_FALSE(h.IsRunning());
    }
}

INSTANTIATE_TEST_SUITE_P(Sequence, SequenceWait, ::testing::ValuesIn(kWaits),
                         [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

TEST_F(Sequence, SecondsCountFromTheFixedClockInsideAFixedStep) {
    // Started inside a fixed step, a wait of seconds counts from that step's time.
    struct FixedStarter : EngineSystem {
        SqWaiter* w = nullptr;
        bool done = false;
        void FixedStep(float) override {
            if (done || !w) return;
            done = true;
            w->StartCoroutine([](SqWaiter& self) -> Routine {
                co_yield WaitForSeconds(0.05f);
                self.Resumed();
            }(*w));
        }
    };
    engine->GetSystem<FixedStarter>().w = waiter;
    Frame(0.04f);  // frame time 0.04, its fixed step at 0.02: due at 0.07, not 0.09
    Frame(0.04f);
    EXPECT_EQ(waiter->resumedFrame, 2);
    EXPECT_NEAR(waiter->resumedTime, 0.08, 1e-6);
}

// ---- starting and ending ----

TEST_F(Sequence, RunsAtOnceUpToItsFirstWait) {
    Coroutine h = waiter->StartCoroutine(waiter->Steps("a", 2));
    EXPECT_EQ(trace, (std::vector<std::string>{"a0"}));
    EXPECT_TRUE(h.IsRunning());
    Frame();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"a0", "a1", "a.end"}));
    EXPECT_FALSE(h.IsRunning());

    trace.clear();
    Coroutine quick = waiter->StartCoroutine(waiter->Steps("q", 0));
    EXPECT_EQ(trace, (std::vector<std::string>{"q.end"})) << "a sequence without a wait ends inside its start";
    EXPECT_TRUE(quick);
    EXPECT_FALSE(quick.IsRunning());
}

TEST_F(Sequence, StopsByHandleAllAtOnceOrItself) {
    SqWaiter* other = waiter->gameObject()->AddComponent<SqWaiter>();
    Coroutine a = waiter->StartCoroutine(waiter->Steps("a", 10));
    Coroutine b = waiter->StartCoroutine(waiter->Steps("b", 10));
    Coroutine c = other->StartCoroutine(other->Steps("c", 10));
    Frame();
    trace.clear();

    waiter->StopCoroutine(a);
    EXPECT_FALSE(a.IsRunning());
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"b2", "c2"}));

    waiter->StopCoroutine(a);            // already ended
    waiter->StopCoroutine(Coroutine());  // nothing at all
    waiter->StopAllCoroutines();
    EXPECT_FALSE(b.IsRunning());
    EXPECT_TRUE(c.IsRunning()) << "stop all ends only that behaviour's sequences";
    trace.clear();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"c3"}));

    // A sequence that stops itself runs on to its next wait, then ends.
    Coroutine self;
    self = waiter->StartCoroutine([](SqWaiter& w, Coroutine& me) -> Routine {
        co_yield nullptr;
        w.StopCoroutine(me);
        Note("after the stop");
        co_yield nullptr;
        Note("never");
    }(*waiter, self));
    other->StopAllCoroutines();
    trace.clear();
    Frame();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"after the stop"}));
    EXPECT_FALSE(self.IsRunning());

    // Stopping all from inside one of them, likewise.
    Coroutine all = waiter->StartCoroutine([](SqWaiter& w) -> Routine {
        w.StopAllCoroutines();
        Note("still running");
        co_yield nullptr;
        Note("never");
    }(*waiter));
    Frame();
    EXPECT_EQ(trace.back(), "still running");
    EXPECT_FALSE(all.IsRunning());
    EXPECT_EQ(engine->runningCoroutines(), 0u);
}

// One behaviour runs sequences a to h; b and g end by themselves after a
// frame, then some are stopped by handle. The rest go on in start order, and
// stopping all ends exactly them, however many ended before.
TEST_F(Sequence, ManySequencesOfOneBehaviourEndingInAnyOrderLeaveTheRest) {
    struct Case {
        const char* what;
        std::string stopped;
        std::vector<std::string> next;  // the frame after the stops
    } cases[] = {
        {"none", "", {"a2", "c2", "d2", "e2", "f2", "h2"}},
        {"one", "d", {"a2", "c2", "e2", "f2", "h2"}},
        {"most, from the front", "acde", {"f2", "h2"}},
        {"every other, from the back", "hec", {"a2", "d2", "f2"}},
        {"all that run", "acdefh", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Coroutine> seqs;
        for (char label = 'a'; label <= 'h'; ++label)
            seqs.push_back(waiter->StartCoroutine(waiter->Steps(std::string(1, label), label == 'b' || label == 'g' ? 1 : 100)));
        Frame();
        trace.clear();
        for (char label : c.stopped) waiter->StopCoroutine(seqs[static_cast<std::size_t>(label - 'a')]);
        Frame();
        EXPECT_EQ(trace, c.next);
        for (std::size_t i = 0; i < seqs.size(); ++i)
            EXPECT_EQ(seqs[i].IsRunning(), c.stopped.find(static_cast<char>('a' + i)) == std::string::npos && i != 1 && i != 6)
                << static_cast<char>('a' + i);
        EXPECT_EQ(engine->runningCoroutines(), c.next.size());
        waiter->StopAllCoroutines();
        EXPECT_EQ(engine->runningCoroutines(), 0u);
        trace.clear();
        Frame();
        EXPECT_TRUE(trace.empty());
        Coroutine again = waiter->StartCoroutine(waiter->Steps("z", 100));
        Frame();
        EXPECT_EQ(trace, (std::vector<std::string>{"z0", "z1"}));
        waiter->StopAllCoroutines();
        trace.clear();
    }
}

// Sequences due in the same pass resume in the order they started, whatever
// each waits for and however early its wait fell due; each sees what those
// before it did in that pass, and one stopped by an earlier one does not run.
// Between frames a load happens at once, so a sequence that loads a scene
// unloads its own owner while it runs: it runs on to its next wait and ends
// there, and the new scene is in place.
TEST_F(Sequence, OneThatUnloadsItsOwnOwnerEndsAtItsNextWait) {
    auto* doomed = GameObject::Create("Doomed")->AddComponent<SqWaiter>();
    Coroutine h = doomed->StartCoroutine([]() -> Routine {
        Note("loading");
        SceneManager::LoadScene("Other");
        Note("loaded");
        co_yield nullptr;
        Note("never");
    }());
    EXPECT_EQ(trace, (std::vector<std::string>{"loading", "loaded"}));
    EXPECT_FALSE(h.IsRunning());
    EXPECT_NE(GameObject::Find("OtherThing"), nullptr);
    Frame();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"loading", "loaded"}));
    EXPECT_EQ(engine->runningCoroutines(), 0u);
}

TEST_F(Sequence, SequencesDueTogetherResumeInTheOrderTheyStarted) {
    bool aRan = false;
    Coroutine victim;
    waiter->StartCoroutine([](bool& flag) -> Routine {
        co_yield WaitForSeconds(0.3f);
        Note("a");
        flag = true;
    }(aRan));
    waiter->StartCoroutine([](bool& flag) -> Routine {
        co_yield WaitUntil([&flag] { return flag; });
        Note("b sees a");
    }(aRan));
    waiter->StartCoroutine([]() -> Routine {
        for (;;) {
            co_yield nullptr;
            if (Time::frameCount() == 3) Note("c");
        }
    }());
    waiter->StartCoroutine([](SqWaiter& w, Coroutine& other) -> Routine {
        co_yield WaitForSeconds(0.1f);
        co_yield WaitForSeconds(0.2f);
        Note("d");
        w.StopCoroutine(other);
    }(*waiter, victim));
    victim = waiter->StartCoroutine([]() -> Routine {
        co_yield WaitForSecondsRealtime(0.3f);
        Note("stopped before its turn");
    }());
    waiter->StartCoroutine([]() -> Routine {
        co_yield WaitForSeconds(0.25f);
        Note("f");
    }());
    for (int i = 0; i < 2; ++i) Frame(0.1f);
    EXPECT_TRUE(trace.empty());
    Frame(0.1f);
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b sees a", "c", "d", "f"}));
    EXPECT_EQ(engine->runningCoroutines(), 1u);
}

// Waits on both clocks of a few frames each; notes the frame it resumed in.
Routine Ticking(std::vector<std::pair<long, int>>& heard, int id, std::vector<int> frames, bool realtime) {
    for (int k : frames) {
        // Half a frame past k frames, so that no due time falls on a frame's.
        const float seconds = (static_cast<float>(k) + 0.5f) * 0.1f;
        if (realtime) co_yield WaitForSecondsRealtime(seconds);
        else co_yield WaitForSeconds(seconds);
        heard.emplace_back(static_cast<long>(Time::frameCount()), id);
    }
}

// Hundreds of timed waits, with sequences stopped while they wait and others
// started in their place, against a plain model: each resumes in the first
// frame at or past its due time, and those due together in start order.
TEST_F(Sequence, TimedWaitsMatchAPlainModelThroughStopsAndStarts) {
    struct Modelled {
        long next = 0;  // the frame it is due in
        std::vector<int> frames;
        std::size_t done = 0;
        Coroutine handle;
        bool live = true;
    };
    std::vector<Modelled> model;  // by id, which is start order
    std::vector<std::pair<long, int>> heard;
    std::mt19937 random(11);
    auto start = [&] {
        Modelled m;
        for (int n = 1 + static_cast<int>(random() % 6); n > 0; --n) m.frames.push_back(static_cast<int>(random() % 6));
        m.next = static_cast<long>(engine->frameCount()) + m.frames[0] + 1;
        const int id = static_cast<int>(model.size());
        m.handle = waiter->StartCoroutine(Ticking(heard, id, m.frames, random() % 3 == 0));
        model.push_back(std::move(m));
    };
    for (int i = 0; i < 300; ++i) start();
    for (int frame = 0; frame < 400; ++frame) {
        // Between frames: stop some while they wait, start others.
        for (int n = static_cast<int>(random() % 8); n > 0; --n) {
            Modelled& m = model[random() % model.size()];
            if (!m.live) continue;
            waiter->StopCoroutine(m.handle);
            m.live = false;
        }
        if (frame < 300)
            for (int n = static_cast<int>(random() % 8); n > 0; --n) start();
        heard.clear();
        Frame(0.1f);
        const long now = static_cast<long>(engine->frameCount());
        std::vector<std::pair<long, int>> expected;
        for (std::size_t id = 0; id < model.size(); ++id) {
            Modelled& m = model[id];
            if (!m.live || m.next != now) continue;
            expected.emplace_back(now, static_cast<int>(id));
            if (++m.done == m.frames.size()) m.live = false;
            else m.next = now + m.frames[m.done] + 1;
        }
        ASSERT_EQ(heard, expected) << "frame " << now;
    }
    for (const Modelled& m : model) EXPECT_FALSE(m.live);
    EXPECT_EQ(engine->runningCoroutines(), 0u);
}

TEST_F(Sequence, WaitingForAnotherSequenceResumesWhenItEndsOrIsStopped) {
    Coroutine slow = waiter->StartCoroutine(waiter->Steps("slow", 3));
    waiter->StartCoroutine([](Coroutine other) -> Routine {
        co_yield other;
        Note("after slow");
        co_yield Coroutine();  // an empty handle waits one frame
        Note("after empty");
        co_yield other;  // an ended one too
        Note("after ended");
    }(slow));
    for (int i = 0; i < 5; ++i) {
        Frame();
        Note("--");
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"slow0", "slow1", "--", "slow2", "--", "slow.end", "after slow", "--",
                                               "after empty", "--", "after ended", "--"}));

    trace.clear();
    Coroutine stopped = waiter->StartCoroutine(waiter->Steps("s", 100));
    waiter->StartCoroutine([](Coroutine other) -> Routine {
        co_yield other;
        Note("after stopped");
    }(stopped));
    waiter->StopCoroutine(stopped);
    EXPECT_EQ(trace, (std::vector<std::string>{"s0", "after stopped"})) << "a stop ends the sequence";
}

TEST_F(Sequence, NestedRoutineRunsAtOnceAndTheOuterGoesOnWhenItEnds) {
    waiter->StartCoroutine([](SqWaiter& w) -> Routine {
        Note("outer");
        co_yield w.Steps("inner", 2);
        Note("outer again");
        co_yield w.Steps("empty", 0);  // ends at once: the outer goes on next frame
        Note("outer done");
    }(*waiter));
    EXPECT_EQ(trace, (std::vector<std::string>{"outer", "inner0"}));
    for (int i = 0; i < 3; ++i) {
        Frame();
        Note("--");
    }
    EXPECT_EQ(trace, (std::vector<std::string>{"outer", "inner0", "inner1", "--", "inner.end", "outer again",
                                               "empty.end", "--", "outer done", "--"}));
}

TEST_F(Sequence, BackgroundLoadReportsProgressAndEndsTheOldScenesSequences) {
    engine->BeginScene("First");
    SqWaiter* local = GameObject::Create("Local")->AddComponent<SqWaiter>();
    engine->EndScene();
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("Other");
    bool sawNewScene = false;
    waiter->StartCoroutine([](std::shared_ptr<AsyncOperation> o, bool& saw) -> Routine {
        co_yield WaitForLoad(o);
        saw = GameObject::Find("OtherThing") != nullptr && SceneManager::GetActiveScene().name() == "Other";
    }(op, sawNewScene));
    Coroutine doomed = local->StartCoroutine(local->Sleep(10.0f));

    EXPECT_FALSE(op->isDone());
    Frame();
    EXPECT_FALSE(op->isDone());
    EXPECT_GT(op->progress(), 0.0f);
    EXPECT_LT(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
    Frame();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_FALSE(doomed.IsRunning()) << "the old scene's sequences end with it";
    Frame();
    EXPECT_TRUE(sawNewScene);

    // A load of a scene that does not exist is done too, and changes nothing.
    auto bad = SceneManager::LoadSceneAsync("Nowhere");
    Frame();
    Frame();
    EXPECT_TRUE(bad->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Other");
    EXPECT_TRUE(LogContains("Scene 'Nowhere' couldn't be loaded"));
}

// ---- waits on a background load among the other waits ----

std::string At(const std::string& label) { return label + "@" + std::to_string(Time::frameCount()); }

Routine EveryFrame(std::string label, int frames) {
    for (int i = 0; i < frames; ++i) {
        co_yield nullptr;
        Note(At(label));
    }
}
Routine AfterLoad(std::shared_ptr<AsyncOperation> op, std::string label) {
    co_yield WaitForLoad(op);
    Note(At(label));
    co_yield nullptr;
    Note(At(label + " again"));
}
Routine AfterSeconds(float s, std::string label) {
    co_yield WaitForSeconds(s);
    Note(At(label));
}
Routine AfterSequence(SqWaiter& w, int frames, std::string label) {
    co_yield w.StartCoroutine(EveryFrame(label + " inner", frames));
    Note(At(label));
}
Routine WhileLoading(std::shared_ptr<AsyncOperation> op, std::string label) {
    co_yield WaitUntil([&op] { return op->isDone(); });
    Note(At(label));
}

// Two sequences wait on one load among sequences waiting on the next frame,
// on seconds, on another sequence and on a condition: the load's waiters
// resume in the sequences phase of the frame after the load is done, each in
// its turn by when it started, and a wait made on a load already done waits
// one frame.
TEST_F(Sequence, LoadWaitersResumeInTheFrameAndTurnOfTheOtherWaits) {
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("Other");
    waiter->StartCoroutine(EveryFrame("frame", 4));
    waiter->StartCoroutine(AfterLoad(op, "load A"));
    waiter->StartCoroutine(AfterSeconds(0.05f, "seconds"));  // due in frame 3 of 0.02 s
    waiter->StartCoroutine(AfterSequence(*waiter, 3, "sequence"));
    waiter->StartCoroutine(WhileLoading(op, "until"));
    waiter->StartCoroutine(AfterLoad(op, "load B"));
    for (int i = 0; i < 2; ++i) Frame();
    ASSERT_TRUE(op->isDone());
    waiter->StartCoroutine(AfterLoad(op, "load C"));  // already done: one frame
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "frame@1", "sequence inner@1",                              //
                         "frame@2", "sequence inner@2",                              //
                         "frame@3", "load A@3", "seconds@3", "sequence inner@3", "sequence@3", "until@3",
                         "load B@3", "load C@3",                                    //
                         "frame@4", "load A again@4", "load B again@4", "load C again@4"}));
}

struct LwDestroyer : Behaviour {
    void Awake() override { DestroyImmediate(GameObject::Find("Doomed")); }
};
KELD_REGISTER(LwDestroyer, Behaviour);

// A load that finishes while some of its waiters are being taken down: those
// of the old scene go with it, one destroyed in the frame the load finishes
// and one destroyed by a wake step of the new scene never resume; the others
// still do, in their turn.
TEST_F(Sequence, LoadFinishingAsItsWaitersAreDestroyedResumesOnlyTheLiving) {
    engine->AddScene("Next", [] { GameObject::Create("Destroyer")->AddComponent<LwDestroyer>(); });
    engine->BeginScene("First");
    SqWaiter* local = GameObject::Create("Local")->AddComponent<SqWaiter>();
    engine->EndScene();
    auto persistent = [](const char* name) {
        GameObject* go = GameObject::Create(name);
        DontDestroyOnLoad(go);
        return go->AddComponent<SqWaiter>();
    };
    SqWaiter* doomed = persistent("Doomed");
    SqWaiter* late = persistent("Late");
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("Next");
    waiter->StartCoroutine(AfterLoad(op, "first"));
    local->StartCoroutine(AfterLoad(op, "old scene"));
    doomed->StartCoroutine(AfterLoad(op, "destroyed by the new scene"));
    late->StartCoroutine(AfterLoad(op, "destroyed in the frame"));
    waiter->StartCoroutine(AfterLoad(op, "last"));
    Frame();
    Destroy(late->gameObject());  // goes in the destroy phase, just before the load
    Frame();
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Next");
    EXPECT_EQ(GameObject::Find("Doomed"), nullptr);
    Frame();
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"first@3", "last@3", "first again@4", "last again@4"}));
}

// A load held back keeps its waiters for as long as it takes; those stopped
// meanwhile (many, so that the load's list has to make room) are not
// resumed by it, and those that began waiting later are, in their turn.
TEST_F(Sequence, HeldLoadResumesOnlyThoseStillWaitingWhenItIsDone) {
    std::shared_ptr<AsyncOperation> op = SceneManager::LoadSceneAsync("Other");
    op->allowSceneActivation = false;
    Coroutine stopped = waiter->StartCoroutine(AfterLoad(op, "stopped"));
    waiter->StartCoroutine(AfterLoad(op, "kept"));
    std::vector<Coroutine> many;
    for (int i = 0; i < 20; ++i) many.push_back(waiter->StartCoroutine(AfterLoad(op, "many")));
    for (int i = 0; i < 5; ++i) Frame();
    waiter->StopCoroutine(stopped);
    for (const Coroutine& c : many) waiter->StopCoroutine(c);
    for (int i = 0; i < 20; ++i) waiter->StartCoroutine(AfterLoad(op, "late"));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_TRUE(trace.empty());
    op->allowSceneActivation = true;
    Frame();  // frame 11: the load
    ASSERT_TRUE(op->isDone());
    Frame();
    std::vector<std::string> expected{"kept@12"};
    for (int i = 0; i < 20; ++i) expected.push_back("late@12");
    EXPECT_EQ(trace, expected);
}

TEST_F(Sequence, FaultsAreLoggedAndEndOnlyThatSequence) {
    struct Local {
        static Routine Throws() {
            co_yield nullptr;
            throw std::runtime_error("boom");
        }
    };
    Coroutine bad = waiter->StartCoroutine(Local::Throws());
    Coroutine good = waiter->StartCoroutine(waiter->Steps("g", 3));
    Frame();
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(good.IsRunning());
    EXPECT_TRUE(LogContains("Sequence of SqWaiter on 'Waiter' failed: boom"));

    waiter->gameObject()->SetActive(false);
    Coroutine none = waiter->StartCoroutine(waiter->Steps("x", 1));
    EXPECT_FALSE(none);
    EXPECT_TRUE(LogContains("object 'Waiter' is inactive"));
    waiter->gameObject()->SetActive(true);

    Coroutine mine = waiter->StartCoroutine(waiter->Steps("m", 5));
    Destroy(waiter->gameObject());
    Frame();
    EXPECT_FALSE(mine.IsRunning()) << "destroying the owner ends its sequences";
    EXPECT_EQ(engine->runningCoroutines(), 0u);
}

// An owner's list of sequences, against a plain list of the same ones: taken
// out in order, in reverse, from the middle outwards and at random, with
// more added between, the rest stay in start order, a sequence no longer in
// the list (or never in it) is not found, and each is found by its place
// however often the list has been tidied.
TEST(SequenceList, KeepsTheRestInStartOrderWhateverOrderTheyEndIn) {
    std::vector<std::shared_ptr<CoroutineState>> made;
    std::vector<CoroutineState*> model;
    SequenceList list;
    auto add = [&] {
        made.push_back(std::make_shared<CoroutineState>());
        list.Add(made.back());
        model.push_back(made.back().get());
    };
    auto take = [&](std::size_t at) {
        CoroutineState* c = model[at];
        ASSERT_EQ(list.Take(c).get(), c);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        ASSERT_EQ(list.Take(c), nullptr);
    };
    auto expectSame = [&](const char* when) {
        std::vector<CoroutineState*> seen;
        list.ForEach([&](const std::shared_ptr<CoroutineState>& c) { seen.push_back(c.get()); });
        ASSERT_EQ(seen, model) << when;
        ASSERT_EQ(list.size(), model.size()) << when;
    };
    std::mt19937 random(7);
    const auto stranger = std::make_shared<CoroutineState>();
    for (int round = 0; round < 40; ++round) {
        const std::size_t n = 1 + random() % 200;
        for (std::size_t i = 0; i < n; ++i) add();
        expectSame("added");
        // Each round leaves a few behind for the next.
        while (model.size() > 3) {
            std::size_t at = 0;
            switch (round % 4) {
                case 0: at = 0; break;
                case 1: at = model.size() - 1; break;
                case 2: at = model.size() / 2; break;
                default: at = random() % model.size(); break;
            }
            take(at);
            if (random() % 5 == 0) add();
            if (random() % 7 == 0) expectSame("taking");
            EXPECT_EQ(list.Take(stranger.get()), nullptr);
        }
        expectSame("round");
    }
    while (!model.empty()) take(random() % model.size());
    expectSame("emptied");
    add();
    expectSame("added after emptying");
}

}  // namespace
}  // namespace keld
