/*
 * Flies an object along a lob frame by frame and checks its path, spin, landing and destruction.
 * Build makes the scene and leaves it open for field changes, EndScene closes it, and Fly steps
 * the engine until the object is gone. Meanwhile the probe on the object stores a sample at each
 * LateUpdate in a static list. That list outlives the destroyed object, so the checks after a
 * flight read the list and not the object.
 */
#include "scenery/effects/parabola.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "scenery/gate_fixture.h"

namespace keld::test {
namespace {

// What the flight looks like after every frame's tweens.
struct FlightProbe : Behaviour {
    struct Sample {
        double time;
        Vector3 position;
        float core;
        Vector3 spinForward;
    };
    static inline std::vector<Sample> samples;
    void LateUpdate() override {
        // A missing child gives a neutral value, height 0 for the core and kForward for the spin,
        // so flights without these parts can be recorded too.
        Transform* spin = transform()->Find("Spin");
        Transform* core = transform()->Find("Core");
        samples.push_back({Engine::Current().time(), transform()->position(), core ? core->localPosition.y : 0.0f,
                           spin ? spin->forward() : kForward});
    }
};
KELD_REGISTER(FlightProbe, Behaviour);

class ParabolaTest : public EngineTest {
protected:
    // Object "Rock" at the origin: child 0 the spinner (with a child of its
    // own), child 1 the core; the target at (10, 0, 0).
    Parabola* Build(bool core = true, bool target = true, bool spinner = true) {
        engine->BeginScene("Lob");
        rock = GameObject::Create("Rock");
        // Made before the core so that it becomes child 0; without a spinner, the core takes that
        // place.
        if (spinner) {
            spin = GameObject::Create("Spin", rock->transform());
            GameObject::Create("Mesh", spin->transform());
        }
        if (core) coreObject = GameObject::Create("Core", rock->transform());
        if (target) {
            targetObject = GameObject::Create("Target");
            targetObject->transform()->SetPosition({10, 0, 0});
        }
        auto* p = rock->AddComponent<Parabola>();
        rock->AddComponent<FlightProbe>();
        // Drops the last flight's samples, so a test that builds again in a loop reads its own
        // flight only.
        FlightProbe::samples.clear();
        if (core) p->Core = coreObject;
        if (target) p->Target = targetObject->transform();
        return p;
    }

    // A Ref tests false once the object is destroyed, which is what ends the loop in Fly. The
    // plain pointers below give no such sign.
    Ref<GameObject> rock;
    GameObject* spin = nullptr;
    GameObject* coreObject = nullptr;
    GameObject* targetObject = nullptr;
};

// Steps until the object is gone (at most 3 s); the time it started.
double Fly(Ref<GameObject>& rock, Engine& engine, float dt) {
    // The limit is well over the longest flight here, 1.3 s, so a lob that never ends leaves rock
    // set instead of hanging the test.
    const double start = engine.time();
    while (rock && engine.time() - start < 3.0) engine.Step(dt);
    return start;
}

TEST_F(ParabolaTest, TheCorePeaksHalfwayAndTheObjectLandsOnTheTargetAndIsDestroyed) {
    // A fine and a coarse step: the flight takes about 94 frames at 1/72 s and 26 at 1/20 s, and
    // both must land exactly.
    for (float dt : {1.0f / 72.0f, 1.0f / 20.0f}) {
        SCOPED_TRACE(dt);
        Build();
        engine->EndScene();
        const double start = Fly(rock, *engine, dt);
        ASSERT_FALSE(rock);
        const auto& samples = FlightProbe::samples;
        ASSERT_FALSE(samples.empty());
        // The first of equal maxima is returned, so if the core stays at the top for a frame, the
        // time is that of its arrival.
        const auto peak = std::max_element(samples.begin(), samples.end(),
                                           [](const auto& a, const auto& b) { return a.core < b.core; });
        // The test sets neither lobHeight nor lobTime, so it relies on defaults of 7 and 1.3 s.
        // With dt = 1/20 the peak may come 0.65 to 0.75 s after the start.
        EXPECT_FLOAT_EQ(peak->core, 7.0f);
        // Tweens made in the first frame move from the next one on.
        EXPECT_NEAR(peak->time - start, 0.65 + dt, dt + 1e-4);
        const auto& last = samples.back();
        EXPECT_NEAR(last.core, 0.0f, 1e-4f);
        ExpectNear(last.position, {10, 0, 0}, 1e-4f);
        ExpectNear(last.spinForward, kForward, 1e-3f);
        // With dt = 1/20 the last sample may lie 1.3 to 1.4 s after the start.
        EXPECT_NEAR(last.time - start, 1.3 + dt, dt + 1e-4);
        EXPECT_EQ(Tween::Count(nullptr), 0);
    }
}

TEST_F(ParabolaTest, TheSpinIsTwoToFourWholeTurnsEndingWhereItBegan) {
    // One draw from each third of the range: 0 gives 2 turns, 0.5 gives 3 and 0.99 gives 4.
    for (float unit : {0.0f, 0.5f, 0.99f}) {
        SCOPED_TRACE(unit);
        Build();
        Random::Engine().Script({unit});
        engine->EndScene();
        Fly(rock, *engine, 1.0f / 72.0f);
        float turned = 0.0f;
        Vector3 lastForward = kForward;
        for (const auto& s : FlightProbe::samples) {
            // Start and end directions are the same for any number of whole turns, so only the
            // summed steps tell 2, 3 and 4 apart. This needs less than half a turn a frame; 4
            // turns in about 94 frames make some 15 degrees.
            turned += Angle(lastForward, s.spinForward);
            lastForward = s.spinForward;
        }
        const int expected = unit < 1.0f / 3.0f ? 2 : unit < 2.0f / 3.0f ? 3 : 4;
        EXPECT_NEAR(turned, 360.0f * expected, 0.5f);
        ExpectNear(lastForward, kForward, 1e-3f);
    }
}

TEST_F(ParabolaTest, AFlatLobGlidesStraightAndMissingPartsAreLeftOut) {
    struct Case {
        const char* what;
        float height, time;
        bool core, target, spinner;
        const char* warning;
        Vector3 landing;
        double lasts;
    };
    // The row without children drops the core as well as the spinner, because a lone core would
    // itself be child 0.
    const Case cases[] = {
        {.what = "flat",
         .height = 0.0f,
         .time = 1.3f,
         .core = true,
         .target = true,
         .spinner = true,
         .warning = nullptr,
         .landing = {10, 0, 0},
         .lasts = 1.3},
        {.what = "no core",
         .height = 7.0f,
         .time = 1.3f,
         .core = false,
         .target = true,
         .spinner = true,
         .warning = "no Core",
         .landing = {10, 0, 0},
         .lasts = 1.3},
        {.what = "no target",
         .height = 7.0f,
         .time = 1.3f,
         .core = true,
         .target = false,
         .spinner = true,
         .warning = "no Target",
         .landing = {0, 0, 0},
         .lasts = 1.3},
        {.what = "no children",
         .height = 7.0f,
         .time = 1.3f,
         .core = false,
         .target = true,
         .spinner = false,
         .warning = "no child to spin",
         .landing = {10, 0, 0},
         .lasts = 1.3},
        {.what = "no time",
         .height = 7.0f,
         .time = 0.0f,
         .core = true,
         .target = true,
         .spinner = true,
         .warning = nullptr,
         .landing = {10, 0, 0},
         .lasts = 0.0},
        {.what = "negative time",
         .height = 7.0f,
         .time = -1.0f,
         .core = true,
         .target = true,
         .spinner = true,
         .warning = nullptr,
         .landing = {10, 0, 0},
         .lasts = 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a warning left by an earlier case would satisfy the check of a later one.
        ClearLog();
        Parabola* p = Build(c.core, c.target, c.spinner);
        p->lobHeight = c.height;
        p->lobTime = c.time;
        engine->EndScene();
        const double start = Fly(rock, *engine, 1.0f / 72.0f);
        ASSERT_FALSE(rock);
        float highest = 0.0f;
        for (const auto& s : FlightProbe::samples) highest = std::max(highest, s.core);
        // A lob that takes no time may leave no sample at all; its end then counts as its start.
        const double end = FlightProbe::samples.empty() ? start : FlightProbe::samples.back().time;
        if (c.lasts > 0.0) {
            ExpectNear(FlightProbe::samples.back().position, c.landing, 1e-4f);
        }
        // A lob of 1.3 s may last up to about 1.328 s, and one of no time at most one frame, about
        // 0.014 s.
        EXPECT_NEAR(end - start, c.lasts + (c.lasts > 0.0 ? 1.0 / 72.0 : 0.0), 1.0 / 72.0 + 1e-4);
        if (c.height == 0.0f) { EXPECT_EQ(highest, 0.0f); }
        if (c.warning) { EXPECT_TRUE(LogContains(c.warning)); }
    }
}

TEST_F(ParabolaTest, ResetRotationTurnsTheInnerPartAboutItsOwnAxes) {
    Parabola* p = Build();
    engine->EndScene();
    Transform* inner = spin->transform()->GetChild(0);
    p->ResetRotation();
    const Quaternion expected = Euler(90, 0, -90);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1 instead of the four components.
    EXPECT_NEAR(std::fabs(Dot(inner->localRotation, expected)), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace keld::test
