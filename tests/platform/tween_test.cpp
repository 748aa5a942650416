/*
 * Runs tweens frame by frame on one box and checks where the values stand, which callbacks arrive
 * and when a tween goes away. The fixture builds the box with a probe that records the methods
 * tweens call on it by name, then closes the scene so that frames can run. A default frame lasts
 * 0.02 seconds, so 50 frames make one second, and many tests stop one frame short of the end to
 * pin down the exact frame of completion. Checks on the way allow a tolerance, while end values
 * are often compared exactly, because a finished tween has to leave its target value and not a
 * rounded neighbour.
 */
#include "platform/tween.h"

#include <cmath>
#include <functional>

#include "platform/audio.h"
#include "platform/graphic.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// Records what tweens call on it by name.
struct TweenProbe : Behaviour {
    // Method names in the order they arrived, so a test can check the number of calls as well as
    // their order.
    std::vector<std::string> calls;
    std::vector<float> values;
    // Filled by both DoneAt and StepVec, so a test that used both on one probe would find their
    // values mixed.
    std::vector<Vector3> vectors;
    void Done() { calls.push_back("Done"); }
    void DoneAt(Vector3 v) {
        calls.push_back("DoneAt");
        vectors.push_back(v);
    }
    void Began() { calls.push_back("Began"); }
    // Steps go into values alone and leave calls untouched, so an empty calls still means that no
    // tween has started or completed with a callback here.
    void Step(float v) { values.push_back(v); }
    void StepVec(Vector3 v) { vectors.push_back(v); }
};
// Tweens find these methods through the registered strings, so the strings must match what the
// tests pass as onComplete, onStart and onUpdate.
KELD_REGISTER(TweenProbe, Behaviour)
    .Method("Done", &TweenProbe::Done)
    .Method("DoneAt", &TweenProbe::DoneAt)
    .Method("Began", &TweenProbe::Began)
    .Method("Step", &TweenProbe::Step)
    .Method("StepVec", &TweenProbe::StepVec);

// Starts a tween from inside a frame, the way game code does.
struct TweenStarter : Behaviour {
    // Set by the test and cleared in Update before the tween is made, so each setting starts
    // exactly one tween.
    bool go = false;
    void Update() override {
        if (!go) return;
        go = false;
        Tween::MoveTo(gameObject(), {.to = {10.0f, 0.0f, 0.0f}, .time = 1.0f, .easeType = "linear"});
    }
};
KELD_REGISTER(TweenStarter, Behaviour);

// True for an empty log as well. Any line above or beside Info level makes it false, whatever its
// text.
bool NoWarnings() {
    for (const auto& l : LogLines())
        if (l.level != LogLevel::Info) return false;
    return true;
}

// The aliases below the class only give the tests separate suite names; each of them runs on this
// same fixture.
class TweenTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine->BeginScene("S");
        box = GameObject::Create("Box");
        probe = box->AddComponent<TweenProbe>();
        engine->EndScene();
    }
    // Advances n frames of dt seconds each. A tween of 0.5 seconds needs 25 frames at the default
    // step.
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    Transform* tr() { return box->transform(); }

    // The scene owns both objects. A test that loads another scene must not use them afterwards,
    // unless it made them persistent.
    GameObject* box = nullptr;
    TweenProbe* probe = nullptr;
};

using TweenMove = TweenTest;
using TweenEase = TweenTest;
using TweenTiming = TweenTest;
using TweenCallback = TweenTest;
using TweenControl = TweenTest;
using TweenLifetime = TweenTest;
using TweenValue = TweenTest;
using TweenFollow = TweenTest;
using TweenCombine = TweenTest;
using TweenRotate = TweenTest;
using TweenShake = TweenTest;
using TweenColor = TweenTest;
using TweenAudio = TweenTest;
using TweenLoop = TweenTest;

TEST_F(TweenMove, LinearMoveToLandsExactlyOnItsLastFrame) {
    // These decimals have no exact binary form, so adding up steps or interpolating could miss
    // them by a rounding error. The test compares for equality, which needs the target itself to
    // be written at the end.
    const Vector3 end{1.3f, -2.7f, 0.1f};
    Tween::MoveTo(box, {.to = end, .time = 1.0f, .easeType = "linear"});
    Frames(25);
    EXPECT_NEAR(tr()->position().x, 0.65f, 1e-4f);
    EXPECT_NEAR(tr()->position().y, -1.35f, 1e-4f);
    Frames(24);
    // After 49 frames 0.98 seconds have passed and x is about 1.274. Rounding in the summed time
    // must not end the tween a frame early.
    EXPECT_LT(tr()->position().x, end.x);
    EXPECT_EQ(Tween::Count(box), 1);
    Frame();
    EXPECT_EQ(tr()->position(), end);
    EXPECT_EQ(Tween::Count(box), 0);
}

TEST_F(TweenMove, LocalSpaceAndSingleAxis) {
    struct Case {
        const char* name;
        bool from;
        bool isLocal;
        // Axes left out keep their current value, which is why the row with 99 on x and z still
        // ends at x 11 and z 1 in the world.
        Axes axes;
        Vector3 value;
        Vector3 worldEnd;
    };
    // The box sits at local (1, 1, 1) under a parent at (10, 0, 0).
    const Case cases[] = {
        {.name = "world, all axes", .from = false, .isLocal = false,
         .axes = Axes::All, .value = {0, 5, 0}, .worldEnd = {0, 5, 0}},
        {.name = "local, all axes", .from = false, .isLocal = true,
         .axes = Axes::All, .value = {0, 5, 0}, .worldEnd = {10, 5, 0}},
        {.name = "world, y only", .from = false, .isLocal = false,
         .axes = Axes::Y, .value = {99, 5, 99}, .worldEnd = {11, 5, 1}},
        {.name = "local from, y only", .from = true, .isLocal = true,
         .axes = Axes::Y, .value = {0, 5, 0}, .worldEnd = {11, 1, 1}},
    };
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->localPosition = {10, 0, 0};
    // Local values are kept here, and each case then sets the box back to local (1, 1, 1), so the
    // rows do not depend on each other.
    tr()->SetParent(parent->transform(), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tr()->localPosition = {1, 1, 1};
        TweenArgs args{.time = 0.5f, .easeType = "linear", .isLocal = c.isLocal};
        args.axes = c.axes;
        if (c.from) {
            args.from = c.value;
            Tween::MoveFrom(box, args);
            Frame();
            // The tween starts at 5 and returns to 1. One frame is 0.02 / 0.5 = 0.04 of the time,
            // so y is 5 - 4 * 0.04 = 4.84.
            EXPECT_NEAR(tr()->localPosition.y, 5.0f - 4.0f * 0.02f / 0.5f, 1e-4f);  // jumped, then came back a step
            // Compared exactly, because x is not among the tweened axes and must not be written at
            // all.
            EXPECT_EQ(tr()->localPosition.x, 1.0f);
        } else {
            args.to = c.value;
            Tween::MoveTo(box, args);
        }
        // 30 frames are 0.6 seconds, enough for the 0.5 second tween in either branch.
        Frames(30);
        const Vector3 p = tr()->position();
        EXPECT_NEAR(p.x, c.worldEnd.x, 1e-5f);
        EXPECT_NEAR(p.y, c.worldEnd.y, 1e-5f);
        EXPECT_NEAR(p.z, c.worldEnd.z, 1e-5f);
    }
}

TEST_F(TweenMove, SpeedSetsTheTimeFromTheDistance) {
    // The distance from the origin to (6, 8, 0) is 10, so a speed of 5 gives 2 seconds, or 100
    // frames.
    Tween::MoveTo(box, {.to = {6, 8, 0}, .speed = 5.0f, .easeType = "linear", .onComplete = "Done"});
    Frames(99);
    EXPECT_TRUE(probe->calls.empty());
    Frame();
    EXPECT_EQ(tr()->position(), Vector3(6, 8, 0));
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Done"});

    // A speed that cannot be used ends the tween at once, with a log line.
    Tween::MoveTo(box, {.to = {0, 0, 0}, .speed = 0.0f, .onComplete = "Done"});
    Frame();
    EXPECT_TRUE(LogContains("speed 0 is not usable"));
    EXPECT_EQ(tr()->position(), Vector3(0, 0, 0));
    // The unusable speed still moves the box to its target and reports completion, so the count
    // goes from one to two. Code waiting for the callback is not left hanging.
    EXPECT_EQ(probe->calls.size(), 2u);
}

TEST_F(TweenEase, NamesMatchWithoutCaseAndEveryCurveRunsFromZeroToOne) {
    const char* names[] = {"linear", "spring", "easeInQuad", "easeOutQuad", "easeInOutQuad", "easeInCubic",
                           "easeOutCubic", "easeInOutCubic", "easeInQuart", "easeOutQuart", "easeInOutQuart",
                           "easeInQuint", "easeOutQuint", "easeInOutQuint", "easeInSine", "easeOutSine",
                           "easeInOutSine", "easeInExpo", "easeOutExpo", "easeInOutExpo", "easeInCirc",
                           "easeOutCirc", "easeInOutCirc", "easeInBounce", "easeOutBounce", "easeInOutBounce",
                           "easeInBack", "easeOutBack", "easeInOutBack", "easeInElastic", "easeOutElastic",
                           "easeInOutElastic"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string upper(name), lower(name);
        // The cast matters because toupper and tolower are undefined for negative values, which a
        // plain char can hold.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        const auto type = ParseEaseType(name);
        ASSERT_TRUE(type.has_value());
        EXPECT_EQ(ParseEaseType(upper), type);
        EXPECT_EQ(ParseEaseType(lower), type);
        // Whatever case was parsed, the type gives back the one canonical spelling.
        EXPECT_EQ(EaseTypeName(*type), name);
        EXPECT_NEAR(Ease(*type, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Ease(*type, 1.0f), 1.0f, 1e-6f);
    }
    // A valid name followed by more letters has to be rejected, so a match on the beginning is not
    // enough.
    EXPECT_FALSE(ParseEaseType("easeInQuadratic").has_value());

    // Points inside the curves, since the ends alone cannot tell one curve from another.
    // easeOutExpo at 0.5 is 1 - 2^-5 = 0.96875, and easeInOutCubic at 0.25 is 4 * 0.25^3 = 0.0625.
    // easeInBack is negative at 0.5 because it first pulls back below its start.
    struct Spot {
        const char* name;
        float at;
        float value;
    };
    const Spot spots[] = {
        {"linear", 0.3f, 0.3f},          {"easeInQuad", 0.5f, 0.25f},
        {"easeOutQuad", 0.5f, 0.75f},    {"easeInOutCubic", 0.25f, 0.0625f},
        {"easeInSine", 0.5f, 0.2928932f}, {"easeOutExpo", 0.5f, 0.96875f},
        {"easeInCirc", 0.5f, 0.1339746f}, {"easeOutBounce", 0.5f, 0.765625f},
        {"easeInBack", 0.5f, -0.0876975f}, {"easeInOutSine", 0.5f, 0.5f},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.name);
        EXPECT_NEAR(Ease(*ParseEaseType(s.name), s.at), s.value, 1e-5f);
    }
}

TEST_F(TweenEase, TweensUseTheNamedCurveOrTheDefault) {
    struct Case {
        const char* ease;
        float halfway;
        bool logged;
    };
    const Case cases[] = {
        {"EASEINQUAD", 0.25f, false},
        {"easeoutquad", 0.75f, false},
        {"", 0.96875f, false},  // the default curve: ease out, exponential
        {"bogus", 0.96875f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ease);
        // Clears the lines of the previous row, so the check for the log message concerns this row
        // alone.
        ClearLog();
        tr()->localPosition = {0, 0, 0};
        Tween::MoveTo(box, {.to = {1, 0, 0}, .time = 1.0f, .easeType = c.ease});
        Frames(25);
        // 25 of 50 frames is half the time, and the distance is 1, so x equals the curve's value
        // at 0.5. An unknown name falls back to the default curve and does not stop the tween.
        EXPECT_NEAR(tr()->position().x, c.halfway, 1e-4f);
        EXPECT_EQ(LogContains("unknown ease type 'bogus'"), c.logged);
        Frames(25);
        EXPECT_EQ(tr()->position().x, 1.0f);
    }
}

TEST_F(TweenTiming, DelayThenStartFromWhereTheObjectIs) {
    Tween::MoveTo(box, {.to = {10, 0, 0}, .time = 0.5f, .delay = 0.5f, .easeType = "linear", .onStart = "Began"});
    Frames(15);
    EXPECT_EQ(tr()->position().x, 0.0f);
    tr()->localPosition = {4, 0, 0};  // moved by something else during the delay
    Frames(10);
    // Frame 25 uses up the delay: Began is called and the start position is taken, but the box has
    // not moved yet. Had the start been taken when the tween was made, the box would jump back
    // toward 0.
    EXPECT_EQ(tr()->position().x, 4.0f);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Began"});
    Frames(13);
    // 13 of the 25 moving frames have passed, so x is 4 + 6 * 0.52 = 7.12.
    EXPECT_NEAR(tr()->position().x, 4.0f + 6.0f * 13.0f / 25.0f, 1e-4f);
    Frames(12);
    EXPECT_EQ(tr()->position().x, 10.0f);
}

TEST_F(TweenTiming, MadeDuringAFrameFirstMovesInTheNext) {
    auto* starter = box->AddComponent<TweenStarter>();
    Frame();  // the starter's first frame: start steps run
    starter->go = true;
    Frame();
    // The tween exists after the frame that made it but has not used any of that frame's time. It
    // therefore takes 50 further frames, and the 49th still falls short.
    EXPECT_EQ(tr()->position().x, 0.0f);
    EXPECT_EQ(Tween::Count(box), 1);
    Frames(49);
    EXPECT_LT(tr()->position().x, 10.0f);
    Frame();
    EXPECT_EQ(tr()->position().x, 10.0f);
}

TEST_F(TweenTiming, IgnoreTimeScaleRunsOnUnscaledTime) {
    GameObject* other = GameObject::Create("Other");
    // With a time scale of 0 the scaled time stands still, so the second tween never advances
    // while the first finishes on the real frame time.
    engine->timeScale = 0.0f;
    Tween::MoveTo(box, {.to = {1, 0, 0}, .time = 1.0f, .ignoreTimeScale = true});
    Tween::MoveTo(other, {.to = {1, 0, 0}, .time = 1.0f});
    Frames(50);
    EXPECT_EQ(tr()->position().x, 1.0f);
    EXPECT_EQ(other->transform()->position().x, 0.0f);
}

TEST_F(TweenCallback, CompletionByNameWithArgumentOnAChosenTarget) {
    GameObject* waypoint = GameObject::Create("Waypoint");
    auto* first = waypoint->AddComponent<TweenProbe>();
    // A second probe on the same object shows whether the call goes to one component or to each
    // that has the method.
    auto* second = waypoint->AddComponent<TweenProbe>();
    const Vector3 coords{3, 4, 5};
    Tween::MoveTo(box, {.to = {1, 0, 0}, .time = 0.5f, .onComplete = "DoneAt", .onCompleteTarget = waypoint,
                        .onCompleteParams = coords});
    Frames(24);
    EXPECT_TRUE(first->calls.empty());
    Frame();
    EXPECT_EQ(first->calls, std::vector<std::string>{"DoneAt"});
    EXPECT_EQ(first->vectors, std::vector<Vector3>{coords});
    EXPECT_TRUE(second->calls.empty());  // only the first component with the method
    EXPECT_TRUE(probe->calls.empty());
    // Runs on past the end to show that completion is reported once and not again on later frames.
    Frames(10);
    EXPECT_EQ(first->calls.size(), 1u);

    // Without a target the tweened object hears it; the C++ action comes after.
    std::vector<std::string> order;
    // The action looks at the probe while it runs: \"after\" is recorded only if Done has already
    // arrived. The probe's list is still empty at this point because the first tween reported to
    // the waypoint.
    Tween::ScaleTo(box, {.to = {2, 2, 2}, .time = 0.1f, .onComplete = "Done",
                         .onCompleteAction = [&] { order.push_back(probe->calls.empty() ? "early" : "after"); }});
    Frames(5);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Done"});
    EXPECT_EQ(order, std::vector<std::string>{"after"});

    // A target that lacks the method is skipped with a log line.
    GameObject* bare = GameObject::Create("Bare");
    // The missing method costs only the callback. The move itself still reaches its target.
    Tween::MoveTo(box, {.to = {0, 0, 0}, .time = 0.1f, .onComplete = "Done", .onCompleteTarget = bare});
    Frames(5);
    EXPECT_TRUE(LogContains("no component of 'Bare' has that method"));
    EXPECT_EQ(tr()->position(), Vector3(0, 0, 0));
}

TEST_F(TweenControl, PauseAndResumeTheTweensOfOneObject) {
    GameObject* other = GameObject::Create("Other");
    Tween::MoveTo(box, {.to = {1, 0, 0}, .time = 1.0f, .easeType = "linear", .onComplete = "Done"});
    Tween::ScaleTo(box, {.to = {3, 3, 3}, .time = 1.0f, .delay = 0.6f, .easeType = "linear"});
    Tween::MoveTo(other, {.to = {1, 0, 0}, .time = 1.0f, .easeType = "linear"});
    // Half a second in, the move is halfway and the scale tween still has 0.1 seconds of its delay
    // left.
    Frames(25);
    Tween::Pause(box);
    // One full second passes while the box is paused, which is enough for the other object's tween
    // to finish.
    Frames(50);
    EXPECT_NEAR(tr()->position().x, 0.5f, 1e-4f);
    EXPECT_EQ(tr()->localScale, Vector3(1, 1, 1));  // its delay is held too
    EXPECT_EQ(other->transform()->position().x, 1.0f);
    EXPECT_EQ(Tween::Count(box), 2);
    Tween::Resume(box);
    Frames(25);
    EXPECT_EQ(tr()->position().x, 1.0f);
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Done"});
    // The scale tween needs 5 more frames of delay and 50 of running. 25 frames have passed since
    // Resume, so these 30 complete it exactly.
    Frames(30);
    EXPECT_EQ(tr()->localScale, Vector3(3, 3, 3));
}

TEST_F(TweenControl, StopByObjectKindAndName) {
    GameObject* other = GameObject::Create("Other");
    auto start = [&] {
        // Stops what the last case left running before the values are reset; a live tween would
        // overwrite them on the next frame.
        Tween::StopAll();
        for (GameObject* go : {box, other}) {
            go->transform()->localPosition = {0, 0, 0};
            go->transform()->localScale = {1, 1, 1};
            Tween::MoveTo(go, {.to = {1, 0, 0}, .time = 0.2f, .onComplete = "Done"});
            // Both objects' scale tweens share this name, so stopping by name everywhere and
            // stopping by name on one object give different results.
            Tween::ScaleTo(go, {.to = {2, 2, 2}, .time = 0.2f, .name = "Recharge"});
        }
    };
    struct Case {
        const char* name;
        std::function<void()> stop;
        // Which of the four tweens are expected to reach their end after the stop.
        bool boxMoves, boxScales, otherMoves, otherScales;
    };
    const Case cases[] = {
        {.name = "object",
         .stop = [&] { Tween::Stop(box); },
         .boxMoves = false,
         .boxScales = false,
         .otherMoves = true,
         .otherScales = true},
        {.name = "object and kind",
         .stop = [&] { Tween::Stop(box, TweenKind::Scale); },
         .boxMoves = true,
         .boxScales = false,
         .otherMoves = true,
         .otherScales = true},
        {.name = "name everywhere",
         .stop = [&] { Tween::StopByName("Recharge"); },
         .boxMoves = true,
         .boxScales = false,
         .otherMoves = true,
         .otherScales = false},
        {.name = "name on one object",
         .stop = [&] { Tween::StopByName(box, "Recharge"); },
         .boxMoves = true,
         .boxScales = false,
         .otherMoves = true,
         .otherScales = true},
        {.name = "all",
         .stop = [&] { Tween::StopAll(); },
         .boxMoves = false,
         .boxScales = false,
         .otherMoves = false,
         .otherScales = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The move on the box may have completed in an earlier case, and its Done would fail the
        // check for silence below.
        probe->calls.clear();
        start();
        Frames(2);
        c.stop();
        const Vector3 boxAt = tr()->position(), otherAt = other->transform()->position();
        Frames(20);
        // An end value reached exactly marks a tween that ran on. A stopped one ran 2 of its 10
        // frames, which on the default curve is only about 0.75 of the way.
        EXPECT_EQ(tr()->position().x == 1.0f, c.boxMoves);
        EXPECT_EQ(tr()->localScale.x == 2.0f, c.boxScales);
        EXPECT_EQ(other->transform()->position().x == 1.0f, c.otherMoves);
        EXPECT_EQ(other->transform()->localScale.x == 2.0f, c.otherScales);
        if (!c.boxMoves) {
            EXPECT_EQ(tr()->position(), boxAt);  // left where it was, no completion
            EXPECT_TRUE(probe->calls.empty());
        }
        if (!c.otherMoves) {
            EXPECT_EQ(other->transform()->position(), otherAt);
        }
    }
}

TEST_F(TweenLifetime, GoneObjectsAreDroppedQuietly) {
    // The tweened object is destroyed mid-way.
    GameObject* copy = GameObject::Create("Copy");
    Tween::ScaleTo(copy, {.to = {0.05f, 0.05f, 0.05f}, .time = 2.5f, .onComplete = "Done"});
    Frames(10);
    Destroy(copy);
    // 200 frames are 4 seconds, well beyond the 2.5 the tween would have taken.
    Frames(200);
    // A null object counts the tweens of all objects.
    EXPECT_EQ(Tween::Count(nullptr), 0);

    // The callback target is destroyed: the tween still ends, the call is skipped.
    GameObject* listener = GameObject::Create("Listener");
    listener->AddComponent<TweenProbe>();
    Tween::MoveTo(box, {.to = {2, 0, 0}, .time = 0.5f, .onComplete = "Done", .onCompleteTarget = listener});
    Frames(5);
    Destroy(listener);
    Frames(30);
    EXPECT_EQ(tr()->position().x, 2.0f);
    // A target that was given and then destroyed is not the same as no target: the call must not
    // fall back to the tweened box, whose probe would have recorded it.
    EXPECT_TRUE(probe->calls.empty());
    EXPECT_TRUE(NoWarnings());
}

TEST_F(TweenLifetime, InactiveObjectsHoldTheirTweens) {
    Tween::MoveTo(box, {.to = {1, 0, 0}, .time = 1.0f, .easeType = "linear"});
    Frames(25);
    box->SetActive(false);
    // Two seconds pass while the box is inactive. The tween neither moves nor uses up its time, so
    // it needs the remaining 25 frames once the box is active again.
    Frames(100);
    EXPECT_NEAR(tr()->position().x, 0.5f, 1e-4f);
    box->SetActive(true);
    Frames(25);
    EXPECT_EQ(tr()->position().x, 1.0f);
}

TEST_F(TweenLifetime, SceneLoadDropsTweensOfItsObjectsAndKeepsPersistentOnes) {
    engine->AddScene("Next", [] { GameObject::Create("Fresh"); });
    GameObject* keeper = GameObject::Create("Keeper");
    DontDestroyOnLoad(keeper);
    Tween::MoveTo(box, {.to = {1, 0, 0}, .time = 1.0f});
    Tween::MoveTo(keeper, {.to = {1, 0, 0}, .time = 1.0f});
    Frames(10);
    ASSERT_TRUE(engine->LoadScene("Next"));
    // Checked before any frame runs, so the tween of the old scene's box has to be gone as soon as
    // the load returns.
    EXPECT_EQ(Tween::Count(nullptr), 1);
    // Together with the 10 frames before the load this makes 60, past the 50 the tween needs. The
    // load neither restarts nor ends it.
    Frames(50);
    EXPECT_EQ(keeper->transform()->position().x, 1.0f);
    EXPECT_TRUE(NoWarnings());
}

TEST_F(TweenValue, CallsTheNamedMethodWithTheValueOnEveryStep) {
    Tween::ValueTo(box, {.fromValue = 1.0f, .toValue = 4.0f, .time = 1.0f, .easeType = "linear", .onUpdate = "Step"});
    Frames(60);
    // 60 frames run but only 50 calls arrive, one per step of the tween. The start value 1 is not
    // reported: the first call already carries 1 + 3 * 0.02 = 1.06.
    ASSERT_EQ(probe->values.size(), 50u);
    EXPECT_NEAR(probe->values.front(), 1.06f, 1e-4f);
    for (std::size_t i = 1; i < probe->values.size(); ++i) EXPECT_GT(probe->values[i], probe->values[i - 1]);
    EXPECT_EQ(probe->values.back(), 4.0f);

    // Vectors too, on another object's component.
    GameObject* other = GameObject::Create("Other");
    auto* listener = other->AddComponent<TweenProbe>();
    Tween::ValueTo(box, {.fromValue = Vector3(0.0f), .toValue = Vector3(2, 4, 6), .time = 0.1f,
                         .onUpdate = "StepVec", .onUpdateTarget = other});
    Frames(5);
    ASSERT_EQ(listener->vectors.size(), 5u);
    EXPECT_EQ(listener->vectors.back(), Vector3(2, 4, 6));
}

TEST_F(TweenFollow, EachUpdateMovesPartOfTheWayTowardTheTarget) {
    const Vector3 point{0, 0, 10};
    struct Case {
        const char* name;
        // Each row pairs one update call with a measure of what is left: units for move and scale,
        // degrees for rotate and look.
        std::function<void()> update;
        std::function<float()> distance;
    };
    const Case cases[] = {
        {"move", [&] { Tween::MoveUpdate(box, point, 0.5f); },
         [&] { return Distance(tr()->position(), point); }},
        {"rotate", [&] { Tween::RotateUpdate(box, {0, 90, 0}, 0.5f); },
         [&] { return Angle(tr()->rotation(), Euler(0, 90, 0)); }},
        {"scale", [&] { Tween::ScaleUpdate(box, {3, 3, 3}, 0.5f); },
         [&] { return Distance(tr()->localScale, Vector3(3, 3, 3)); }},
        {"look", [&] { Tween::LookUpdate(box, {10, 0, 0}, 0.5f); },
         [&] { return Angle(tr()->forward(), Vector3(1, 0, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tr()->localPosition = {0, 0, 0};
        tr()->localRotation = kIdentityRotation;
        tr()->localScale = {1, 1, 1};
        Frame();  // sets this frame's delta time, 0.02 s
        const float start = c.distance();
        // These calls create no running tween. Each one moves the box at once by a share that
        // depends on the current frame's delta time, so it has to be repeated every frame.
        c.update();
        float before = c.distance();
        // The share is 0.02 / 0.5 = 4 percent, so a distance of 10 becomes 9.6 and an angle of 90
        // becomes 86.4.
        EXPECT_NEAR(before, start * (1.0f - 0.02f / 0.5f), start * 1e-3f);  // a frame's share of the way
        // Keeping 96 percent each time leaves about 0.000005 of the start after 300 updates, far
        // below the final limit.
        for (int i = 0; i < 300; ++i) {
            Frame();
            c.update();
            const float now = c.distance();
            ASSERT_LE(now, before + 0.05f) << "frame " << i;  // angles read back to about 0.04 degrees
            before = now;
        }
        EXPECT_LT(before, 0.05f);
    }
    // A time of zero lands on the target.
    tr()->localPosition = {0, 0, 0};
    Tween::MoveUpdate(box, point, 0.0f);
    // No frame runs between the call and this check, and the target is reached exactly.
    EXPECT_EQ(tr()->position(), point);
}

TEST_F(TweenCombine, ANewTweenOfTheSameKindReplacesTheRunningOne) {
    Tween::MoveTo(box, {.to = {1, 0, 0}, .time = 1.0f, .onComplete = "Done"});
    Tween::RotateTo(box, {.to = {0, 90, 0}, .time = 1.0f, .easeType = "linear"});
    Frames(25);
    Tween::MoveTo(box, {.to = {0, 0, 5}, .time = 1.0f, .easeType = "linear"});
    // The replacement waits until the new move starts, so for now the old move, the new move and
    // the rotation all count.
    EXPECT_EQ(Tween::Count(box), 3);
    Frame();
    EXPECT_EQ(Tween::Count(box), 2);  // the old move is gone once the new one starts
    Frames(25);
    EXPECT_LT(Angle(tr()->rotation(), Euler(0, 90, 0)), 0.1f);  // the rotation was not touched
    // 1 + 25 + 24 frames make up the new move's full second, counted from its own start.
    Frames(24);
    EXPECT_EQ(tr()->position().z, 5.0f);
    EXPECT_TRUE(probe->calls.empty());  // the replaced tween never completes
}

TEST_F(TweenCombine, RelativeMovesAddUpWhileTheParentGlides) {
    // A lobbed arc: the parent glides to its target while the child rises by
    // h and, after a delay, falls by h; the child lands at its start height.
    for (float dt : {1.0f / 72.0f, 1.0f / 20.0f}) {
        for (bool isLocal : {true, false}) {
            SCOPED_TRACE(testing::Message() << "dt " << dt << (isLocal ? " local" : " world"));
            Tween::StopAll();
            GameObject* arc = GameObject::Create("Arc");
            GameObject* core = GameObject::Create("Core", arc->transform());
            const float h = 7.0f, t = 1.3f;
            Tween::MoveTo(arc, {.to = {10, 0, 5}, .time = t, .easeType = "linear"});
            Tween::MoveBy(core, {.by = {0, h, 0}, .time = t / 2, .easeType = "easeOutQuad", .isLocal = isLocal});
            // Each relative move adds its own offset, so +7 and -7 cancel. An absolute end
            // position for the second move would depend on exactly where the first one stood.
            Tween::MoveBy(core, {.by = {0, -h, 0}, .time = t / 2, .delay = t / 2, .easeType = "easeInCubic",
                                 .isLocal = isLocal, .onComplete = "Done"});
            // The probe is added after the tweens were made, which works because the method is
            // looked up when the call is due.
            auto* landed = core->AddComponent<TweenProbe>();
            float highest = 0.0f;
            for (int i = 0; i < static_cast<int>(1.5f / dt); ++i) {
                Frame(dt);
                highest = std::max(highest, core->transform()->position().y);
            }
            // The peak can fall between two frames, so the highest sampled position may lie
            // slightly below 7.
            EXPECT_NEAR(highest, h, 0.05f);
            // Exactly 0, so no rounding rest of the two offsets may remain, even though they run
            // on different curves.
            EXPECT_EQ(core->transform()->position().y, 0.0f);
            EXPECT_NEAR(core->transform()->position().x, 10.0f, 1e-4f);
            EXPECT_NEAR(core->transform()->position().z, 5.0f, 1e-4f);
            EXPECT_EQ(landed->calls, std::vector<std::string>{"Done"});
            Destroy(arc);
            // Lets the destroyed arc go before the next round builds another one with the same
            // names.
            Frame(dt);
        }
    }
}

TEST_F(TweenRotate, ByTurnsFullCirclesAndToTakesTheShortWay) {
    // 720 degrees end in the orientation they began with, so turning toward an end orientation
    // would show no motion. The turn has to be followed as an angle.
    Tween::RotateBy(box, {.by = {0, 720, 0}, .time = 1.0f, .easeType = "linear"});
    Frames(13);
    EXPECT_NEAR(tr()->eulerAngles().y, 187.2f, 1e-2f);  // 0.26 of two turns
    Frames(37);
    EXPECT_LT(Angle(tr()->rotation(), kIdentityRotation), 0.1f);

    // From 350 to 10 the short way is 20 degrees forward, so halfway is 0. Plain interpolation of
    // the numbers would pass through 180.
    tr()->SetEulerAngles({0, 350, 0});
    Tween::RotateTo(box, {.to = {0, 10, 0}, .time = 1.0f, .easeType = "linear"});
    Frames(25);
    EXPECT_LT(Angle(tr()->rotation(), kIdentityRotation), 0.1f);  // through 0, not through 180
    Frames(25);
    EXPECT_LT(Angle(tr()->rotation(), Euler(0, 10, 0)), 0.1f);
}

TEST_F(TweenShake, ShakesStayWithinTheAmountAndEndWhereTheyStarted) {
    const Vector3 start{1, 2, 3};
    const Quaternion facing = Euler(0, 30, 0);
    tr()->localPosition = start;
    tr()->localRotation = facing;
    // Zero on x means no shake on that axis, which the loop checks exactly. The position shake
    // lasts 100 frames and the rotation shake 50, so the loop stops one frame before the longer
    // one ends.
    Tween::ShakePosition(box, {.by = {0, 0.1f, 0.1f}, .time = 2.0f});
    Tween::ShakeRotation(box, {.by = {5, 5, 5}, .time = 1.0f});
    bool moved = false;
    for (int i = 0; i < 99; ++i) {
        Frame();
        const Vector3 d = tr()->position() - start;
        EXPECT_EQ(d.x, 0.0f);
        EXPECT_LE(std::abs(d.y), 0.1f + 1e-6f);
        EXPECT_LE(std::abs(d.z), 0.1f + 1e-6f);
        // Without this a shake that never moved the box would pass each of the limits above.
        moved = moved || d.y != 0.0f;
    }
    EXPECT_TRUE(moved);
    Frame();
    EXPECT_EQ(tr()->position(), start);
    EXPECT_EQ(tr()->rotation(), facing);
}

TEST_F(TweenColor, RenderersGetTheirOwnMaterialAndGraphicsTheirColour) {
    auto shared = std::make_shared<Material>();
    shared->name = "Ghost";
    auto* ghost = box->AddComponent<MeshRenderer>();
    ghost->SetSharedMaterial(shared);
    GameObject* twin = GameObject::Create("Twin");
    twin->AddComponent<MeshRenderer>()->SetSharedMaterial(shared);
    // The label is a child of the box, so the tween has to reach the graphics below the object as
    // well as the object's own renderer.
    GameObject* label = GameObject::Create("Label", tr());
    auto* image = label->AddComponent<Graphic>();
    image->color = {0.2f, 0.4f, 0.6f, 1.0f};

    // Only alpha is given, so red, green and blue must come out as they were. 50 of 100 frames
    // take alpha from 1 to 0.5.
    Tween::ColorTo(box, {.alpha = 0.0f, .time = 2.0f, .easeType = "linear"});
    Frames(50);
    EXPECT_NEAR(ghost->material()->color.a, 0.5f, 1e-4f);
    Frames(50);
    EXPECT_EQ(ghost->material()->color, (Color{1, 1, 1, 0}));
    EXPECT_EQ(ghost->material()->name, "Ghost (Instance)");
    EXPECT_EQ(image->color, (Color{0.2f, 0.4f, 0.6f, 0.0f}));
    EXPECT_EQ(shared->color, Color::white);  // the shared asset and its other user are untouched
    // The twin still points to the same shared material, so only the box's renderer switched to a
    // copy.
    EXPECT_EQ(twin->GetComponent<MeshRenderer>()->sharedMaterial(), shared);

    // Neither colour nor alpha: a plain timer.
    Tween::ColorTo(box, {.color = std::nullopt, .time = 0.5f, .onComplete = "Done"});
    Frames(24);
    EXPECT_TRUE(probe->calls.empty());
    Frame();
    EXPECT_EQ(probe->calls, std::vector<std::string>{"Done"});
    EXPECT_EQ(image->color.a, 0.0f);
}

TEST_F(TweenAudio, VolumeAndPitchOfASourceThatOutlivesTheScene) {
    engine->AddScene("Vision", [] {});
    GameObject* music = GameObject::Create("Music");
    auto* source = music->AddComponent<AudioSource>();
    DontDestroyOnLoad(music);
    Tween::AudioTo(music, {.volume = 0.05f, .pitch = 2.0f, .time = 10.0f, .easeType = "linear"});
    Frames(250);
    // Half of the 10 seconds have passed, and both values started at 1: volume is (1 + 0.05) / 2 =
    // 0.525 and pitch is (1 + 2) / 2 = 1.5.
    EXPECT_NEAR(source->volume, 0.525f, 1e-4f);
    EXPECT_NEAR(source->pitch, 1.5f, 1e-4f);
    // The load falls in the middle of the tween. The persistent object keeps it, and the remaining
    // 250 frames bring both values to their exact ends.
    ASSERT_TRUE(engine->LoadScene("Vision"));
    Frames(250);
    EXPECT_EQ(source->volume, 0.05f);
    EXPECT_EQ(source->pitch, 2.0f);

    // A source named in the arguments, on another object.
    GameObject* gate = GameObject::Create("Gate");
    // The gate has no source of its own, so the tween has to use the one in its arguments.
    Tween::AudioTo(gate, {.volume = 1.0f, .audioSource = source, .time = 0.1f});
    Frames(5);
    EXPECT_EQ(source->volume, 1.0f);
}

TEST_F(TweenLoop, LoopsNeverEndAndCallBackEveryCycle) {
    GameObject* other = GameObject::Create("Other");
    auto* otherProbe = other->AddComponent<TweenProbe>();
    Tween::MoveTo(box, {.to = {1, 0, 0}, .time = 0.5f, .easeType = "linear", .loopType = LoopType::PingPong,
                        .onComplete = "Done"});
    Tween::MoveTo(other, {.to = {1, 0, 0}, .time = 0.5f, .easeType = "linear", .loopType = LoopType::Loop,
                          .onComplete = "Done"});
    Frames(25);
    EXPECT_EQ(tr()->position().x, 1.0f);
    Frames(13);
    // 13 of 25 frames into the second pass, the ping-pong box is at 1 - 0.52 = 0.48, while the
    // looping one has started over and is at 0.52.
    EXPECT_NEAR(tr()->position().x, 1.0f - 13.0f / 25.0f, 1e-4f);  // on its way back
    EXPECT_NEAR(other->transform()->position().x, 13.0f / 25.0f, 1e-4f);  // from the start again
    Frames(12);
    EXPECT_EQ(tr()->position().x, 0.0f);
    // Each pass counts as a cycle, so going out and coming back makes two calls, as many as two
    // plain loops.
    EXPECT_EQ(probe->calls.size(), 2u);
    EXPECT_EQ(otherProbe->calls.size(), 2u);
    EXPECT_EQ(Tween::Count(nullptr), 2);
}

}  // namespace
}  // namespace keld
