/*
 * Builds gates between two planets and checks the geometry they end up with: mouths, their
 * openings, the streams and the spline points with their handles. A typical test calls BuildGate,
 * changes settings on the gate, runs a generate or update method, and reads the points back
 * through Forward() and Backward(). Later tests cover rebuilding in place, changed point counts,
 * absent planets or template parts, and the motion component.
 */
#include <gtest/gtest.h>

#include "platform/log.h"
#include "scenery/gate_fixture.h"

namespace keld::test {
namespace {

using TeleportGateTest = GateTest;

TEST_F(TeleportGateTest, TheBackwardCurveIsTheForwardCurveRunInReverse) {
    // Two points give a curve with ends only, three add a single inner point and six add four, so
    // the reversal is checked with and without inner points.
    for (int n : {2, 3, 6}) {
        SCOPED_TRACE("points " + std::to_string(n));
        BuildGate(n, {0, 0, 0}, {30, 10, -20});
        // Set before the build so the match is not just that of two straight lines.
        gate->pointRandomizedDistanceFromDirectLine = 2.0f;
        gate->GenerateTeleportGate();
        engine->EndScene();
        ASSERT_EQ(static_cast<int>(Forward().size()), n);
        ASSERT_EQ(static_cast<int>(Backward().size()), n);
        // Takes 21 samples including both ends; i = 5 compares t = 0.25 on the forward curve with
        // 0.75 on the backward one.
        for (int i = 0; i <= 20; ++i) {
            const float t = static_cast<float>(i) / 20.0f;
            ExpectNear(gate->forwardBezierSpline->GetPoint(t), gate->backwardBezierSpline->GetPoint(1.0f - t));
        }
    }
}

TEST_F(TeleportGateTest, MouthsFaceAwayFromTheOtherPlanetAndTheEndsSitAtTheOpenings) {
    BuildGate(2);
    Random::Engine().Script({0.5f});  // the size: 0.1 + 0.9 * 0.5
    gate->GenerateTeleportGate();
    engine->EndScene();
    const float scale = 0.55f;
    EXPECT_FLOAT_EQ(gate->scale, scale);
    ExpectNear(gate->scaleV, Vector3(scale));

    Transform* forward = gate->forwardGatePoint0Particles.get();
    Transform* backward = gate->backwardGatePoint0Particles.get();
    EXPECT_EQ(forward->gameObject()->name, "ForwardGatePoint0Particles");
    EXPECT_EQ(backward->gameObject()->name, "BackwardGatePoint0Particles");
    ExpectNear(forward->position(), {4, 0, 0});
    ExpectNear(backward->position(), {34, 0, 0});
    // The mouths stand at x = 4 and x = 34, so facing away from each other means -x for the first
    // and +x for the second.
    ExpectNear(forward->forward(), {-1, 0, 0});
    ExpectNear(backward->forward(), {1, 0, 0});
    ExpectNear(forward->localScale, Vector3(scale));

    // Openings along each mouth's own forward axis, scaled with the mouth.
    const Vector3 a = forward->position() + forward->forward() * 1.0f * scale;
    // The openings lie at different distances, 1 and 2, so mixed-up mouths would fail. At scale
    // 0.55, a is at x = 4 - 0.55 = 3.45 and b at x = 34 + 1.1 = 35.1.
    const Vector3 b = backward->position() + backward->forward() * 2.0f * scale;
    ExpectNear(forward->GetChild(0)->position(), a);
    ExpectNear(backward->GetChild(0)->position(), b);

    // Two points only: the ends, bent by the end handles along the line.
    const auto points = Forward();
    ASSERT_EQ(points.size(), 2u);
    ExpectNear(points[0]->position(), a);
    ExpectNear(points[1]->position(), b);
    // The end handles are 5 world units long whatever the gate's scale: from 3.45 to 8.45 at one
    // end, from 35.1 back to 30.1 at the other. The backward curve starts at b, so its first
    // outgoing handle is the forward curve's last incoming one.
    ExpectNear(points[0]->followingControlPointPosition(), a + Vector3(5, 0, 0));
    ExpectNear(points[1]->precedingControlPointPosition(), b - Vector3(5, 0, 0));
    ExpectNear(Backward()[0]->followingControlPointPosition(), b - Vector3(5, 0, 0));
}

TEST_F(TeleportGateTest, InnerPointsSpreadBetweenTheClearancesWithMirroredInnerHandles) {
    BuildGate(6);
    gate->GenerateTeleportGate();
    engine->EndScene();
    const auto points = Forward();
    ASSERT_EQ(points.size(), 6u);
    const Vector3 a = points[0]->position(), b = points[5]->position();
    // Equal steps of 0.16 leave the same clearance of 0.26 at both ends. The shares are measured
    // between the openings, not the mouths, so a and b are read from the end points.
    const float share[] = {0.26f, 0.42f, 0.58f, 0.74f};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        ExpectNear(points[i]->position(), a + (b - a) * share[i - 1]);
        ExpectNear(points[i]->followingControlPointPosition() - points[i]->position(), {3, 0, 0});
        ExpectNear(points[i]->precedingControlPointPosition() - points[i]->position(), {-3, 0, 0});
    }
}

TEST_F(TeleportGateTest, StreamsTakeTheGateSizeWhileTheirSplinesKeepTheirShape) {
    BuildGate(3);
    // A multiplier other than 1 shows that the stream's scale uses both factors.
    gate->splineParticleScaleMultiplier = 2.0f;
    gate->GenerateTeleportGate();
    engine->EndScene();
    Transform* stream = gate->forwardTeleportGate.get();
    EXPECT_EQ(stream->parent(), gate->transform());
    ExpectNear(stream->localScale, Vector3(gate->scale * 2.0f));
    ExpectNear(stream->position(), gate->forwardGatePoint0Particles->GetChild(0)->position());
    Transform* spline = gate->forwardBezierSpline->transform();
    EXPECT_EQ(spline->parent(), stream);
    // The spline's own scale has to cancel its parent's: under a stream scaled to 1.1 it needs
    // about 0.91. Otherwise the curve would stretch with the stream and its last point would miss
    // the far opening.
    ExpectNear(spline->lossyScale(), Vector3(1.0f));
    ExpectNear(Forward().back()->position(), gate->backwardGatePoint0Particles->GetChild(0)->position());
}

TEST_F(TeleportGateTest, RebuildingFindsThePartsByNameAndMakesNoCopies) {
    BuildGate(4);
    gate->GenerateTeleportGate();
    // Counted after the first build, so that the repeated calls below have a baseline; the four
    // children are two mouths and two streams.
    const int children = gate->transform()->childCount();
    const int points = static_cast<int>(Forward().size());
    gate->GenerateTeleportGate();
    gate->UpdateTeleportGate();
    gate->UpdateControlPoints();
    // A fresh gate object with the parts already under it finds them too.
    gate->forwardTeleportGate = nullptr;
    // Only the references are dropped while the objects stay under the gate, so a build that
    // failed to look them up would push the child count past four.
    gate->forwardGatePoint0Particles = nullptr;
    gate->UpdateTeleportGate();
    engine->EndScene();
    EXPECT_EQ(children, 4);
    EXPECT_EQ(gate->transform()->childCount(), children);
    EXPECT_EQ(static_cast<int>(Forward().size()), points);
    EXPECT_EQ(gate->forwardTeleportGate->gameObject()->name, "ForwardTeleportGate");
    EXPECT_EQ(gate->forwardGatePoint0Particles->gameObject()->name, "ForwardGatePoint0Particles");
}

TEST_F(TeleportGateTest, ChangingThePointCountBeforeAnUpdateRebuildsTheSplines) {
    // Covers growing, shrinking and a count below the minimum.
    for (int changed : {7, 3, 0}) {
        SCOPED_TRACE("from 5 to " + std::to_string(changed));
        BuildGate(5);
        gate->GenerateTeleportGate();
        gate->numberOfPoints = changed;
        gate->UpdateTeleportGate();
        engine->EndScene();
        // A spline keeps its two ends even when zero points are asked for, while 7 and 3 are taken
        // as they are.
        const int expected = std::max(changed, 2);
        const auto points = Forward();
        ASSERT_EQ(static_cast<int>(points.size()), expected);
        ASSERT_EQ(static_cast<int>(Backward().size()), expected);
        // The last point is the end, not a middle point taken for it.
        ExpectNear(points.back()->position(), gate->backwardGatePoint0Particles->GetChild(0)->position());
    }
}

TEST_F(TeleportGateTest, HandlesOnlyUpdateUsesThePointsTheSplinesHold) {
    BuildGate(5);
    gate->GenerateTeleportGate();
    // This count must have no effect here: the splines still hold five points, and going by nine
    // would reach past the last one.
    gate->numberOfPoints = 9;
    gate->endPointSmoothness = 1.0f;
    gate->UpdateControlPoints();
    engine->EndScene();
    ASSERT_EQ(Forward().size(), 5u);
    // The end handle's length follows endPointSmoothness, so 1 gives one unit, pointing onward
    // past the end.
    ExpectNear(Forward()[4]->followingControlPointPosition() - Forward()[4]->position(), {1, 0, 0});
    ExpectNear(Backward()[0]->followingControlPointPosition(), Forward()[4]->precedingControlPointPosition());
}

TEST_F(TeleportGateTest, NothingIsBuiltWithoutBothPlanetsOrWithoutTemplates) {
    BuildGate(3);
    // With one planet gone, all three entry points must return quietly, leaving neither children
    // nor log lines.
    gate->connectingPlanet = nullptr;
    gate->GenerateTeleportGate();
    gate->UpdateTeleportGate();
    gate->UpdateControlPoints();
    EXPECT_EQ(gate->transform()->childCount(), 0);
    EXPECT_TRUE(LogLines().empty());

    // The mouths are made; the missing stream template stops the build there.
    gate->connectingPlanet = connectingPlanet;
    gate->splineParticleTemplate = nullptr;
    gate->GenerateTeleportGate();
    engine->EndScene();
    EXPECT_TRUE(LogContains("Set Particle Templates"));
    EXPECT_EQ(gate->transform()->childCount(), 2);
    EXPECT_FALSE(gate->forwardTeleportGate);
}

TEST_F(TeleportGateTest, StreamTemplatesWithoutASplineOnAChildAndMouthsWithoutAnOpeningStopTheBuild) {
    BuildGate(3);
    // The spline is looked for on a child of the stream, so one on the stream itself must end in
    // the same message as an absent template.
    DestroyImmediate(streamTemplate->transform()->GetChild(0)->gameObject());
    streamTemplate->AddComponent<BezierSpline>();  // on the stream itself: not usable
    gate->GenerateTeleportGate();
    EXPECT_TRUE(LogContains("Set Particle Templates"));
    EXPECT_FALSE(gate->forwardBezierSpline);
    engine->EndScene();

    // Drops the first half's message before the second build.
    ClearLog();
    BuildGate(3);
    DestroyImmediate(mouthTemplate->transform()->GetChild(0)->gameObject());
    gate->GenerateTeleportGate();
    engine->EndScene();
    EXPECT_TRUE(LogContains("has no child to mark its opening"));
}

TEST_F(TeleportGateTest, GetMotionAddsOneMotionAndTheMotionButtonWorksWithoutIt) {
    BuildGate(4);
    gate->GenerateTeleportGate();
    ASSERT_EQ(gate->GetComponent<TeleportGateMotion>(), nullptr);
    // The build alone adds no motion, as the assertion above shows, so this call has to create it.
    gate->UpdateMotionPoints();
    TeleportGateMotion* motion = gate->GetComponent<TeleportGateMotion>();
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(gate->motion.get(), motion);
    EXPECT_EQ(gate->GetMotion(), motion);
    // Validation must reuse the motion already there instead of adding a second.
    gate->OnValidate();
    EXPECT_EQ(gate->gameObject()->GetComponents<TeleportGateMotion>().size(), 1u);
    EXPECT_EQ(motion->splines.size(), 2u);
    EXPECT_EQ(motion->moveablePoints.size(), 2u);
    engine->EndScene();
}

}  // namespace
}  // namespace keld::test
