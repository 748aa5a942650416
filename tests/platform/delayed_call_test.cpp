// Delayed calls by method name: once, repeating, cancelled, and their owner's end.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

struct DcTarget : Behaviour {
    std::vector<long> pings;  // frames of the calls
    int pongs = 0;
    int spreads = 0;
    void Ping() { pings.push_back(static_cast<long>(Time::frameCount())); }
    // Makes calls far off by names no call had before.
    void Spread() {
        for (int i = 0; i < 64; ++i) Invoke("Far" + std::to_string(spreads) + "_" + std::to_string(i), 1000.0f);
        ++spreads;
    }
    void Pong() {
        ++pongs;
        ++allPongs;
    }
    static inline int allPongs = 0;
};
KELD_REGISTER(DcTarget, Behaviour)
    .Method("Ping", &DcTarget::Ping)
    .Method("Pong", &DcTarget::Pong)
    .Method("Spread", &DcTarget::Spread);

class EngineDelayedCall : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        engine->BeginScene("S");
        target = GameObject::Create("Target")->AddComponent<DcTarget>();
        engine->EndScene();
    }
    DcTarget* target = nullptr;
};

TEST_F(EngineDelayedCall, FiresOnTheFrameItsTimeComes) {
    struct Case {
        const char* what;
        float delay, period;
        bool repeating;
        float timeScale;
        std::vector<long> frames;  // within 12 frames of 0.1 s
    } cases[] = {
        {"once", 0.5f, 0, false, 1, {5}},
        {"once at no delay: the next frame", 0.0f, 0, false, 1, {1}},
        {"once at a negative delay", -1.0f, 0, false, 1, {1}},
        {"once at half speed", 0.5f, 0, false, 0.5f, {10}},
        {"repeating", 0.2f, 0.3f, true, 1, {2, 5, 8, 11}},
        {"repeating from the start", 0.0f, 0.5f, true, 1, {1, 5, 10}},
        {"repeating faster than the frames: once a frame", 0.1f, 0.01f, true, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        target->pings.clear();
        target->CancelInvoke();
        engine->timeScale = c.timeScale;
        const auto start = static_cast<long>(engine->frameCount());
        if (c.repeating) target->InvokeRepeating("Ping", c.delay, c.period);
        else target->Invoke("Ping", c.delay);
        EXPECT_TRUE(target->IsInvoking("Ping"));
        for (int i = 0; i < 12; ++i) Frame(0.1f);
        std::vector<long> frames;
        for (long f : target->pings) frames.push_back(f - start);
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(target->IsInvoking("Ping"), c.repeating);
    }
}

TEST_F(EngineDelayedCall, CallMadeDuringAFrameStepFiresInThatFrame) {
    struct Caller : Behaviour {
        DcTarget* t = nullptr;
        bool once = true;
        void Update() override {
            if (once) t->Invoke("Ping", 0.0f);
            once = false;
        }
    };
    auto* caller = GameObject::Create("Caller")->AddComponent<Caller>();
    caller->t = target;
    Frame();  // the caller starts and calls
    EXPECT_EQ(target->pings, (std::vector<long>{1}));
}

TEST_F(EngineDelayedCall, CancelByNameOrAllAndOwnerDestroyed) {
    target->InvokeRepeating("Ping", 0.1f, 0.1f);
    target->InvokeRepeating("Pong", 0.1f, 0.1f);
    Frame(0.1f);
    target->CancelInvoke("Ping");
    EXPECT_FALSE(target->IsInvoking("Ping"));
    EXPECT_TRUE(target->IsInvoking("Pong"));
    Frame(0.1f);
    EXPECT_EQ(target->pings.size(), 1u);
    EXPECT_EQ(target->pongs, 2);

    target->CancelInvoke();
    EXPECT_FALSE(target->IsInvoking("Pong"));
    Frame(0.1f);
    EXPECT_EQ(target->pongs, 2);

    // A disabled owner still gets its calls; a destroyed one never does.
    target->Invoke("Pong", 0.2f);
    target->SetEnabled(false);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(target->pongs, 3);
    target->Invoke("Pong", 0.2f);
    DcTarget* other = GameObject::Create("Other")->AddComponent<DcTarget>();
    other->InvokeRepeating("Pong", 0.0f, 0.1f);
    Destroy(target->gameObject());
    const int before = DcTarget::allPongs;
    Frame(0.1f);
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(DcTarget::allPongs, before + 3) << "only the other object's calls";
    EXPECT_EQ(other->pongs, 3);
}

// Three owners' calls fire, are cancelled and are tidied away between
// frames; each owner's cancels and questions reach its own calls only, also
// after its last call went and the list moved on under it.
TEST_F(EngineDelayedCall, EachOwnerReachesOnlyItsOwnCallsAsTheListIsTidied) {
    const int pongsBefore = DcTarget::allPongs;
    DcTarget* a = target;
    DcTarget* b = GameObject::Create("B")->AddComponent<DcTarget>();
    DcTarget* c = GameObject::Create("C")->AddComponent<DcTarget>();
    a->Invoke("Ping", 0.05f);
    b->Invoke("Pong", 10.0f);
    c->Invoke("Pong", 10.0f);
    b->Invoke("Ping", 10.0f);
    Frame(0.1f);  // a's call fires and goes: the others move up
    EXPECT_EQ(a->pings.size(), 1u);
    EXPECT_FALSE(a->IsInvoking("Ping"));
    a->CancelInvoke();  // a has no call: nobody else's is touched
    EXPECT_TRUE(b->IsInvoking("Pong"));
    EXPECT_TRUE(c->IsInvoking("Pong"));

    a->Invoke("Ping", 0.05f);
    c->CancelInvoke("Pong");
    EXPECT_FALSE(c->IsInvoking("Pong"));
    Frame(0.1f);
    EXPECT_EQ(a->pings.size(), 2u);
    b->CancelInvoke("Ping");
    EXPECT_TRUE(b->IsInvoking("Pong"));
    EXPECT_FALSE(b->IsInvoking("Ping"));

    GameObject* gone = GameObject::Create("Gone");
    gone->AddComponent<DcTarget>()->Invoke("Pong", 0.05f);
    c->Invoke("Ping", 0.05f);
    DestroyImmediate(gone);
    for (int i = 0; i < 100; ++i) Frame(0.1f);
    EXPECT_EQ(a->pings.size(), 2u);
    EXPECT_TRUE(b->pings.empty());
    EXPECT_EQ(b->pongs, 1);
    EXPECT_EQ(c->pongs, 0);
    EXPECT_EQ(c->pings.size(), 1u);
    EXPECT_EQ(DcTarget::allPongs, pongsBefore + 1) << "the destroyed owner's call never came";
    EXPECT_FALSE(b->IsInvoking("Pong"));
}

// A behaviour made after another was destroyed (in its memory, as a rule)
// gets none of that one's calls, and one with many calls reaches each of
// its own as they fire, are cancelled and are tidied away.
TEST_F(EngineDelayedCall, ANewOwnerGetsNoneOfAGoneOnesCallsAndReachesManyOfItsOwn) {
    const int pongsBefore = DcTarget::allPongs;
    GameObject* gone = GameObject::Create("Gone");
    auto* old = gone->AddComponent<DcTarget>();
    old->InvokeRepeating("Pong", 0.1f, 0.1f);
    old->Invoke("Ping", 0.3f);
    DestroyImmediate(gone);
    engine->activeScene().GetRootGameObjects();  // the destroyed object is freed
    auto* fresh = GameObject::Create("Fresh")->AddComponent<DcTarget>();
    EXPECT_FALSE(fresh->IsInvoking("Pong"));
    EXPECT_FALSE(fresh->IsInvoking("Ping"));
    for (int i = 1; i <= 5; ++i) fresh->Invoke("Ping", 0.1f * static_cast<float>(i));
    for (int i = 0; i < 3; ++i) fresh->Invoke("Pong", 0.25f);
    EXPECT_TRUE(fresh->IsInvoking("Pong"));
    Frame(0.1f);
    Frame(0.1f);  // two pings have fired and gone
    fresh->CancelInvoke("Pong");
    EXPECT_FALSE(fresh->IsInvoking("Pong"));
    EXPECT_TRUE(fresh->IsInvoking("Ping"));
    for (int i = 0; i < 10; ++i) Frame(0.1f);
    EXPECT_EQ(fresh->pings, (std::vector<long>{1, 2, 3, 4, 5}));
    EXPECT_FALSE(fresh->IsInvoking(""));
    EXPECT_EQ(fresh->pongs, 0);
    EXPECT_EQ(DcTarget::allPongs, pongsBefore) << "the destroyed owner's calls never came";
    fresh->Invoke("Pong", 0.0f);
    Frame(0.1f);
    EXPECT_EQ(fresh->pongs, 1);
}

// Calls are told apart by the whole of their method's name, whoever first
// made a call by it and whatever was asked about before.
TEST_F(EngineDelayedCall, CancelsTellNamesApartExactly) {
    DcTarget* a = target;
    DcTarget* b = GameObject::Create("B")->AddComponent<DcTarget>();
    struct Cancel {
        const char* what;
        bool byB;
        const char* name;
        std::vector<std::string> aKeeps, bKeeps;
    } cases[] = {
        {"a shorter name", false, "Pin", {"Ping", "Pings"}, {"Pong", "Ping"}},
        {"a name others begin with", false, "Ping", {"Pin", "Pings"}, {"Pong", "Ping"}},
        {"a longer name", false, "Pings", {"Ping", "Pin"}, {"Pong", "Ping"}},
        {"a name only the other has", false, "Pong", {"Ping", "Pin", "Pings"}, {"Pong", "Ping"}},
        {"a name no call ever had", false, "Pi", {"Ping", "Pin", "Pings"}, {"Pong", "Ping"}},
        {"every name", false, "", {}, {"Pong", "Ping"}},
        {"the other's name both have", true, "Ping", {"Ping", "Pin", "Pings"}, {"Pong"}},
    };
    const std::vector<std::string> asked{"Ping", "Pin", "Pings", "Pong", "Pi", "Pingss"};
    for (const Cancel& c : cases) {
        SCOPED_TRACE(c.what);
        a->CancelInvoke();
        b->CancelInvoke();
        Frame(0.1f);  // the list is tidied between the cases
        b->Invoke("Pong", 100.0f);
        for (const char* name : {"Ping", "Pin", "Pings"}) a->Invoke(name, 100.0f);
        b->Invoke("Ping", 100.0f);
        for (const std::string& name : asked) (void)b->IsInvoking(name);
        (c.byB ? b : a)->CancelInvoke(c.name);
        for (auto [owner, keeps] : {std::pair{a, c.aKeeps}, std::pair{b, c.bKeeps}})
            for (const std::string& name : asked)
                EXPECT_EQ(owner->IsInvoking(name), std::find(keeps.begin(), keeps.end(), name) != keeps.end())
                    << owner->name << " " << name;
        Frame(0.1f);
        for (auto [owner, keeps] : {std::pair{a, c.aKeeps}, std::pair{b, c.bKeeps}})
            for (const std::string& name : asked)
                EXPECT_EQ(owner->IsInvoking(name), std::find(keeps.begin(), keeps.end(), name) != keeps.end())
                    << owner->name << " " << name << " after the tidy-up";
    }
}

// A call that, as it fires, makes calls by many names never used before
// keeps firing under its own name, and each new call is reached by its own.
TEST_F(EngineDelayedCall, ACallMakingCallsByNewNamesKeepsItsOwn) {
    target->InvokeRepeating("Spread", 0.0f, 0.1f);
    for (int i = 0; i < 4; ++i) Frame(0.1f);
    EXPECT_EQ(target->spreads, 4);
    EXPECT_TRUE(target->IsInvoking("Spread"));
    EXPECT_TRUE(target->IsInvoking("Far3_63"));
    target->CancelInvoke("Far0_5");
    EXPECT_FALSE(target->IsInvoking("Far0_5"));
    EXPECT_TRUE(target->IsInvoking("Far0_4"));
    EXPECT_TRUE(target->IsInvoking("Far0_50"));
    EXPECT_FALSE(target->IsInvoking("Far4_0"));
    target->CancelInvoke("Spread");
    Frame(0.1f);
    EXPECT_EQ(target->spreads, 4);
    EXPECT_TRUE(target->IsInvoking("Far0_4"));
}

TEST_F(EngineDelayedCall, UnknownMethodIsLoggedOnceAndDropped) {
    target->InvokeRepeating("Nope", 0.0f, 0.1f);
    Frame(0.1f);
    EXPECT_TRUE(LogContains("DcTarget.Nope"));
    const auto lines = LogLines().size();
    Frame(0.1f);
    Frame(0.1f);
    EXPECT_EQ(LogLines().size(), lines);
    EXPECT_FALSE(target->IsInvoking("Nope"));
}

}  // namespace
}  // namespace keld
