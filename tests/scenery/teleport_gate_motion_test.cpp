/*
 * Steps a generated gate's motion through time and checks which curve points wander, when the gate
 * is hidden or shown, and what its particles do. BuildMoving builds the gate and sets the motion
 * up, and that motion starts in the first frame after EndScene, so tests that need other times or
 * a damaged curve make those changes before they end the scene. Visibility runs on its own
 * schedule; where the wandering itself is measured, the test forces the gate to stay shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "scenery/gate_fixture.h"

namespace keld::test {
namespace {

class TeleportGateMotionTest : public GateTest {
protected:
    // A built gate with its motion; the scene is ended (so the motion starts
    // with the next frame) unless `end` is false.
    TeleportGateMotion* BuildMoving(int points, float distance = 2.0f, bool end = true) {
        BuildGate(points);
        gate->pointRandomizedDistanceFromDirectLine = 1.0f;
        motion = gate->GetMotion();
        gate->GenerateTeleportGate();
        motion->distanceEveryMove = distance;
        motion->movementSpeed = 1.0f;
        motion->rotationSpeed = 4.0f;
        if (end) engine->EndScene();
        return motion;
    }
    // Steps until the gate is shown (or gives up after a minute).
    void RunUntilShown() {
        // 3000 default frames of 0.02 s make up the minute. The loop ends quietly either way, so
        // the caller has to check hidden itself.
        for (int i = 0; i < 3000 && motion->hidden; ++i) Frame();
    }
    std::vector<Vector3> Positions(const std::vector<BezierPoint*>& ps) {
        std::vector<Vector3> out;
        for (BezierPoint* p : ps) out.push_back(p->position());
        return out;
    }

    TeleportGateMotion* motion = nullptr;
};

TEST_F(TeleportGateMotionTest, InnerPointsWanderTogetherWhileEndsMouthsAndHandleOffsetsStay) {
    BuildMoving(5);
    const auto startForward = Positions(Forward());
    const Vector3 mouth = gate->forwardGatePoint0Particles->position();
    // The handle is stored as an offset from its point, since the point will move; the offset
    // stays equal only if the handle is carried along.
    const Vector3 handle = Forward()[2]->followingControlPointPosition() - Forward()[2]->position();
    Frame();
    // Of five points the two ends are fixed, which leaves three to move, each with a leader
    // object.
    ASSERT_EQ(motion->moveablePoints.size(), 3u);
    ASSERT_EQ(motion->pointLeaders.size(), 3u);
    GameObject* leaders = gate->transform()->Find("PointLeaders")->gameObject();
    EXPECT_EQ(leaders->transform()->childCount(), 3);
    EXPECT_EQ(leaders->transform()->GetChild(0)->gameObject()->name, "PointLeader");

    float farthest = 0.0f;
    bool moved = false;
    for (int frame = 0; frame < 10000; ++frame) {
        motion->hidden = false;  // keep it shown throughout
        Frame(1.0f / 72.0f);
        for (std::size_t i = 0; i < 3; ++i) {
            farthest = std::max(farthest, Distance(motion->moveablePoints[i]->position(), motion->originalLocations[i]));
            moved = moved || Distance(motion->moveablePoints[i]->position(), motion->originalLocations[i]) > 0.5f;
        }
    }
    // Moving at 1 while turning at 4 gives a turning radius of 1 / 4, so the limit below comes to
    // 2 + 0.25 * 2 + 0.1 = 2.6.
    EXPECT_TRUE(moved);
    // Never far from the built place: within the target radius plus a turn's sweep.
    EXPECT_LT(farthest, 2.0f + 1.0f / 4.0f * 2.0f + 0.1f);

    const auto forward = Forward(), backward = Backward();
    // The backward curve lists the points in reverse order: with five points, forward 1 pairs with
    // backward 3. Each pair must stay together for both directions to follow one path.
    for (std::size_t i = 1; i + 1 < forward.size(); ++i)
        ExpectNear(forward[i]->position(), backward[forward.size() - 1 - i]->position(), 1e-5f);
    ExpectNear(forward.front()->position(), startForward.front(), 1e-5f);
    ExpectNear(forward.back()->position(), startForward.back(), 1e-5f);
    ExpectNear(gate->forwardGatePoint0Particles->position(), mouth, 1e-5f);
    ExpectNear(forward[2]->followingControlPointPosition() - forward[2]->position(), handle, 1e-4f);
}

TEST_F(TeleportGateMotionTest, NothingMovesWhileHiddenWithoutDistanceOrWithoutInnerPoints) {
    struct Case {
        const char* what;
        int points;
        float distance;
        bool keepHidden;
    };
    const Case cases[] = {{"hidden", 5, 2.0f, true}, {"distance 0", 5, 0.0f, false}, {"two points", 2, 2.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BuildMoving(c.points, c.distance, false);
        // Times of 0 are unusable, so the visibility never changes and the gate stays as hidden as
        // it started.
        if (c.keepHidden) motion->minToggleStateTime = motion->maxToggleStateTime = 0.0f;  // hidden for good
        engine->EndScene();
        Frame();  // the start
        // Taken after the start, so only movement in the frames that follow counts; the tolerance
        // of 0 below demands exact equality.
        const auto before = Positions(Forward());
        for (int frame = 0; frame < 500; ++frame) {
            if (!c.keepHidden) motion->hidden = false;
            Frame();
        }
        EXPECT_EQ(motion->hidden, c.keepHidden);
        const auto after = Positions(Forward());
        for (std::size_t i = 0; i < before.size(); ++i) ExpectNear(after[i], before[i], 0.0f);
    }
}

TEST_F(TeleportGateMotionTest, VisibilityChangesAreTimedFromTheGatesStart) {
    struct Case {
        float min, max;
    };
    for (const Case c : {Case{10, 20}, Case{15, 15}}) {
        SCOPED_TRACE(std::to_string(c.min) + " to " + std::to_string(c.max));
        // A long time passes before the gate's scene is entered.
        engine->BeginScene("Before");
        engine->EndScene();
        // With 1000 s on the clock, a schedule measured from engine time 0 instead of the gate's
        // start would already be long overdue.
        for (int i = 0; i < 1000; ++i) Frame(1.0f);
        ASSERT_GE(engine->time(), 1000.0);

        BuildMoving(2, 2.0f, false);
        motion->minToggleStateTime = c.min;
        motion->maxToggleStateTime = c.max;
        engine->EndScene();
        const float dt = 1.0f / 72.0f;
        Frame(dt);
        const double start = engine->time() - dt;  // its start ran at the beginning of that frame
        const bool first = motion->hidden;
        if (c.min == c.max) {
            EXPECT_FALSE(first);  // min == max always starts shown
        }

        std::vector<double> changes;
        bool last = first;
        while (engine->time() < start + 200.0) {
            Frame(dt);
            if (motion->hidden != last) {
                changes.push_back(engine->time());
                last = motion->hidden;
            }
        }
        ASSERT_GE(changes.size(), 2u);
        // A change is seen at the first frame past its due time, hence one dt of slack on the
        // upper limits. The first change has no lower limit here, while later gaps must also last
        // at least min.
        EXPECT_LE(changes[0] - start, c.max + dt);
        for (std::size_t i = 1; i < changes.size(); ++i) {
            EXPECT_GE(changes[i] - changes[i - 1], c.min - 1e-3);
            EXPECT_LE(changes[i] - changes[i - 1], c.max + dt + 1e-3);
        }
    }
}

TEST_F(TeleportGateMotionTest, HidingStopsEmissionAndKeepsTheLiveParticles) {
    BuildMoving(3);
    RunUntilShown();
    ASSERT_FALSE(motion->hidden);
    ASSERT_EQ(motion->particleSystems.size(), 4u);  // two mouths, two streams
    ParticleSystem* stream = gate->forwardTeleportGate->GetComponent<ParticleSystem>();
    EXPECT_TRUE(stream->isEmitting());
    Run(0.5f);
    const int alive = stream->particleCount();
    ASSERT_GT(alive, 0);
    // The loop stops in the very frame that hides the gate, so particles emitted shortly before
    // are still alive; had hiding cleared them, the count below would be 0.
    for (int i = 0; i < 3000 && !motion->hidden; ++i) Frame();
    ASSERT_TRUE(motion->hidden);
    EXPECT_FALSE(stream->isEmitting());
    EXPECT_GT(stream->particleCount(), 0);
    EXPECT_TRUE(LogContains("started"));
}

TEST_F(TeleportGateMotionTest, GuardsForFewSplinesAndUnusableTimes) {
    BuildMoving(4, 2.0f, false);
    // One spline only: no motion, but the visibility still runs.
    DestroyImmediate(gate->backwardTeleportGate->gameObject());
    motion->minToggleStateTime = 0.0f;
    motion->maxToggleStateTime = 0.0f;
    engine->EndScene();
    Frame();
    EXPECT_TRUE(LogContains("two are needed"));
    EXPECT_TRUE(motion->pointLeaders.empty());
    EXPECT_TRUE(LogContains("are not usable"));
    const bool state = motion->hidden;
    Run(30.0f);
    EXPECT_EQ(motion->hidden, state);
}

TEST_F(TeleportGateMotionTest, CurvesWithDifferentInnerPointCountsMoveTheCommonOnes) {
    BuildMoving(5, 2.0f, false);
    // Index 2 is the middle of five, so four backward points remain, two of them inner. The
    // smaller count decides: of 3 and 2, 2 pairs move.
    DestroyImmediate(Backward()[2]->gameObject());  // 3 inner forward points, 2 backward
    engine->EndScene();
    Frame();
    EXPECT_TRUE(LogContains("the curves have 3 and 2 inner points; 2 of them move"));
    EXPECT_EQ(motion->moveablePoints.size(), 2u);
    EXPECT_EQ(motion->pointLeaders.size(), 2u);
    Run(20.0f);  // shown at some point, wandering without a fault
}

}  // namespace
}  // namespace keld::test
