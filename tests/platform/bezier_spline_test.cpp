/*
 * Checks how a BezierSpline creates its points, mirrors their handles and computes positions along
 * its curve. Initialise makes the points as child objects; the tests then place them and compare
 * the results within a small tolerance. Points are placed before their handles, because a handle
 * keeps its offset and moves along with its point. The last test covers an emitter that takes its
 * positions from a spline on a child object.
 */
#include "platform/bezier_spline.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace keld {
namespace {

using BezierSplineTest = test::EngineTest;

// Compares axis by axis, so a failure shows which coordinate is off.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(BezierSplineTest, InitialiseReplacesThePointsWithOrderedOpenChildren) {
    engine->BeginScene("Splines");
    GameObject* go = GameObject::Create("Spline");
    GameObject::Create("Decoration", go->transform());
    auto* spline = go->AddComponent<BezierSpline>();
    // Set on purpose, to show that Initialise turns it off again.
    spline->loop = true;
    spline->Initialise(4);
    ASSERT_EQ(spline->Count(), 4);
    spline->Initialise(2);

    // The old points are gone at once, other children stay, and the spline is open.
    EXPECT_EQ(spline->Count(), 2);
    // Two new points and the decoration; the four earlier points no longer count, though no frame
    // has passed.
    EXPECT_EQ(go->transform()->childCount(), 3);
    EXPECT_FALSE(spline->loop);
    const auto points = spline->points();
    EXPECT_EQ(points[0]->gameObject()->name, "Point 0");
    EXPECT_EQ(points[1]->gameObject()->name, "Point 1");
    // An index past the last point gives null.
    EXPECT_EQ((*spline)[2], nullptr);
    // A negative count is taken as zero and removes the existing points.
    spline->Initialise(-1);
    EXPECT_EQ(spline->Count(), 0);
    engine->EndScene();
}

TEST_F(BezierSplineTest, HandlesAreMirroredAndKeepTheirOffsetsWhenThePointMoves) {
    engine->BeginScene("Splines");
    auto* spline = GameObject::Create("Spline")->AddComponent<BezierSpline>();
    spline->Initialise(1);
    BezierPoint* p = (*spline)[0];
    p->SetPosition({1, 2, 3});
    // The handle lies (1, 0, 2) from the point, so the preceding one is mirrored to (1, 2, 3) -
    // (1, 0, 2) = (0, 2, 1).
    p->SetFollowingControlPointPosition({2, 2, 5});
    ExpectNear(p->precedingControlPointPosition(), {0, 2, 1});
    p->SetPrecedingControlPointPosition({1, 0, 3});
    ExpectNear(p->followingControlPointPosition(), {1, 4, 3});

    // The last handle set lies (0, -2, 0) from the point. Both handles keep their offsets, so they
    // land at y = 8 and y = 12.
    p->SetPosition({10, 10, 10});
    ExpectNear(p->precedingControlPointPosition(), {10, 8, 10});
    ExpectNear(p->followingControlPointPosition(), {10, 12, 10});
    engine->EndScene();
}

TEST_F(BezierSplineTest, EvaluatesCubicSegmentsThroughTheHandles) {
    engine->BeginScene("Splines");
    auto* spline = GameObject::Create("Spline")->AddComponent<BezierSpline>();
    spline->Initialise(3);
    const Vector3 at[] = {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}};
    for (int i = 0; i < 3; ++i) (*spline)[i]->SetPosition(at[i]);
    (*spline)[0]->SetFollowingControlPointPosition({1, 0, 0});
    (*spline)[1]->SetFollowingControlPointPosition({4, 0, 0});
    (*spline)[2]->SetFollowingControlPointPosition({3, 4, 0});

    ExpectNear(spline->GetPoint(0.0f), at[0]);
    // Three points of an open spline make two segments that share the range from 0 to 1 equally,
    // so 0.5 falls on the middle point.
    ExpectNear(spline->GetPoint(0.5f), at[1]);
    ExpectNear(spline->GetPoint(1.0f), at[2]);
    ExpectNear(spline->GetPoint(7.0f), at[2]);  // clamped
    // Segment 0 at u = 0.5: (p0 + 3 p1 + 3 p2 + p3) / 8 with p2 = (2, 0, 0).
    ExpectNear(spline->GetPoint(0.25f), {(0 + 3 * 1 + 3 * 2 + 3) / 8.0f, 0, 0});
    // Segment 1 at u = 0.5: p1 = (4, 0, 0), p2 = (3, 2, 0).
    ExpectNear(spline->GetPoint(0.75f), {(3 + 3 * 4 + 3 * 3 + 3) / 8.0f, (0 + 0 + 3 * 2 + 3) / 8.0f, 0});
    engine->EndScene();
}

TEST_F(BezierSplineTest, SplineParticlesEmitAlongTheSplineOfAChild) {
    engine->BeginScene("Splines");
    GameObject* stream = GameObject::Create("Stream");
    auto* spline = GameObject::Create("Spline", stream->transform())->AddComponent<BezierSpline>();
    spline->Initialise(2);
    (*spline)[0]->SetPosition({0, 0, 0});
    (*spline)[1]->SetPosition({0, 0, 8});
    auto* emitter = stream->AddComponent<SplineParticles>();
    engine->EndScene();
    // The emitter's field was never set here; by the end of EndScene it refers to the spline found
    // below its object.
    EXPECT_EQ(emitter->spline.get(), spline);
    // Halfway along the single segment from z = 0 to z = 8.
    ExpectNear(emitter->EmitPosition(0.5f), {0, 0, 4});
}

}  // namespace
}  // namespace keld
