// Life cycle of behaviours: wake, enable, start, frame steps, disable and
// destroy, across scene building, activation, destruction and scene loads.
#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

using Steps = std::vector<std::string>;
// Shared by all behaviours and systems in these tests, so the order of its entries is the order of
// the steps across objects. Lifecycle empties it around each test.
Steps trace;

void Note(const std::string& s) { trace.push_back(s); }

// Writes the steps it runs into the trace as "<label>.<step>", and runs
// `hook` once when it reaches the step named `hookAt`.
struct LcProbe : Behaviour {
    std::string label = "p";
    bool traceFrames = true;  // fixed, update and late as well
    // Fire is called with "start", "fixed", "update", "late", "eof" and "seq". The last two come
    // from the sequences EndOfFrames and EveryFrame, and need those to be started first.
    std::string hookAt;
    std::function<void()> hook;
    // Unlike hook, this stays set and runs at each disable, after the step is noted.
    std::function<void(LcProbe&)> onDisable;

    void Fire(const char* step) {
        if (hook && hookAt == step) {
            // The hook is moved out and cleared before it is called. That makes it run once even
            // if it leads back here, and lets it set a new hook without destroying the function
            // that is running.
            auto h = std::move(hook);
            hook = nullptr;
            h();
        }
    }
    void Awake() override { Note(label + ".awake"); }
    void OnEnable() override { Note(label + ".enable"); }
    void Start() override {
        Note(label + ".start");
        Fire("start");
    }
    void FixedUpdate() override {
        // Only the note depends on traceFrames; the hook below fires for a quiet probe as well.
        if (traceFrames) Note(label + ".fixed");
        Fire("fixed");
    }
    void Update() override {
        if (traceFrames) Note(label + ".update");
        Fire("update");
    }
    void LateUpdate() override {
        if (traceFrames) Note(label + ".late");
        Fire("late");
    }
    void OnDisable() override {
        Note(label + ".disable");
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override { Note(label + ".destroy"); }
    void OnApplicationPause(bool paused) override { Note(label + (paused ? ".pause" : ".resume")); }
    void OnApplicationQuit() override { Note(label + ".quit"); }

    // The first tick is noted inside StartCoroutine itself, before any waiting, and each later one
    // when a frame resumes the sequence. The number therefore tells how often it has been resumed.
    Routine Ticker() {
        for (int i = 0;; ++i) {
            Note(label + ".tick" + std::to_string(i));
            co_yield nullptr;
        }
    }
    // Waiting comes first, so starting this sequence notes nothing, and the first "eof" comes at
    // the end of the next frame.
    Routine EndOfFrames() {
        for (;;) {
            co_yield WaitForEndOfFrame();
            Note(label + ".eof");
            Fire("eof");
        }
    }
    // Resumes after the frame's updates and before its late updates, which gives hooks a place
    // between the two.
    Routine EveryFrame() {
        for (;;) {
            co_yield nullptr;
            Fire("seq");
        }
    }
};
KELD_REGISTER(LcProbe, Behaviour).Field("label", &LcProbe::label);

// The label is set after AddComponent returns. While a scene is being built the wake comes later
// and notes the right label; on a live, active object the wake has already run and was noted under
// the default "p".
LcProbe* MakeProbe(const std::string& objectName, const std::string& label, Transform* parent = nullptr) {
    auto* p = GameObject::Create(objectName, parent)->AddComponent<LcProbe>();
    p->label = label;
    return p;
}

class Lifecycle : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        trace.clear();
    }
    void TearDown() override {
        // The engine goes before the trace is cleared, so steps noted while it shuts down don't
        // reach the next test.
        engine.reset();
        trace.clear();
        test::EngineTest::TearDown();
    }
    // Hands over the steps since the last call and leaves the trace empty, so each expectation
    // covers just the actions between two calls.
    static Steps Take() {
        Steps out;
        out.swap(trace);
        return out;
    }
};

TEST_F(Lifecycle, SceneWakesEveryActiveBehaviourInTreeOrderBeforeAnyStart) {
    engine->BeginScene("S");
    LcProbe* a = MakeProbe("A", "a");
    LcProbe* b = MakeProbe("B", "b", a->transform());
    b->SetEnabled(false);  // wakes, but neither enables nor starts
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->SetActive(false);
    LcProbe* h = hidden->AddComponent<LcProbe>();
    h->label = "h";
    LcProbe* c = MakeProbe("C", "c");
    // Added last but placed on the first object, which tells the two orders apart: waking goes by
    // the tree and puts a2 before b and c, while the frame steps go by adding and put it after c.
    LcProbe* a2 = a->gameObject()->AddComponent<LcProbe>();
    a2->label = "a2";
    EXPECT_TRUE(Take().empty()) << "no step runs while the scene is built";

    engine->EndScene();
    // The disabled b wakes without enabling, and h does neither because its object is inactive.
    EXPECT_EQ(Take(), (Steps{"a.awake", "a.enable", "a2.awake", "a2.enable", "b.awake", "c.awake", "c.enable"}));

    // Starts in the order of enabling, frame steps in the order of adding.
    Frame();
    EXPECT_EQ(Take(), (Steps{"a.start", "a2.start", "c.start", "a.fixed", "c.fixed", "a2.fixed", "a.update", "c.update",
                             "a2.update", "a.late", "c.late", "a2.late"}));

    b->SetEnabled(true);
    hidden->SetActive(true);
    // b has woken already and only enables, while h gets its first wake now that its object is
    // active.
    EXPECT_EQ(Take(), (Steps{"b.enable", "h.awake", "h.enable"}));
    // With the frame steps quiet, whatever the next frames leave in the trace is a start.
    for (LcProbe* p : {a, a2, b, c, h}) p->traceFrames = false;
    Frame();
    EXPECT_EQ(Take(), (Steps{"b.start", "h.start"}));
    Frame();
    EXPECT_TRUE(Take().empty()) << "start runs once";
}

// Where a behaviour made during a frame gets its start, and which steps it
// joins in that frame. "m" is an older probe with an end-of-frame sequence.
struct SpawnCase {
    // Either "idle", for a behaviour made between frames, or the name of the step at which the
    // older probe's hook makes it.
    const char* when;
    Steps expected;  // two frames, split by "--"
};

void PrintTo(const SpawnCase& c, std::ostream* os) { *os << c.when; }

class LifecycleSpawn : public Lifecycle, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(LifecycleSpawn, StartsBeforeItsFirstStepAndBeforeTheAfterFrameStep) {
    const SpawnCase& c = GetParam();
    engine->BeginScene("S");
    LcProbe* m = MakeProbe("M", "m");
    engine->EndScene();
    Frame();
    // Both sequences begin before the measured frames, and the frame after this gets them into
    // their regular waits. Its steps are then thrown away by Take.
    m->StartCoroutine(m->EndOfFrames());
    m->StartCoroutine(m->EveryFrame());
    Frame();
    Take();

    auto spawn = [] {
        GameObject* go = GameObject::Create("New");
        go->SetActive(false);  // so that the label is set before it wakes
        go->AddComponent<LcProbe>()->label = "new";
        go->SetActive(true);
    };
    if (std::string(c.when) == "idle") {
        spawn();
    } else {
        m->hookAt = c.when;
        m->hook = spawn;
    }
    // The new behaviour joins the steps that follow its start. Made in "fixed" it starts before
    // the updates and has its first fixed step in the second frame; made in "eof" it has missed
    // the last starts and waits for the next frame.
    Frame();
    Note("--");
    Frame();
    EXPECT_EQ(Take(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, LifecycleSpawn,
    ::testing::Values(
        SpawnCase{"idle",
                  {"new.awake", "new.enable", "new.start", "m.fixed", "new.fixed", "m.update", "new.update", "m.late",
                   "new.late", "m.eof", "--", "m.fixed", "new.fixed", "m.update", "new.update", "m.late", "new.late",
                   "m.eof"}},
        SpawnCase{"fixed",
                  {"m.fixed", "new.awake", "new.enable", "new.start", "m.update", "new.update", "m.late", "new.late",
                   "m.eof", "--", "m.fixed", "new.fixed", "m.update", "new.update", "m.late", "new.late", "m.eof"}},
        SpawnCase{"update",
                  {"m.fixed", "m.update", "new.awake", "new.enable", "new.start", "m.late", "new.late", "m.eof", "--",
                   "m.fixed", "new.fixed", "m.update", "new.update", "m.late", "new.late", "m.eof"}},
        SpawnCase{"seq",
                  {"m.fixed", "m.update", "new.awake", "new.enable", "new.start", "m.late", "new.late", "m.eof", "--",
                   "m.fixed", "new.fixed", "m.update", "new.update", "m.late", "new.late", "m.eof"}},
        SpawnCase{"late",
                  {"m.fixed", "m.update", "m.late", "new.awake", "new.enable", "new.start", "m.eof", "--", "m.fixed",
                   "new.fixed", "m.update", "new.update", "m.late", "new.late", "m.eof"}},
        SpawnCase{"eof",
                  {"m.fixed", "m.update", "m.late", "m.eof", "new.awake", "new.enable", "--", "new.start", "m.fixed",
                   "new.fixed", "m.update", "new.update", "m.late", "new.late", "m.eof"}}),
    [](const ::testing::TestParamInfo<SpawnCase>& info) { return std::string(info.param.when); });

// Behaviours a to e wait for their starts, queued in that order, when
// `arrange` runs (between frames, or in an end-of-frame sequence, after the
// frame's last starts); `then` runs after that frame. The starts of the next
// two frames, in order.
struct StartQueueCase {
    const char* name;
    // When true, the probes are made by a hook in m's sequence during the first of the two frames,
    // so their starts can come in the second at the earliest.
    bool atEndOfFrame;
    std::function<void(std::vector<LcProbe*>&)> arrange;
    std::function<void(std::vector<LcProbe*>&)> then;
    Steps expected;
};

void PrintTo(const StartQueueCase& c, std::ostream* os) { *os << c.name; }

class LifecycleStartQueue : public Lifecycle, public ::testing::WithParamInterface<StartQueueCase> {};

// The expected list covers both frames together, so it checks the order of the starts and who gets
// one, but not which frame a start fell in.
TEST_P(LifecycleStartQueue, StartsGoInTheOrderOfEnablingAndSkipTheDestroyed) {
    const StartQueueCase& c = GetParam();
    engine->BeginScene("S");
    LcProbe* m = MakeProbe("M", "m");
    engine->EndScene();
    Frame();
    // Declared outside make, which holds it by reference, because make may run later from a hook
    // and `then` uses the same probes after that.
    std::vector<LcProbe*> probes;
    auto make = [&] {
        for (const char* label : {"a", "b", "c", "d", "e"}) {
            // These are made on a live scene, so each one is enabled, and thereby queued, inside
            // AddComponent. The start reads the label later, when it is already right.
            probes.push_back(MakeProbe(std::string("P") + label, label));
            probes.back()->traceFrames = false;
        }
        c.arrange(probes);
    };
    if (c.atEndOfFrame) {
        // The sequence waits first, so the hook runs at the end of the frame below and not here.
        m->StartCoroutine(m->EndOfFrames());
        m->hookAt = "eof";
        m->hook = make;
    } else {
        make();
    }
    // Reading the scene's lists frees the destroyed objects at once, so a
    // queue entry left behind would read freed memory.
    auto freeTheDestroyed = [this] { (void)engine->activeScene().AllObjects(); };
    freeTheDestroyed();
    m->traceFrames = false;
    Frame();
    // An empty function would throw when called, and most cases leave this one empty.
    if (c.then) c.then(probes);
    freeTheDestroyed();
    Frame();
    Steps starts;
    // The trace still holds everything since the scene ended, such as m's own start from the first
    // frame, so all but the starts of the five and of later arrivals is dropped.
    for (const std::string& line : Take())
        if (line.ends_with(".start") && line != "m.start") starts.push_back(line);
    EXPECT_EQ(starts, c.expected);
}

// Run while the start is still waiting, this leaves the queue and comes back to it, which must
// neither lose the place nor give a second start.
void EnableAgain(LcProbe* p) {
    p->SetEnabled(false);
    p->SetEnabled(true);
}

void HookStart(LcProbe* p, std::function<void()> hook) {
    p->hookAt = "start";
    p->hook = std::move(hook);
}

INSTANTIATE_TEST_SUITE_P(
    Lifecycle, LifecycleStartQueue,
    ::testing::Values(
        StartQueueCase{.name = "DestroyedFirstMiddleAndLast",
                       .atEndOfFrame = false,
                       .arrange =
                           [](std::vector<LcProbe*>& p) {
                               // Takes a, c and e out, which covers both ends and the middle of
                               // the queue and leaves b and d.
                               for (int i : {0, 2, 4}) DestroyImmediate(p[i]->gameObject());
                           },
                       .then = {},
                       .expected = {"b.start", "d.start"}},
        StartQueueCase{.name = "EnabledAgainStartsInItsFirstPlace",
                       .atEndOfFrame = false,
                       .arrange = [](std::vector<LcProbe*>& p) { EnableAgain(p[1]); },
                       .then = {},
                       .expected = {"a.start", "b.start", "c.start", "d.start", "e.start"}},
        StartQueueCase{.name = "EnabledAgainThenDestroyed",
                       .atEndOfFrame = false,
                       .arrange =
                           [](std::vector<LcProbe*>& p) {
                               // Two probes are switched and one of them destroyed: b must leave
                               // nothing behind in the queue, while d keeps its place between c
                               // and e.
                               EnableAgain(p[1]);
                               EnableAgain(p[3]);
                               DestroyImmediate(p[1]->gameObject());
                           },
                       .then = {},
                       .expected = {"a.start", "c.start", "d.start", "e.start"}},
        StartQueueCase{.name = "DisabledByAnEarlierStartEnabledByALaterOne",
                       .atEndOfFrame = false,
                       .arrange =
                           [](std::vector<LcProbe*>& p) {
                               // b is off when its turn comes and is passed over. The start of d
                               // switches it on again, and it then queues behind e, having lost
                               // its first place.
                               HookStart(p[0], [b = p[1]] { b->SetEnabled(false); });
                               HookStart(p[3], [b = p[1]] { b->SetEnabled(true); });
                           },
                       .then = {},
                       .expected = {"a.start", "c.start", "d.start", "e.start", "b.start"}},
        StartQueueCase{.name = "DestroyedByAnEarlierStart",
                       .atEndOfFrame = false,
                       .arrange =
                           [](std::vector<LcProbe*>& p) {
                               // c is destroyed while the queue is being walked and before its
                               // turn, so the walk must go from b to d.
                               HookStart(p[0], [c = p[2]] { DestroyImmediate(c->gameObject()); });
                           },
                       .then = {},
                       .expected = {"a.start", "b.start", "d.start", "e.start"}},
        StartQueueCase{.name = "PassedDisabledThenEnabledAndDestroyedByLaterStarts",
                       .atEndOfFrame = false,
                       .arrange =
                           [](std::vector<LcProbe*>& p) {
                               // b is passed while disabled, queued again by the start of c and
                               // destroyed by the start of d, so it goes before its second turn
                               // and never starts.
                               EnableAgain(p[1]);
                               HookStart(p[0], [b = p[1]] { b->SetEnabled(false); });
                               HookStart(p[2], [b = p[1]] { b->SetEnabled(true); });
                               HookStart(p[3], [b = p[1]] { DestroyImmediate(b->gameObject()); });
                           },
                       .then = {},
                       .expected = {"a.start", "c.start", "d.start", "e.start"}},
        StartQueueCase{.name = "QueueTidiedAtTheFrameEndThenDestroyedFrom",
                       .atEndOfFrame = true,
                       .arrange =
                           [](std::vector<LcProbe*>& p) {
                               // Of a to e, the probes c, d and e are left after the frame. Later
                               // f joins the end and d is taken from the middle, which gives c, e,
                               // f.
                               DestroyImmediate(p[0]->gameObject());
                               DestroyImmediate(p[1]->gameObject());
                           },
                       .then =
                           [](std::vector<LcProbe*>& p) {
                               MakeProbe("Pf", "f")->traceFrames = false;
                               DestroyImmediate(p[3]->gameObject());
                           },
                       .expected = {"c.start", "e.start", "f.start"}}),
    [](const ::testing::TestParamInfo<StartQueueCase>& info) { return std::string(info.param.name); });

// The first frame calls a start step only where the type has one, wherever
// the type got it from (a type the registry does not know always gets it);
// a type without one is still started: its frame steps run from that frame.
struct LcStarts : Behaviour {
    std::string label;
    void Start() override { Note(label + ".start"); }
};
KELD_REGISTER(LcStarts, Behaviour);
// Declares no start step of its own; the registration names LcStarts as its base, and the step has
// to be found through that.
struct LcInheritsStart : LcStarts {};
KELD_REGISTER(LcInheritsStart, LcStarts);
struct LcUnlistedStart : LcStarts {};  // not registered
struct LcUpdatesOnly : Behaviour {
    std::string label;
    void Update() override { Note(label + ".update"); }
};
KELD_REGISTER(LcUpdatesOnly, Behaviour);

TEST_F(Lifecycle, EveryTypeWithAStartStepHasItWhereverItComesFrom) {
    engine->BeginScene("S");
    // The scene is finished first, so the objects below are made live and are enabled as their
    // components are added.
    engine->EndScene();
    GameObject* go = GameObject::Create("Mixed");
    go->AddComponent<LcUpdatesOnly>()->label = "quiet";
    go->AddComponent<LcStarts>()->label = "own";
    go->AddComponent<LcInheritsStart>()->label = "inherited";
    GameObject::Create("Other")->AddComponent<LcUpdatesOnly>()->label = "quiet2";
    go->AddComponent<LcUnlistedStart>()->label = "unlisted";
    Frame();
    // The first LcUpdatesOnly is added before the others, yet its update follows all three starts,
    // and no start is noted for it. The starts keep the order in which the components were added.
    EXPECT_EQ(Take(), (Steps{"own.start", "inherited.start", "unlisted.start", "quiet.update", "quiet2.update"}));
    Frame();
    EXPECT_EQ(Take(), (Steps{"quiet.update", "quiet2.update"}));
}

TEST_F(Lifecycle, DeactivatingRunsDisableStepsAtOnceAndEndsSequences) {
    engine->BeginScene("S");
    LcProbe* r1 = MakeProbe("Root", "r1");
    auto* r2 = r1->gameObject()->AddComponent<LcProbe>();
    r2->label = "r2";
    r2->SetEnabled(false);
    LcProbe* c = MakeProbe("Child", "c", r1->transform());
    LcProbe* g = MakeProbe("GrandChild", "g", c->transform());
    g->gameObject()->SetActive(false);
    LcProbe* d = MakeProbe("Child2", "d", r1->transform());
    engine->EndScene();
    Frame();
    for (LcProbe* p : {r1, r2, c, d}) p->traceFrames = false;
    Take();
    r1->StartCoroutine(r1->Ticker());
    r2->StartCoroutine(r2->Ticker());  // a disabled behaviour's sequence still runs
    c->StartCoroutine(c->Ticker());
    Frame();
    // The ticks numbered 0 were noted by the StartCoroutine calls and those numbered 1 by the
    // frame, in the order in which the sequences were started.
    EXPECT_EQ(Take(), (Steps{"r1.tick0", "r2.tick0", "c.tick0", "r1.tick1", "r2.tick1", "c.tick1"}));

    // r2 is disabled and g sits on an inactive object, so neither has an enable to undo, and
    // neither is in the list below.
    r1->gameObject()->SetActive(false);
    EXPECT_EQ(Take(), (Steps{"r1.disable", "c.disable", "d.disable"}))
        << "enabled behaviours of the object and its active descendants, at once";
    // Zero means that r2's sequence ended too, although r2 got no disable step: it is the object
    // going inactive that ends sequences.
    EXPECT_EQ(engine->runningCoroutines(), 0u);
    // c was not switched off itself; it counts as inactive through its parent.
    EXPECT_FALSE(c->isActiveAndEnabled());
    Frame();
    Frame();
    EXPECT_TRUE(Take().empty());

    r1->gameObject()->SetActive(true);
    EXPECT_EQ(Take(), (Steps{"r1.enable", "c.enable", "d.enable"})) << "no second wake";
    Frame();
    EXPECT_TRUE(Take().empty()) << "ended sequences stay ended; start ran already";
}

TEST_F(Lifecycle, DisablingABehaviourKeepsItsSequencesAndItsStart) {
    engine->BeginScene("S");
    LcProbe* p = MakeProbe("P", "p");
    engine->EndScene();
    Frame();
    p->StartCoroutine(p->Ticker());
    // This drops the tick numbered 0, which StartCoroutine ran at once, so the next one expected
    // is 1.
    Take();

    p->SetEnabled(false);
    EXPECT_EQ(Take(), (Steps{"p.disable"}));
    Frame();
    EXPECT_EQ(Take(), (Steps{"p.tick1"})) << "no frame steps while disabled, but the sequence goes on";
    p->SetEnabled(true);
    Frame();
    // The enable is noted by SetEnabled before the frame begins. The sequence resumes between
    // update and late, and there is no second start.
    EXPECT_EQ(Take(), (Steps{"p.enable", "p.fixed", "p.update", "p.tick2", "p.late"}));
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveObjectDisablesAndBackEnables) {
    engine->BeginScene("S");
    LcProbe* p = MakeProbe("P", "p");
    GameObject* shelf = GameObject::Create("Shelf");
    shelf->SetActive(false);
    engine->EndScene();
    Take();
    // Neither p nor its object is switched here. The inactive new parent is enough to disable it,
    // and it happens inside the SetParent call.
    p->transform()->SetParent(shelf->transform());
    EXPECT_EQ(Take(), (Steps{"p.disable"}));
    EXPECT_FALSE(p->gameObject()->activeInHierarchy());
    p->transform()->SetParent(nullptr);
    EXPECT_EQ(Take(), (Steps{"p.enable"}));
}

// How long a destroyed object lingers, with frames of 0.02 s.
struct DestroyCase {
    const char* how;
    // The delayed case is gone after three frames: the time since the call is 0.02, 0.04 and then
    // 0.06 s, the first value past 0.05. Zero means gone when the call returns.
    int framesUntilGone;
};

void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.how; }

class LifecycleDestroy : public Lifecycle, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(LifecycleDestroy, ObjectReadsNullFromTheEndOfItsFrameAndDisablesBeforeDestroy) {
    const DestroyCase& c = GetParam();
    engine->BeginScene("S");
    LcProbe* p = MakeProbe("P", "p");
    LcProbe* k = MakeProbe("K", "k", p->transform());
    GameObject* never = GameObject::Create("Never", p->transform());
    never->SetActive(false);
    never->AddComponent<LcProbe>()->label = "never";  // never woke: gets no step
    engine->EndScene();
    Frame();
    p->traceFrames = k->traceFrames = false;
    Take();

    // These handles read as null once their target is destroyed, so they can be tested afterwards,
    // when the plain pointers p, k and never must no longer be used.
    Ref<GameObject> obj(p->gameObject());
    Ref<LcProbe> probe(p), child(k);
    Ref<GameObject> inactiveChild(never);
    const std::string how = c.how;
    if (how == "Destroy") Destroy(p->gameObject());
    else if (how == "Destroy after 0.05 s") Destroy(p->gameObject(), 0.05f);
    else DestroyImmediate(p->gameObject());

    // Before each frame the whole tree is still there and no step has run. For DestroyImmediate
    // the loop has no rounds, and the checks below apply straight after the call.
    for (int frame = 0; frame < c.framesUntilGone; ++frame) {
        EXPECT_TRUE(obj && probe && child) << "still there before frame " << frame + 1 << " ends";
        EXPECT_TRUE(trace.empty());
        Frame();
    }
    EXPECT_FALSE(obj);
    EXPECT_FALSE(probe);
    EXPECT_FALSE(child);
    EXPECT_FALSE(inactiveChild);
    // All disables of the tree come before its first destroy, and within both the parent comes
    // before the child.
    EXPECT_EQ(Take(), (Steps{"p.disable", "k.disable", "p.destroy", "k.destroy"}));
    EXPECT_EQ(GameObject::Find("P"), nullptr);
    EXPECT_TRUE(engine->activeScene().AllObjects().empty());
}

INSTANTIATE_TEST_SUITE_P(Lifecycle, LifecycleDestroy,
                         ::testing::Values(DestroyCase{"Destroy", 1}, DestroyCase{"Destroy after 0.05 s", 3},
                                           DestroyCase{"DestroyImmediate", 0}),
                         [](const ::testing::TestParamInfo<DestroyCase>& info) {
                             std::string n = info.param.how;
                             std::string out;
                             // Test names may not hold spaces or dots, so "Destroy after 0.05 s"
                             // becomes "Destroyafter005s". The cast is needed because isalnum is
                             // undefined for negative values.
                             for (char ch : n)
                                 if (std::isalnum(static_cast<unsigned char>(ch))) out += ch;
                             return out;
                         });

TEST_F(Lifecycle, ObjectDestroyedMidFrameFinishesTheFrameThenGoes) {
    engine->BeginScene("S");
    LcProbe* a = MakeProbe("A", "a");
    LcProbe* b = MakeProbe("B", "b");
    engine->EndScene();
    Frame();
    a->StartCoroutine(a->EndOfFrames());
    Take();
    Ref<LcProbe> rb(b);
    // Both start at the opposite of what is expected, so a hook that never ran would fail the
    // checks.
    bool findable = true, handleAlive = false;
    a->hookAt = "update";
    a->hook = [&] {
        Destroy(b->gameObject());
        findable = GameObject::Find("B") != nullptr;
        handleAlive = static_cast<bool>(rb);
    };
    Frame();
    EXPECT_FALSE(findable) << "a destroyed object is no longer found";
    EXPECT_TRUE(handleAlive);
    // b is marked in a's update and still has its own update and late step. Its disable and
    // destroy come after the end-of-frame sequences.
    EXPECT_EQ(Take(), (Steps{"a.fixed", "b.fixed", "a.update", "b.update", "a.late", "b.late", "a.eof", "b.disable",
                             "b.destroy"}));
    EXPECT_FALSE(rb);

    // The others go on, each step once, and newcomers join them.
    GameObject* late = GameObject::Create("Late");
    late->SetActive(false);
    late->AddComponent<LcProbe>()->label = "c";
    late->SetActive(true);
    Frame();
    EXPECT_EQ(Take(), (Steps{"c.awake", "c.enable", "c.start", "a.fixed", "c.fixed", "a.update", "c.update", "a.late",
                             "c.late", "a.eof"}));
}

// The trees destroyed at the end of a frame go one after the other: the
// steps of a later one see the earlier ones gone from the scene's lists.
TEST_F(Lifecycle, TreesDestroyedTogetherLeaveTheSceneOneAfterTheOther) {
    engine->BeginScene("S");
    LcProbe* a = MakeProbe("A", "a");
    MakeProbe("Child", "ac", a->transform());
    LcProbe* b = MakeProbe("B", "b");
    MakeProbe("C", "c");
    engine->EndScene();
    Frame();
    // Gives the names of the roots in order and then the number of all objects, children included,
    // so "B C 2" means that neither A nor its child is left.
    auto names = [] {
        std::string out;
        for (GameObject* r : Engine::Current().activeScene().GetRootGameObjects()) out += r->name + " ";
        return out + std::to_string(Engine::Current().activeScene().AllObjects().size());
    };
    std::string seenByB;
    // Runs while B is being taken down, which is the moment between the two trees: A's is already
    // gone, and B itself is still listed.
    b->onDisable = [&](LcProbe&) { seenByB = names() + (GameObject::Find("Child") ? " child found" : ""); };
    Destroy(a->gameObject());
    Destroy(b->gameObject());
    Frame();
    EXPECT_EQ(seenByB, "B C 2");
    EXPECT_EQ(names(), "C 1");
    Take();
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject) {
    engine->BeginScene("S");
    LcProbe* p = MakeProbe("P", "p");
    auto* q = p->gameObject()->AddComponent<LcProbe>();
    q->label = "q";
    engine->EndScene();
    Frame();
    p->traceFrames = q->traceFrames = false;
    Take();
    Ref<LcProbe> rp(p);
    Destroy(p);
    // Both components have the same type and p was added first, so getting q shows that the search
    // skips p before the frame ends.
    EXPECT_EQ(q->gameObject()->GetComponent<LcProbe>(), q) << "a destroyed component is not found any more";
    Frame();
    EXPECT_EQ(Take(), (Steps{"p.disable", "p.destroy"}));
    EXPECT_FALSE(rp);
    EXPECT_TRUE(Alive(q));
    EXPECT_EQ(q->gameObject()->components().size(), 2u);  // its transform and q
}

TEST_F(Lifecycle, UnloadingRunsEveryDisableWithTheSceneIntactThenDestroys) {
    // The function builds the scene when it is loaded, so n wakes during LoadScene below and not
    // here.
    engine->AddScene("Next", [] { MakeProbe("N", "n"); });
    engine->BeginScene("Old");
    LcProbe* a = MakeProbe("A", "a");
    LcProbe* b = MakeProbe("B", "b", a->transform());
    LcProbe* c = MakeProbe("C", "c");
    engine->EndScene();
    Frame();
    std::vector<Ref<LcProbe>> all{a, b, c};
    for (LcProbe* p : {a, b, c}) {
        p->traceFrames = false;
        // Each probe keeps its own copy of the handles and checks at its disable that all three
        // objects can still be found and are alive. Had any of them been destroyed by then, it
        // would note ".broken".
        p->onDisable = [all](LcProbe& self) {
            bool intact = GameObject::Find("A") && GameObject::Find("A/B") && GameObject::Find("C");
            for (const auto& r : all) intact = intact && r;
            Note(self.label + (intact ? ".intact" : ".broken"));
        };
    }
    Take();

    ASSERT_TRUE(engine->LoadScene("Next"));
    // All disables with their checks come first, then all destroys, and the new scene wakes only
    // after the old one is gone. All of it happens inside LoadScene.
    EXPECT_EQ(Take(), (Steps{"a.disable", "a.intact", "b.disable", "b.intact", "c.disable", "c.intact", "a.destroy",
                             "b.destroy", "c.destroy", "n.awake", "n.enable"}));
    for (const auto& r : all) EXPECT_FALSE(r);
    EXPECT_EQ(engine->activeScene().name(), "Next");
}

TEST_F(Lifecycle, PersistentObjectsSurviveLoadsWithTheirSequences) {
    engine->AddScene("Next", [] { MakeProbe("N", "n")->traceFrames = false; });
    engine->BeginScene("Old");
    LcProbe* p = MakeProbe("Keeper", "p");
    LcProbe* pc = MakeProbe("KeeperChild", "pc", p->transform());
    LcProbe* o = MakeProbe("Other", "o");
    // A child of another object, used to show that a refused request has no effect: it is
    // destroyed with its parent in the load below.
    LcProbe* stray = MakeProbe("Stray", "s", o->transform());
    engine->EndScene();
    DontDestroyOnLoad(p->gameObject());
    DontDestroyOnLoad(stray->gameObject());  // not a root: refused
    EXPECT_TRUE(LogContains("DontDestroyOnLoad only works for root objects: 'Stray'"));
    Frame();
    for (LcProbe* x : {p, pc, o, stray}) x->traceFrames = false;
    p->StartCoroutine(p->Ticker());
    Take();

    Ref<LcProbe> rp(p), rpc(pc), ro(o);
    ASSERT_TRUE(engine->LoadScene("Next"));
    // Neither p nor its child gets a step from the load: they are not disabled and enabled again,
    // they simply go on.
    EXPECT_EQ(Take(), (Steps{"o.disable", "s.disable", "o.destroy", "s.destroy", "n.awake", "n.enable"}));
    ASSERT_TRUE(rp && rpc);
    EXPECT_FALSE(ro);
    EXPECT_EQ(GameObject::Find("Keeper/KeeperChild"), pc->gameObject());
    EXPECT_EQ(FindObjectsOfType<LcProbe>().size(), 3u);  // n, p, pc

    Frame();
    // The tick numbered 0 came with StartCoroutine before the load, so 1 here shows that the
    // sequence continued and was not started afresh.
    EXPECT_EQ(Take(), (Steps{"n.start", "p.tick1"}));
    // This loads the scene that is already active, so surviving must not depend on the name being
    // a different one.
    ASSERT_TRUE(engine->LoadScene("Next"));
    Frame();
    EXPECT_TRUE(rp && rpc) << "and the next load too";
}

TEST_F(Lifecycle, ReparentingAcrossScenesMovesTheObjectIntoItsParentsScene) {
    engine->AddScene("Next", [] {});
    engine->BeginScene("Old");
    LcProbe* keeper = MakeProbe("Keeper", "keeper");
    LcProbe* joiner = MakeProbe("Joiner", "joiner");
    LcProbe* leaver = MakeProbe("Leaver", "leaver", keeper->transform());
    LcProbe* host = MakeProbe("Host", "host");
    engine->EndScene();
    // The call is made on the root and takes its child leaver along, which the move below then
    // undoes.
    DontDestroyOnLoad(keeper->gameObject());
    for (LcProbe* x : {keeper, joiner, leaver, host}) x->traceFrames = false;
    joiner->transform()->SetParent(keeper->transform());  // joins the persistent objects
    leaver->transform()->SetParent(host->transform());    // leaves them
    Frame();
    Take();

    Ref<LcProbe> rj(joiner), rl(leaver);
    ASSERT_TRUE(engine->LoadScene("Next"));
    // Which scene an object belongs to is decided by its parent at the time of the load: leaver
    // goes with host, and joiner stays with keeper.
    EXPECT_EQ(Take(), (Steps{"host.disable", "leaver.disable", "host.destroy", "leaver.destroy"}));
    EXPECT_TRUE(rj);
    EXPECT_FALSE(rl);
    ASSERT_EQ(keeper->transform()->childCount(), 1);
    EXPECT_EQ(keeper->transform()->GetChild(0), joiner->transform());
    EXPECT_EQ(joiner->gameObject()->scene(), keeper->gameObject()->scene());
    Frame();
}

TEST_F(Lifecycle, ReparentingWhileASceneIsBuiltWakesNothingEarly) {
    engine->BeginScene("S");
    GameObject* shelf = GameObject::Create("Shelf");
    shelf->SetActive(false);
    // p begins under the inactive shelf and q outside it, and then they change places. EndScene
    // must go by the final places, so p wakes and q does not.
    LcProbe* p = MakeProbe("P", "p", shelf->transform());
    LcProbe* q = MakeProbe("Q", "q");
    p->transform()->SetParent(nullptr);
    q->transform()->SetParent(shelf->transform());
    EXPECT_TRUE(Take().empty());
    engine->EndScene();
    EXPECT_EQ(Take(), (Steps{"p.awake", "p.enable"}));
}

TEST_F(Lifecycle, PauseAndQuitReachEveryBehaviourOfActiveObjects) {
    engine->BeginScene("S");
    LcProbe* on = MakeProbe("On", "on");
    LcProbe* off = MakeProbe("Off", "off");
    off->SetEnabled(false);
    LcProbe* hidden = MakeProbe("Hidden", "hidden");
    hidden->gameObject()->SetActive(false);
    engine->EndScene();
    for (LcProbe* p : {on, off, hidden}) p->traceFrames = false;
    Frame();
    Take();

    engine->Pause(true);
    engine->Pause(false);
    // A disabled behaviour is told as well, since what counts is that its object is active; hidden
    // gets neither call.
    EXPECT_EQ(Take(), (Steps{"on.pause", "off.pause", "on.resume", "off.resume"}));
    engine->Quit();
    EXPECT_EQ(Take(), (Steps{"on.quit", "off.quit"}));
    EXPECT_TRUE(engine->quitRequested());
    const auto frames = engine->frameCount();
    engine->Run(1.0f);
    // Quit leaves the current state in place and sets quitRequested; Run then returns without a
    // frame, so the count stays the same.
    EXPECT_EQ(engine->frameCount(), frames) << "a quit engine runs no more frames";
}

// ---- the order of one frame ----

struct LcVictim : Behaviour {
    void OnDisable() override { Note("destroy.disable"); }
    void OnDestroy() override { Note("destroy"); }
};
KELD_REGISTER(LcVictim, Behaviour);

struct LcNewcomer : Behaviour {
    // The component is made by the scene's building function, so its wake marks the place in the
    // frame where the load is carried out.
    void Awake() override { Note("load"); }
};
KELD_REGISTER(LcNewcomer, Behaviour);

struct FrameRecorder : Behaviour {
    // Off during the first frame, so that Start can put the four sequences into their waits
    // without leaving notes. The test arms the recorder for the second frame.
    bool armed = false;
    void Start() override {
        // The sequences wait before they note anything, so starting them here is silent, and each
        // note stands for a resumption by the engine.
        StartCoroutine(FixedWaits());
        StartCoroutine(FrameWaits());
        StartCoroutine(SecondWaits());
        StartCoroutine(EndWaits());
    }
    void FixedUpdate() override {
        if (armed) Note("fixed");
    }
    void Update() override {
        if (!armed) return;
        Note("update");
        // The call goes by name and relies on "Ping" being registered as a method below. Even with
        // a delay of zero it runs later in the frame, after the sequences and not inside Update.
        Invoke("Ping", 0.0f);
        // Made and destroyed in the same update, so its disable and destroy steps show where the
        // end of the frame removes objects.
        Destroy(GameObject::Create("Victim")->AddComponent<LcVictim>()->gameObject());
        // Asks for the load from within a step. It is carried out after the destroyed objects have
        // gone, so the late step and the end-of-frame wait still run in the old scene.
        SceneManager::LoadScene("Next");
    }
    void LateUpdate() override {
        if (armed) Note("late");
    }
    void Ping() { Note("delayed call"); }
    Routine FixedWaits() {
        for (;;) {
            co_yield WaitForFixedUpdate();
            if (armed) Note("fixed wait");
        }
    }
    Routine FrameWaits() {
        for (;;) {
            co_yield nullptr;
            if (armed) Note("frame wait");
        }
    }
    Routine SecondWaits() {
        for (;;) {
            // Shorter than the 0.02 s frame used in the test, so the wait is over by the armed
            // frame.
            co_yield WaitForSeconds(0.01f);
            if (armed) Note("seconds wait");
        }
    }
    Routine EndWaits() {
        for (;;) {
            co_yield WaitForEndOfFrame();
            if (armed) Note("end of frame");
        }
    }
};
KELD_REGISTER(FrameRecorder, Behaviour).Method("Ping", &FrameRecorder::Ping);

struct RecordingSystem : EngineSystem {
    bool armed = false;
    void FixedStep(float) override {
        if (armed) Note("physics");
    }
    void SampleInput() override {
        if (armed) Note("headset");
    }
    void ProcessPointer() override {
        if (armed) Note("pointer");
    }
    void AdvanceTweens(float) override {
        if (armed) Note("tweens");
    }
};

using EngineFrame = Lifecycle;

TEST_F(EngineFrame, RunsItsPhasesInOrder) {
    engine->AddScene("Next", [] { GameObject::Create("N")->AddComponent<LcNewcomer>(); });
    engine->BeginScene("Frame");
    auto* rec = GameObject::Create("Recorder")->AddComponent<FrameRecorder>();
    engine->EndScene();
    // Without this the recorder would be destroyed by the load it asks for, and its own disable
    // would be mixed into that frame.
    DontDestroyOnLoad(rec->gameObject());
    // Asking for the system creates it, and it has to exist before the armed frame to be stepped
    // in it.
    auto& system = engine->GetSystem<RecordingSystem>();
    Frame();
    Take();

    rec->armed = system.armed = true;
    Frame();  // 0.02 s: exactly one fixed step
    EXPECT_EQ(Take(), (Steps{"fixed", "fixed wait", "physics", "headset", "pointer", "update", "frame wait",
                             "seconds wait", "delayed call", "tweens", "late", "end of frame", "destroy.disable",
                             "destroy", "load"}));
    EXPECT_EQ(engine->activeScene().name(), "Next");
    // Loading a scene does not start the count again.
    EXPECT_EQ(engine->frameCount(), 2u);
}

// Systems that note their input step; the second asks for the first as it is made.
struct NotingSystem : EngineSystem {
    int value = 0;
    void SampleInput() override { Note("first system"); }
};
struct AskingSystem : EngineSystem {
    // Runs while AskingSystem is being constructed inside GetSystem, so one system is made during
    // the making of another. NotingSystem is finished first and therefore stepped first.
    NotingSystem& first = Engine::Current().GetSystem<NotingSystem>();
    void SampleInput() override { Note("second system"); }
};

// Each engine has its own systems, found by type however they were made, and
// steps them in the order they were made.
TEST_F(EngineFrame, SystemsAreAnEnginesOwnFoundByTypeAndSteppedInTheOrderMade) {
    // FindSystem only looks and gives null; GetSystem on the next line makes the system when there
    // is none.
    EXPECT_EQ(engine->FindSystem<AskingSystem>(), nullptr);
    AskingSystem& second = engine->GetSystem<AskingSystem>();
    EXPECT_EQ(&second.first, engine->FindSystem<NotingSystem>());
    EXPECT_EQ(&engine->GetSystem<NotingSystem>(), &second.first);
    EXPECT_EQ(&engine->GetSystem<AskingSystem>(), &second);
    // Marks this engine's system, so that the value 0 read at the end shows a new object and not
    // this one.
    second.first.value = 7;
    Take();
    Frame();
    const Steps steps = Take();
    // Skips what was noted before the systems. If the note were missing this would be empty, and
    // the size check below would stop the test before the two entries are read.
    const Steps systems(std::find(steps.begin(), steps.end(), "first system"), steps.end());
    ASSERT_GE(systems.size(), 2u);
    EXPECT_EQ(Steps(systems.begin(), systems.begin() + 2), (Steps{"first system", "second system"}));

    // A later engine starts with none of them.
    engine.reset();
    // The old engine is dropped before this, since a plain assignment would construct the new one
    // while the old one still existed.
    engine = std::make_unique<Engine>();
    EXPECT_EQ(engine->FindSystem<NotingSystem>(), nullptr);
    EXPECT_EQ(engine->FindSystem<AskingSystem>(), nullptr);
    EXPECT_EQ(engine->GetSystem<NotingSystem>().value, 0);
}

// The frame steps go through the behaviours in the order they were added,
// whatever the steps do to them on the way: one switched on after the walk's
// place is stepped in that walk, one switched off is not, one switched on
// behind it waits for the next step and then has its old place, one destroyed
// is never reached, and one enabled or added for the first time starts before
// the after-frame step.
TEST_F(EngineFrame, StepsReachBehavioursSwitchedDuringTheWalkInTheirPlace) {
    engine->BeginScene("S");
    std::vector<LcProbe*> p;
    for (int i = 0; i < 8; ++i) p.push_back(MakeProbe("P" + std::to_string(i), "p" + std::to_string(i)));
    p[5]->SetEnabled(false);  // wakes, never starts
    engine->EndScene();
    Frame();
    // p0 and p4 have had their start and p5 has not, which is what sets them apart when the hook
    // switches them all on.
    p[0]->SetEnabled(false);  // started, then off
    p[4]->SetEnabled(false);
    Frame();
    Take();

    p[3]->hookAt = "update";
    // Runs inside the update of p3, so p0 to p2 lie behind the walk and p4 to p7 ahead of it. Of
    // those ahead, p4 is updated in this walk, p5 must start first and so misses it, p6 is gone
    // and p7 is off.
    p[3]->hook = [&p] {
        p[0]->SetEnabled(true);
        p[1]->SetEnabled(false);
        p[2]->SetEnabled(false);
        p[2]->SetEnabled(true);
        p[3]->SetEnabled(false);
        p[3]->SetEnabled(true);
        p[4]->SetEnabled(true);
        p[5]->SetEnabled(true);
        DestroyImmediate(p[6]->gameObject());
        p[7]->SetEnabled(false);
        GameObject* go = GameObject::Create("N");
        go->SetActive(false);  // so that the label is set before it wakes
        go->AddComponent<LcProbe>()->label = "n";
        go->SetActive(true);
    };
    Frame();
    // p2 and p3 are switched off and on again after being reached and get no second update. p0 is
    // back for the late step in first place, and n comes last because it was added last.
    EXPECT_EQ(Take(), (Steps{"p1.fixed",   "p2.fixed",   "p3.fixed",   "p6.fixed",   "p7.fixed",   "p1.update",
                             "p2.update",  "p3.update",  "p0.enable",  "p1.disable", "p2.disable", "p2.enable",
                             "p3.disable", "p3.enable",  "p4.enable",  "p5.enable",  "p6.disable", "p6.destroy",
                             "p7.disable", "n.awake",    "n.enable",   "p4.update",  "p5.start",   "n.start",
                             "p0.late",    "p2.late",    "p3.late",    "p4.late",    "p5.late",    "n.late"}));

    Frame();
    Steps expected;
    // p1 and p7 are still off and p6 is destroyed, so six probes are left, and p0, p4 and p5 are
    // back in their old places.
    for (const char* step : {"fixed", "update", "late"})
        for (const char* label : {"p0", "p2", "p3", "p4", "p5", "n"}) expected.push_back(std::string(label) + "." + step);
    EXPECT_EQ(Take(), expected) << "each in the order it was added, the destroyed one gone";
}

TEST_F(EngineFrame, ClockRunsFixedStepsOnScaledTime) {
    struct Case {
        // With a fixed step of 0.02 s, a frame of 0.05 s runs two steps and carries 0.01 s over,
        // so the next has 0.06 s and runs three: ten in four frames. At scale 0 only the unscaled
        // time moves on.
        float dt, scale;
        int frames, fixedSteps;
        double time, unscaled;
    } cases[] = {
        {0.02f, 1.0f, 10, 10, 0.2, 0.2},
        {0.05f, 1.0f, 4, 10, 0.2, 0.2},  // several fixed steps in one frame
        {0.01f, 1.0f, 10, 5, 0.1, 0.1},  // a fixed step every other frame
        {0.02f, 0.5f, 10, 5, 0.1, 0.2},
        {0.02f, 0.0f, 10, 0, 0.0, 0.2},
    };
    struct Counter : EngineSystem {
        int steps = 0;
        void FixedStep(float) override { ++steps; }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "dt " << c.dt << " scale " << c.scale);
        // A new engine for each case starts the clock, the frame count and the counter at zero.
        engine.reset();
        engine = std::make_unique<Engine>();
        engine->timeScale = c.scale;
        auto& counter = engine->GetSystem<Counter>();
        for (int i = 0; i < c.frames; ++i) Frame(c.dt);
        EXPECT_EQ(counter.steps, c.fixedSteps);
        // The times are sums of many small float steps, so they are compared with a tolerance.
        EXPECT_NEAR(engine->time(), c.time, 1e-5);
        EXPECT_NEAR(engine->unscaledTime(), c.unscaled, 1e-5);
        // deltaTime is the scaled length of the last frame: 0.01 for a frame of 0.02 at scale 0.5.
        EXPECT_FLOAT_EQ(engine->deltaTime(), c.dt * c.scale);
        EXPECT_EQ(engine->frameCount(), static_cast<std::uint64_t>(c.frames));
    }
}

}  // namespace
}  // namespace keld
