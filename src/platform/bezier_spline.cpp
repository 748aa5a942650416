/*
 * Evaluates a piecewise cubic curve through child objects and keeps each point's two handles
 * opposite each other. The points are not stored: they are gathered from the children on every
 * query, so adding, removing or reordering children changes the curve at once. Particle placement
 * asks the spline for a position and falls back to its own object when it has none.
 */
#include "platform/bezier_spline.h"

#include <algorithm>
#include <cmath>

#include "platform/registry.h"

namespace keld {

// ---------------------------------------------------------------- points

Vector3 BezierPoint::position() const { return transform()->position(); }

void BezierPoint::SetPosition(const Vector3& worldPosition) { transform()->SetPosition(worldPosition); }

Vector3 BezierPoint::precedingControlPointPosition() const {
    return transform()->TransformPoint(precedingControlPointLocalPosition);
}

Vector3 BezierPoint::followingControlPointPosition() const {
    return transform()->TransformPoint(followingControlPointLocalPosition);
}

// Negating the local offset mirrors it through the point, which is the origin of that space: a
// handle at (1, 0, 2) puts the other at (-1, 0, -2).
void BezierPoint::SetPrecedingControlPointPosition(const Vector3& worldPosition) {
    precedingControlPointLocalPosition = transform()->InverseTransformPoint(worldPosition);
    followingControlPointLocalPosition = -precedingControlPointLocalPosition;
}

void BezierPoint::SetFollowingControlPointPosition(const Vector3& worldPosition) {
    followingControlPointLocalPosition = transform()->InverseTransformPoint(worldPosition);
    precedingControlPointLocalPosition = -followingControlPointLocalPosition;
}

// ---------------------------------------------------------------- spline

void BezierSpline::Initialise(int count) {
    // The loop runs over a list of its own, so destroying children does not disturb it. Children
    // without a BezierPoint stay.
    for (BezierPoint* p : points()) DestroyImmediate(p->gameObject());
    loop = false;
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Point " + std::to_string(i), transform());
        go->AddComponent<BezierPoint>();
    }
}

std::vector<BezierPoint*> BezierSpline::points() const {
    std::vector<BezierPoint*> out;
    for (Transform* child : transform()->children())
        if (auto* p = child->gameObject()->GetComponent<BezierPoint>()) out.push_back(p);
    return out;
}

// Gives null for an index out of range. Each call gathers the points anew, so a loop over many is
// cheaper on one points() result.
BezierPoint* BezierSpline::operator[](int index) const {
    const auto ps = points();
    return index >= 0 && index < static_cast<int>(ps.size()) ? ps[static_cast<std::size_t>(index)] : nullptr;
}

Vector3 BezierSpline::GetPoint(float t) const {
    const auto ps = points();
    // With fewer than two points there is no curve to follow. Returning here also keeps the
    // segment count below at 1 or more.
    if (ps.empty()) return transform()->position();
    if (ps.size() == 1) return ps[0]->position();
    const int segments = static_cast<int>(ps.size()) - (loop ? 0 : 1);
    t = loop ? Mathf::Repeat(t, 1.0f) : Mathf::Clamp01(t);
    const float scaled = t * static_cast<float>(segments);
    // Four open points make 3 segments, so t = 0.5 scales to 1.5: segment 1, halfway. At t = 1 the
    // floor would give segment 3, which does not exist; the cap picks segment 2 with u = 1, its
    // end point.
    const int i = std::min(static_cast<int>(std::floor(scaled)), segments - 1);
    const float u = scaled - static_cast<float>(i);
    const BezierPoint* a = ps[static_cast<std::size_t>(i)];
    // The remainder matters for the closing segment of a loop, where the point after the last is
    // point 0.
    const BezierPoint* b = ps[static_cast<std::size_t>((i + 1) % static_cast<int>(ps.size()))];
    const Vector3 p0 = a->position(), p1 = a->followingControlPointPosition();
    const Vector3 p2 = b->precedingControlPointPosition(), p3 = b->position();
    const float v = 1.0f - u;
    // The four weights sum to 1: at u = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    return v * v * v * p0 + 3.0f * v * v * u * p1 + 3.0f * v * u * u * p2 + u * u * u * p3;
}

// ---------------------------------------------------------------- particles

void SplineParticles::Awake() {
    // References already set are kept; the search fills in the unset ones.
    if (!spline) spline = GetComponentInChildren<BezierSpline>(true);
    if (!particles) particles = GetComponent<ParticleSystem>();
}

Vector3 SplineParticles::EmitPosition(float t) const {
    return spline ? spline->GetPoint(t) : transform()->position();
}

KELD_REGISTER(BezierPoint, Component)
    .Field("precedingControlPointLocalPosition", &BezierPoint::precedingControlPointLocalPosition)
    .Field("followingControlPointLocalPosition", &BezierPoint::followingControlPointLocalPosition);
KELD_REGISTER(BezierSpline, Component).Field("loop", &BezierSpline::loop);
KELD_REGISTER(SplineParticles, Behaviour)
    .Field("spline", &SplineParticles::spline)
    .Field("particles", &SplineParticles::particles);

}  // namespace keld
