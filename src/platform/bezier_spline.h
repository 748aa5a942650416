#pragma once
// The Bezier spline package: a cubic Bezier spline whose points are ordered
// child objects of the spline's object, each a BezierPoint with a preceding
// and a following control handle.
//
// - Handles are kept as offsets in the point's own space, so moving (or
//   turning) a point carries its handles along: they keep their offsets.
// - Points are in mirrored mode: setting one handle puts the other at its
//   mirror image through the point.
// - Initialise(n) replaces the points with n new ones, open (not looping),
//   each with zero handles. The spline's points are its children that carry
//   a BezierPoint, in sibling order.
// - Evaluation: segment i runs from point i through its following handle and
//   the preceding handle of point i + 1 to point i + 1; t in [0, 1] is spread
//   evenly over the segments (a looping spline has one more, back to point 0).
//
// SplineParticles, on a stream object, emits its particle system's particles
// along a spline among its children.
#include <vector>

#include "platform/mathf.h"
#include "platform/render.h"
#include "platform/scene_object.h"

namespace keld {

enum class BezierHandleMode { Mirrored };

class BezierPoint : public Component {
public:
    BezierHandleMode handleMode = BezierHandleMode::Mirrored;
    // Handle offsets from the point, in the point's own space.
    Vector3 precedingControlPointLocalPosition{0.0f};
    Vector3 followingControlPointLocalPosition{0.0f};

    Vector3 position() const;
    void SetPosition(const Vector3& worldPosition);
    Vector3 precedingControlPointPosition() const;
    Vector3 followingControlPointPosition() const;
    // World positions; the other handle is mirrored through the point.
    void SetPrecedingControlPointPosition(const Vector3& worldPosition);
    void SetFollowingControlPointPosition(const Vector3& worldPosition);
};

class BezierSpline : public Component {
public:
    bool loop = false;

    // Replaces every point with `count` new open points ("Point 0" ...), at
    // the spline's position with zero handles. Runs at once, with no life
    // cycle (points carry no behaviour). A count below 0 counts as 0.
    void Initialise(int count);
    std::vector<BezierPoint*> points() const;
    int Count() const { return static_cast<int>(points().size()); }
    BezierPoint* operator[](int index) const;

    // A point on the curve, t in [0, 1] (clamped; wrapped when looping).
    Vector3 GetPoint(float t) const;
};

class SplineParticles : public Behaviour {
public:
    Ref<BezierSpline> spline;       // found among the children when unset
    Ref<ParticleSystem> particles;  // the object's own when unset

    void Awake() override;
    // Where a particle emitted at `t` along the curve is placed.
    Vector3 EmitPosition(float t) const;
};

}  // namespace keld
