/*
 * Drives VRWaypoint1 through gliding, teleport jumps, presses, arrivals and recharging in the
 * fixture's small network, and checks positions, timing and scene state. The usual path is to
 * build the scene with a teleport preference, run past the start-up effects, press a waypoint and
 * step frames until playerMoving clears. A press is acted on in the next frame's Update, so times
 * are measured from just after that frame. Helper behaviours inside the scene count arrivals, note
 * short-lived states and host a jump. BuildScene replaces the rig, hub and waypoint pointers, so
 * table tests read them again for each case.
 */
#include <cmath>
#include <string>
#include <vector>

#include "frame/vr_waypoint1.h"
#include "frame/waypoint_fixture.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace keld {

// Counts the first-arrival events a scene binds to it.
class WaypointArrivalProbe : public Behaviour {
public:
    int arrivals = 0;
    void Arrived() { ++arrivals; }
};
// The first-arrival event is bound with the text "Arrived", so the method has to be registered
// under exactly that name for the binding to find it.
KELD_REGISTER(WaypointArrivalProbe, Behaviour).Method("Arrived", &WaypointArrivalProbe::Arrived);

namespace {

using test::WaypointSceneTest;

// Lists the radii from outer to inner sphere, rounded to whole numbers so that they compare as
// text: 30, 20 and 10 give "30 20 10".
std::string Radii(const SphereCollider* l2, const SphereCollider* l1, const SphereCollider* l0) {
    auto r = [](const SphereCollider* s) { return std::to_string(static_cast<int>(std::lround(s->radius))); };
    return r(l2) + " " + r(l1) + " " + r(l0);
}

// Notes the LOD radii and whether the rig has left the origin, at every fixed
// step and after every frame, whenever they differ from the last note.
struct JumpRecorder : Behaviour {
    // All four pointers are filled in while the scene is being built, before the first step can
    // call Note.
    SphereCollider* l2 = nullptr;
    SphereCollider* l1 = nullptr;
    SphereCollider* l0 = nullptr;
    GameObject* rig = nullptr;
    std::vector<std::string> states;
    void Note() {
        // l2 stands in for all four pointers here; setting it without the others would let Note
        // dereference null.
        if (!l2) return;
        std::string s = Radii(l2, l1, l0) + (rig->transform()->position() != Vector3(0.0f) ? " moved" : "");
        // Only repeats in a row are dropped. A state that comes back later is noted again, so the
        // list keeps the true order of changes.
        if (states.empty() || states.back() != s) states.push_back(s);
    }
    // The spheres change on fixed steps, and one frame may hold several of those. Noting only
    // after frames could miss a state in between.
    void FixedUpdate() override { Note(); }
    void LateUpdate() override { Note(); }
};

// Starts jumps on itself, as a fast-travel wall does.
struct JumpStarter : Behaviour {};

// ---- gliding ----

class WaypointGlideTest : public WaypointSceneTest {};

TEST_F(WaypointGlideTest, TenUnitsGoLinearlyThenEaseOutWithTwoFootsteps) {
    BuildScene(false);
    Run(1.2f);
    ASSERT_EQ(RigPosition(), Vector3(0.0f));
    // The distance is taken to the waypoint itself, not to the destination one unit lower. Ending
    // 2 of these 10 units short gives the fraction 0.8 used for the first leg.
    ASSERT_EQ(Distance(RigPosition(), w1->transform()->position()), 10.0f);

    PressOn(w1);
    EXPECT_FALSE(inventory->playerMoving) << "the press alone does not move";
    Frame();
    const float t0 = Now();
    EXPECT_TRUE(inventory->playerMoving);

    // The first leg ends 2 units short, on the line toward the rig's destination.
    const Vector3 destination(0.0f, -1.0f, 10.0f);
    // Works out to (0, -0.8, 8). The path slopes down evenly, so z alone is enough to follow
    // progress in the checks below.
    const Vector3 legEnd = Lerp(Vector3(0.0f), destination, 0.8f);
    const float firstLeg = Magnitude(legEnd) / 1.5f;                  // about 5.36 s
    // The closing leg runs at 0.4 of the glide speed, 0.6 units per second, over the remaining
    // 2.01 units.
    const float lastLeg = Distance(legEnd, destination) / (1.5f * 0.4f);  // about 3.35 s

    RunUntil([&] { return Now() >= t0 + firstLeg * 0.5f; });
    EXPECT_NEAR(RigPosition().z, legEnd.z * 0.5f, 0.05f) << "linear";
    // The small margin allows for rounding in the interpolated z, which may stop a hair under 8.
    RunUntil([&] { return RigPosition().z >= legEnd.z - 1e-4f; });
    EXPECT_NEAR(Now() - t0, firstLeg, 0.05f);
    EXPECT_TRUE(inventory->playerMoving);

    const float t1 = Now();
    RunUntil([&] { return Now() >= t1 + lastLeg * 0.5f; });
    // A quadratic ease-out has covered 1 - (1 - 0.5)^2 = 0.75 of its way at half time, so z should
    // be 8 + 2 * 0.75 = 9.5; a linear leg would be at 9.
    EXPECT_NEAR(RigPosition().z, legEnd.z + 2.0f * 0.75f, 0.05f) << "ease-out: three quarters of the way at half time";
    ASSERT_TRUE(RunUntil([&] { return !inventory->playerMoving; }));
    EXPECT_NEAR(Now() - t0, firstLeg + lastLeg, 0.1f);
    EXPECT_LT(Distance(RigPosition(), destination), 1e-4f);

    const std::vector<double> steps = FootstepTimes();
    // At one step every 2.5 units of the 10, the steps fall at about 2.67 s and 5.33 s, both
    // before the first leg ends at 5.36 s. A third would come at 8 s, inside the eased leg, and
    // the count shows that none is played there.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0] - t0, 10.0f / 1.5f / 2.5f, 0.03f);
    EXPECT_NEAR(steps[1] - t0, 2.0f * 10.0f / 1.5f / 2.5f, 0.03f);

    // The player stands on W1: its neighbours are shown, it and the old ones are hidden.
    EXPECT_FALSE(w1->gameObject()->activeSelf());
    EXPECT_TRUE(w1->transform()->GetChild(0)->gameObject()->activeSelf()) << "marker back for the next visit";
    EXPECT_TRUE(start->gameObject()->activeSelf());
    EXPECT_TRUE(w3->gameObject()->activeSelf());
    EXPECT_FALSE(w2->gameObject()->activeSelf());
    // W1 links Start, nothing and W3, so two entries remain, in link order.
    ASSERT_EQ(hub->activeWaypoints.size(), 2u) << "the empty link is skipped";
    EXPECT_EQ(hub->activeWaypoints[0].get(), start->gameObject());
    EXPECT_EQ(hub->activeWaypoints[1].get(), w3->gameObject());
    EXPECT_TRUE(start->interactCollider->enabled()) << "a shown neighbour is clickable at once when gliding";
}

TEST_F(WaypointGlideTest, ShortGlidesAreOneEasedLegWithoutNaN) {
    struct Case {
        const char* name;
        Vector3 rigStart;
        float playerSpeed;
        bool speedLogged;
    };
    // All three starts lie within 2 units of the waypoint, so there is no room for a linear leg.
    // In the first the distance to the waypoint is exactly 0, where dividing by it to get a leg
    // fraction would give NaN.
    const Case cases[] = {
        {"standing on the waypoint", Vector3(0.0f, 0.0f, 10.0f), 1.5f, false},
        {"1.5 units away", Vector3(0.0f, 0.0f, 8.5f), 1.5f, false},
        {"speed 0 glides at the default", Vector3(0.0f, 0.0f, 8.5f), 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildScene(false);
        Run(1.2f);
        eventSystem->SetEnabled(false);  // the rig is moved by hand: no hover to lose
        // Drops earlier messages, so that the speed check at the end sees only what this glide
        // logs.
        ClearLog();
        w1->playerSpeed = c.playerSpeed;
        rig->transform()->SetPosition(c.rigStart);
        const Vector3 destination(0.0f, -1.0f, 10.0f);
        // Even when standing on the waypoint the way is 1 unit long, because the destination lies
        // 1 below it. From z = 8.5 it is sqrt(1.5^2 + 1) = 1.80.
        const float leg = Distance(c.rigStart, destination);

        PressOn(w1);
        Frame();
        const float t0 = Now();
        bool finite = true;
        // Minus one means not sampled yet. If the glide ended before the half-time sample, the
        // value would stay negative and fail the check.
        float progressAtHalf = -1.0f;
        // 0.6 is the default speed 1.5 times 0.4, also for the speed 0 case: 1 unit takes 1.67 s
        // and 1.80 units take 3.0 s.
        const float lastLeg = leg / 0.6f;
        // The 10 s limit is well above the longest expected glide, so one that never finishes
        // fails the test instead of hanging it.
        while (inventory->playerMoving && Now() < t0 + 10.0f) {
            Frame();
            // Accumulated over all frames, since a NaN in the middle could be overwritten by a
            // valid final position.
            finite = finite && Finite(RigPosition());
            if (progressAtHalf < 0.0f && Now() >= t0 + 0.02f + lastLeg * 0.5f)
                progressAtHalf = Distance(c.rigStart, RigPosition()) / leg;
        }
        EXPECT_TRUE(finite);
        EXPECT_FALSE(inventory->playerMoving);
        EXPECT_LT(Distance(RigPosition(), destination), 1e-4f);
        EXPECT_NEAR(Now() - t0, lastLeg, 0.08f);
        EXPECT_NEAR(progressAtHalf, 0.75f, 0.03f) << "eased from the first step";
        EXPECT_TRUE(FootstepTimes().empty());
        EXPECT_EQ(LogContains("glide speed 0 is not positive"), c.speedLogged);
    }
}

// ---- teleport jumps ----

class WaypointTeleportTest : public WaypointSceneTest {};

TEST_F(WaypointTeleportTest, JumpFadesShrinksAndRegrowsTheSpheresAndBlocksInputForASecond) {
    JumpRecorder* recorder = nullptr;
    BuildScene(true, [&] {
        recorder = GameObject::Create("Recorder")->AddComponent<JumpRecorder>();
        recorder->l2 = lod2;
        recorder->l1 = lod1;
        recorder->l0 = lod0;
        recorder->rig = rig;
    });
    Run(1.6f);  // the fade-in at start and the first recharge are over
    // With the list empty, the next note records the resting state again, which is why the
    // expected list begins with "30 20 10".
    recorder->states.clear();
    ASSERT_TRUE(eventSystem->enabled());

    PressOn(w1);
    Frame();
    const float t0 = Now();
    EXPECT_TRUE(inventory->playerMoving);
    EXPECT_FALSE(eventSystem->enabled()) << "pointer input off at the click";

    // Dark after 0.5 s, and only then do the spheres shrink.
    ASSERT_TRUE(RunUntil([&] { return lod2->radius == 1.0f; }));
    EXPECT_NEAR(Now() - t0, 0.5f, 0.03f);
    EXPECT_FLOAT_EQ(fadeImage->color.a, 1.0f);

    ASSERT_TRUE(RunUntil([&] { return !inventory->playerMoving; }));
    // The six waits of 0.02 s add 0.12 s to the fade, so the rig is released about 0.62 s after
    // the click.
    EXPECT_NEAR(Now() - t0, 0.5f + 6 * 0.02f, 0.03f) << "three fixed steps, a frame and two more fixed steps";
    EXPECT_LT(Distance(RigPosition(), Vector3(0.0f, -1.0f, 10.0f)), 1e-5f);
    EXPECT_FALSE(eventSystem->enabled());

    // Input stays off for roughly 0.38 s after playerMoving has cleared, so the two flags must not
    // be taken for one another.
    ASSERT_TRUE(RunUntil([&] { return eventSystem->enabled(); }));
    EXPECT_NEAR(Now() - t0, 1.0f, 0.03f) << "input back 1 s after the click";
    RunUntil([&] { return fadeImage->color.a == 0.0f; });
    EXPECT_NEAR(Now() - t0, 0.62f + 0.5f, 0.05f) << "faded in over 0.5 s from the arrival";

    // The spheres shrink from the outside in while the rig is still at the origin, and grow back
    // in the same order after it has moved. No entry shows a restored sphere at the old place, or
    // the rig moved before all three were at 1.
    const std::vector<std::string> expected = {
        "30 20 10",       "1 20 10",        "1 1 10",         "1 1 1",
        "30 1 1 moved",   "30 20 1 moved",  "30 20 10 moved",
    };
    EXPECT_EQ(recorder->states, expected);
    EXPECT_EQ(PlayerPrefs::GetString("teleport"), "true");
    EXPECT_TRUE(w3->gameObject()->activeSelf());
    EXPECT_FALSE(w1->gameObject()->activeSelf());
}

TEST_F(WaypointTeleportTest, JumpRestoresTheHubsRadiiElseTheSpheresOwn) {
    // The spheres start at 4, 5, 6 (inner to outer); the hub sets those it has
    // a radius for when it starts, and a waypoint knowing a hub with three
    // radii restores those, else what the spheres had before the jump.
    struct Case {
        const char* name;
        bool hub;
        std::vector<int> radii;
        const char* after;  // outer, middle, inner
    };
    // Radii are given from inner to outer. With only {10, 20}, the hub sets the inner two at its
    // start and the outer keeps 6, so the jump has to bring back "6 20 10".
    const Case cases[] = {
        {"three radii", true, {10, 20, 30}, "30 20 10"},
        {"two radii", true, {10, 20}, "6 20 10"},
        {"none", true, {}, "6 5 4"},
        {"no hub", false, {}, "6 5 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildScene(true, [&] {
            hub->LODRadiuses = c.radii;
            lod0->radius = 4.0f;
            lod1->radius = 5.0f;
            lod2->radius = 6.0f;
            // The hub stays in the scene with an empty radius list and only the waypoints lose
            // their reference to it, so the jump must also finish without one.
            if (!c.hub)
                for (VRWaypoint1* w : {start, w1, w2, w3}) w->gameScript = nullptr;
        });
        Run(1.6f);
        PressOn(w1);
        // Waiting for the shrink first proves that the final radii were really restored and not
        // merely left untouched.
        ASSERT_TRUE(RunUntil([&] { return lod2->radius == 1.0f; }));
        ASSERT_TRUE(RunUntil([&] { return !inventory->playerMoving; }));
        EXPECT_EQ(Radii(lod2, lod1, lod0), c.after);
    }
}

TEST_F(WaypointTeleportTest, JumpStartedElsewhereRunsOnItsStarterAndMayEndTeleportMode) {
    struct Case {
        bool resetTeleport;
        const char* after;
    };
    for (const Case& c :
         {Case{.resetTeleport = false, .after = "true"}, Case{.resetTeleport = true, .after = "false"}}) {
        SCOPED_TRACE(c.resetTeleport ? "reset" : "keep");
        JumpStarter* starter = nullptr;
        BuildScene(true, [&] { starter = GameObject::Create("Wall")->AddComponent<JumpStarter>(); });
        Run(1.6f);
        int clicks = 0;
        // The click event is static and outlives the scene, while the listener refers to a local
        // counter. It has to be removed before that counter goes out of scope.
        const int id = VRWaypoint1::onwaypointClick.AddListener([&] { ++clicks; });
        // As a wall does: show the target, let it start, then jump at speed 0.
        w3->gameObject()->SetActive(true);
        // Gives the newly shown waypoint a frame to start before its visuals are hidden and the
        // jump begins.
        Frame();
        w3->DisableVisuals();
        // The coroutine belongs to the wall because W3 is deactivated on arrival while the
        // sequence still has a second to run. Its first step runs inside StartCoroutine, so the
        // preference can be checked without a frame in between.
        Coroutine jump = starter->StartCoroutine(w3->MovePlayerTo(w3->transform()->position(), 0.0f, c.resetTeleport));
        EXPECT_EQ(PlayerPrefs::GetString("teleport"), c.after) << "written at the jump's first step";

        ASSERT_TRUE(RunUntil([&] { return !inventory->playerMoving; }));
        const float arrived = Now();
        // The jump is given W3's own position, and the rig still ends 1 unit below it: the offset
        // is applied inside the jump.
        EXPECT_LT(Distance(RigPosition(), Vector3(0.0f, -1.0f, 20.0f)), 1e-5f);
        EXPECT_FALSE(w3->gameObject()->activeSelf());
        EXPECT_TRUE(w1->gameObject()->activeSelf());
        EXPECT_TRUE(jump.IsRunning()) << "the sequence outlives the waypoint it arrived at";
        RunUntil([&] { return !jump.IsRunning(); });
        EXPECT_NEAR(Now() - arrived, 1.0f, 0.03f);
        EXPECT_EQ(clicks, 0) << "not a waypoint click";
        VRWaypoint1::onwaypointClick.RemoveListener(id);
        EXPECT_EQ(PlayerPrefs::GetString("teleport"), c.after);
    }
}

// ---- pressing ----

class WaypointPressTest : public WaypointSceneTest {};

TEST_F(WaypointPressTest, ActsInTheFrameUpdateAfterThePressFromAnyDistance) {
    struct Case {
        const char* name;
        float gazeTimer;
        int clicks;
        bool lookAwayBetween;
        bool moves;
    };
    // A budget of 2 is used up by one press, while 4 needs two. Looking away in between refills
    // it, so the second press then counts as the first again.
    const Case cases[] = {
        {.name = "one press", .gazeTimer = 2.0f, .clicks = 1, .lookAwayBetween = false, .moves = true},
        {.name = "budget 4, one press", .gazeTimer = 4.0f, .clicks = 1, .lookAwayBetween = false, .moves = false},
        {.name = "budget 4, two presses", .gazeTimer = 4.0f, .clicks = 2, .lookAwayBetween = false, .moves = true},
        {.name = "budget 4, leaving resets it",
         .gazeTimer = 4.0f,
         .clicks = 2,
         .lookAwayBetween = true,
         .moves = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildScene(false, [&] {
            w1->transform()->SetPosition(Vector3(0.0f, 0.0f, 40.0f));  // far beyond any reach
            w1->budget.gazeTimer = c.gazeTimer;
        });
        Run(1.2f);
        // Makes sure the clicks below reach W1. Otherwise the cases that expect no movement would
        // pass with the pointer resting on nothing.
        ASSERT_EQ(module->GetPointerData(PointerInputModule::kMouseLeftId).pointerCurrentRaycast.gameObject.get(),
                  w1->gameObject());
        Animator* anim = w1->transform()->GetChild(0)->gameObject()->GetComponent<Animator>();
        EXPECT_TRUE(anim->GetBool("PointerEnter")) << "hovered";

        for (int i = 0; i < c.clicks; ++i) {
            if (i > 0 && c.lookAwayBetween) {
                // Tilting the head by 80 degrees takes the pointer off W1; the frame after it
                // delivers the exit, which resets the budget.
                head->transform()->localRotation = Euler(-80.0f, 0.0f, 0.0f);
                Frame();
                EXPECT_FALSE(anim->GetBool("PointerEnter"));
                EXPECT_EQ(w1->budget.timer, c.gazeTimer);
                head->transform()->localRotation = kIdentityRotation;
                Frame();
            }
            EXPECT_FALSE(inventory->playerMoving);
            // Goes through the headset button and the pointer module, unlike PressOn, so the hit
            // on the distant waypoint is tested too.
            Headset::Script().Click(HeadsetButton::One);
            Frame();
        }
        EXPECT_EQ(inventory->playerMoving, c.moves);
        EXPECT_EQ(w1->transform()->GetChild(0)->gameObject()->activeSelf(), !c.moves);
        if (c.moves) {
            EXPECT_FALSE(w1->interactCollider->enabled());
            // The budget is full again as soon as the move has started, ready for the next visit.
            EXPECT_EQ(w1->budget.timer, c.gazeTimer);
            EXPECT_FALSE(anim->GetBool("PointerEnter")) << "marker reset when hidden";
        }
    }
}

TEST_F(WaypointPressTest, ClickEventComesRightAfterTheMoveHasStarted) {
    BuildScene(false);
    Run(1.2f);
    // The starting values of the checked fields differ from what is expected, so a listener that
    // never ran cannot pass by accident.
    struct Seen {
        int raised = 0;
        bool moving = false;
        bool markerShown = true;
        std::size_t shown = 99;
        bool w2Active = true;
        int rigTweens = 0;
        Vector3 rig{-1.0f};
        FramePhase phase = FramePhase::Idle;
    } seen;
    // The state is copied inside the event, because by the end of the frame the tween may already
    // have changed it.
    const int id = VRWaypoint1::onwaypointClick.AddListener([&] {
        ++seen.raised;
        seen.moving = inventory->playerMoving;
        seen.markerShown = w1->transform()->GetChild(0)->gameObject()->activeSelf();
        seen.shown = hub->activeWaypoints.size();
        seen.w2Active = w2->gameObject()->activeSelf();
        seen.rigTweens = Tween::Count(rig);
        seen.rig = RigPosition();
        seen.phase = engine->phase();
    });
    PressOn(w1);
    EXPECT_EQ(seen.raised, 0);
    Frame();
    VRWaypoint1::onwaypointClick.RemoveListener(id);

    EXPECT_EQ(seen.raised, 1);
    EXPECT_EQ(seen.phase, FramePhase::Update);
    EXPECT_TRUE(seen.moving);
    EXPECT_FALSE(seen.markerShown);
    EXPECT_EQ(seen.shown, 0u);
    EXPECT_FALSE(seen.w2Active);
    EXPECT_EQ(seen.rigTweens, 1) << "the first leg is under way";
    EXPECT_EQ(seen.rig, Vector3(0.0f)) << "but has not moved the rig yet";
}

// ---- arrival ----

class WaypointArrivalTest : public WaypointSceneTest {};

TEST_F(WaypointArrivalTest, FirstArrivalEventFiresOnceAndNeverForARespawn) {
    WaypointArrivalProbe* probe = nullptr;
    BuildScene(false, [&] {
        probe = GameObject::Create("Probe")->AddComponent<WaypointArrivalProbe>();
        w1->firstArrivedOnWaypoint.AddListener(probe, "Arrived");
    });
    Run(1.2f);
    eventSystem->SetEnabled(false);  // the rig is moved by hand: no hover to lose

    // False means the player was put here without travelling: the neighbours are shown and W1 is
    // hidden, but the event and neverTravelled are left for the first real visit.
    w1->EnableConnectedWaypoints(false);  // the respawn puts the player here
    EXPECT_EQ(probe->arrivals, 0);
    EXPECT_TRUE(w1->neverTravelled);
    EXPECT_FALSE(w1->gameObject()->activeSelf());
    EXPECT_TRUE(w3->gameObject()->activeSelf());

    // Both visits expect a count of 1: the first raises the event, the second must not raise it
    // again.
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        // Each arrival hides the waypoint, so it has to be shown again before it can be pressed.
        w1->gameObject()->SetActive(true);
        // Half a unit before the destination, which keeps each glide to 0.5 / 0.6 = 0.83 s.
        rig->transform()->SetPosition(Vector3(0.0f, -1.0f, 9.5f));
        PressOn(w1);
        ASSERT_TRUE(RunUntil([&] { return !w1->gameObject()->activeSelf(); }));
        EXPECT_EQ(probe->arrivals, 1);
        EXPECT_FALSE(w1->neverTravelled);
    }
}

// ---- showing and recharging ----

class WaypointRechargeTest : public WaypointSceneTest {};

TEST_F(WaypointRechargeTest, ShownWaypointRechargesOnlyInTeleportModeAndNeverWhenDark) {
    struct Case {
        const char* name;
        bool teleport;
        bool dark;
        bool colliderBefore;
        bool colliderAtOnce;
        bool colliderAfter;
        Vector3 scaleAtOnce;
        Vector3 scaleAfter;
        Color colorAtOnce;
        Color colorAfter;
    };
    const Color untouched = Color::white;
    const Color grey{0.75f, 0.75f, 0.75f, 0.25f};
    const Color lime{0.8f, 1.0f, 0.0f, 0.25f};
    // The collider starts in the state opposite to the one expected right after showing wherever a
    // change is due: on before a recharge turns it off, off before gliding turns it on. The dark
    // rows keep whatever was set.
    const Case cases[] = {
        {.name = "teleport",
         .teleport = true,
         .dark = false,
         .colliderBefore = true,
         .colliderAtOnce = false,
         .colliderAfter = true,
         .scaleAtOnce = Vector3(0.5f),
         .scaleAfter = Vector3(2.0f),
         .colorAtOnce = grey,
         .colorAfter = lime},
        {.name = "teleport, dark",
         .teleport = true,
         .dark = true,
         .colliderBefore = true,
         .colliderAtOnce = true,
         .colliderAfter = true,
         .scaleAtOnce = Vector3(1.0f),
         .scaleAfter = Vector3(1.0f),
         .colorAtOnce = untouched,
         .colorAfter = untouched},
        {.name = "glide",
         .teleport = false,
         .dark = false,
         .colliderBefore = false,
         .colliderAtOnce = true,
         .colliderAfter = true,
         .scaleAtOnce = Vector3(1.0f),
         .scaleAfter = Vector3(1.0f),
         .colorAtOnce = untouched,
         .colorAfter = untouched},
        {.name = "glide, dark",
         .teleport = false,
         .dark = true,
         .colliderBefore = false,
         .colliderAtOnce = false,
         .colliderAfter = false,
         .scaleAtOnce = Vector3(1.0f),
         .scaleAfter = Vector3(1.0f),
         .colorAtOnce = untouched,
         .colorAfter = untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildScene(c.teleport);
        Run(1.6f);
        // One material is shared by all the markers and survives the rebuild, so colour left by
        // another waypoint's recharge or the previous case has to be cleared.
        markerMaterial->color = untouched;
        w3->darkWaypoint = c.dark;
        w3->GetComponent<Collider>()->SetEnabled(c.colliderBefore);

        // Showing the waypoint is what starts the recharge, so the dark flag and the collider are
        // set while it is still hidden.
        w3->gameObject()->SetActive(true);
        EXPECT_EQ(w3->GetComponent<Collider>()->enabled(), c.colliderAtOnce);
        // A recharge begins at a quarter of originalScale, 2 * 0.25 = 0.5, and grows back to 2.
        // The other rows keep the scale of 1 they were created with.
        EXPECT_EQ(w3->transform()->localScale, c.scaleAtOnce);
        EXPECT_EQ(markerMaterial->color, c.colorAtOnce);
        // The two runs bracket the end of the recharge: not finished after 1.4 s, finished after
        // 1.6 s.
        Run(1.4f);
        EXPECT_EQ(w3->GetComponent<Collider>()->enabled(), c.colliderAtOnce) << "still recharging";
        Run(0.2f);
        EXPECT_EQ(w3->GetComponent<Collider>()->enabled(), c.colliderAfter);
        EXPECT_LT(Distance(w3->transform()->localScale, c.scaleAfter), 1e-5f);
        EXPECT_EQ(markerMaterial->color, c.colorAfter);
    }
}

TEST_F(WaypointRechargeTest, HidingMidRechargeDropsItsScaleTween) {
    BuildScene(true);
    Run(1.6f);
    w3->gameObject()->SetActive(true);
    Run(0.7f);
    // Confirms that the growth is still under way at 0.7 s, so the zero after hiding means it was
    // dropped and not that it had ended.
    ASSERT_EQ(Tween::Count(w3->gameObject()), 1);
    const Vector3 partly = w3->transform()->localScale;
    w3->gameObject()->SetActive(false);
    EXPECT_EQ(Tween::Count(w3->gameObject()), 0);
    EXPECT_EQ(w3->transform()->localScale, partly) << "left partly grown";
}

}  // namespace
}  // namespace keld
