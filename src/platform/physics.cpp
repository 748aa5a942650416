/*
 * Moves rigid bodies, finds the colliders that touch, pushes solid ones apart and calls the
 * behaviours concerned; it also answers ray, sphere and overlap queries and walks navigation
 * agents in a straight line to their destinations. Collider shapes are reduced to a box or a
 * capsule, a sphere being a capsule whose two ends coincide, so the geometry helpers need only
 * those two kinds. Colliders and bodies put themselves in the world's lists as weak handles when
 * constructed, and dead handles are swept out on later use. Step works in a fixed order: motion,
 * touching pairs, contact response, callbacks. The pairs kept in contacts_ and triggers_ carry
 * over to the next step, which tells new pairs from old ones by them.
 */
#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

// ---------------------------------------------------------------- geometry

namespace {

// Threshold below which a length, or in some tests a squared length, counts as zero, so that
// nothing is divided by it.
constexpr float kEps = 1e-6f;
// Solid contacts are kept while the two shapes stay this close.
constexpr float kContactOffset = 0.01f;

// Infinity fails this test as well as NaN, so the callers' "not a number" warnings cover both.
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// Projects p onto the line through a and b and clamps the result to the segment. With a = (0,0,0),
// b = (4,0,0) and p = (5,1,0), t is 20 / 16 = 1.25, clamped to 1, which gives b.
Vector3 ClosestOnSegment(const Vector3& p, const Vector3& a, const Vector3& b) {
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A sphere has a equal to b; without this exit t would be 0 / 0.
    if (len2 <= kEps * kEps) return a;
    const float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Closest points of segments p1-q1 and p2-q2.
void ClosestSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2, Vector3& c1,
                           Vector3& c2) {
    // Finds s and t, the fractions along each segment, by taking s as if the second segment were
    // an endless line, deriving t from it, and correcting s if t had to be clamped. Example:
    // (0,0,0)-(4,0,0) against (6,1,0)-(6,3,0) gives s = 96 / 64, clamped to 1, then t = -0.5,
    // clamped to 0; the closest points are (4,0,0) and (6,1,0).
    const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0.0f, t = 0.0f;
    // a and e are squared lengths, so a segment shorter than about 0.001 is treated as a point.
    // Spheres come through these branches.
    if (a <= kEps && e <= kEps) {
        s = t = 0.0f;
    } else if (a <= kEps) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = glm::dot(d1, r);
        if (e <= kEps) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = glm::dot(d1, d2);
            const float denom = a * e - b * b;
            // denom goes to zero as the segments become parallel. Then no single s is best, so s
            // starts at 0 and t follows from it.
            s = denom > kEps ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // Once t is moved to an end of the second segment, the earlier s no longer belongs to
            // it and is worked out again for that end point.
            if (t < 0.0f) {
                t = 0.0f;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1.0f) {
                t = 1.0f;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    c1 = p1 + d1 * s;
    c2 = p2 + d2 * t;
}

// The dot products are distances along the box's axes only because those axes have unit length;
// MakeShape gets them by rotating unit vectors.
Vector3 BoxLocal(const ColliderShape& box, const Vector3& p) {
    const Vector3 d = p - box.center;
    return {glm::dot(d, box.axis[0]), glm::dot(d, box.axis[1]), glm::dot(d, box.axis[2])};
}

// Clamps the point to the box in the box's own coordinates. A point inside comes back as itself,
// up to rounding, so a distance of about zero means inside or on the surface; CapsuleBox relies on
// that. The half sizes must not be negative, or the clamp would get its limits the wrong way
// round.
Vector3 ClosestOnBox(const ColliderShape& box, const Vector3& p) {
    const Vector3 l = BoxLocal(box, p);
    Vector3 q = box.center;
    for (int i = 0; i < 3; ++i) q += box.axis[i] * std::clamp(l[i], -box.half[i], box.half[i]);
    return q;
}

// The comparison is strict: a point exactly on a face is not inside.
bool InsideBox(const ColliderShape& box, const Vector3& p) {
    const Vector3 l = BoxLocal(box, p);
    return std::fabs(l.x) < box.half.x && std::fabs(l.y) < box.half.y && std::fabs(l.z) < box.half.z;
}

Vector3 ShapeCenter(const ColliderShape& s) {
    return s.kind == ColliderShape::Kind::Box ? s.center : (s.a + s.b) * 0.5f;
}

// As with the box, a point inside a capsule is returned unchanged. That test also keeps the
// division below away from a zero length.
Vector3 ClosestOnShape(const ColliderShape& s, const Vector3& p) {
    if (s.kind == ColliderShape::Kind::Box) return ClosestOnBox(s, p);
    const Vector3 q = ClosestOnSegment(p, s.a, s.b);
    const Vector3 d = p - q;
    const float len = glm::length(d);
    if (len <= s.radius) return p;
    return q + d * (s.radius / len);
}

// The parameter of the segment point nearest to the box. The distance to a
// convex set is convex along a line, so a golden-section search finds it.
float SegmentBoxParameter(const ColliderShape& box, const Vector3& a, const Vector3& b) {
    // For a sphere every parameter names the same point, so the search can be skipped.
    if (glm::dot(b - a, b - a) <= kEps * kEps) return 0.0f;
    auto f = [&](float t) {
        const Vector3 p = a + (b - a) * t;
        const Vector3 d = p - ClosestOnBox(box, p);
        return glm::dot(d, d);
    };
    constexpr float kGolden = 0.618034f;
    float lo = 0.0f, hi = 1.0f;
    // Each round keeps 0.618 of the interval, so 48 rounds shrink it to about 1e-10 of its length,
    // finer than a float can resolve near 1.
    for (int i = 0; i < 48; ++i) {
        const float m1 = hi - (hi - lo) * kGolden, m2 = lo + (hi - lo) * kGolden;
        // When both probes are equally far, a minimum still lies at or below m2, so dropping the
        // upper part loses nothing. This happens when the segment runs through the box and both
        // distances are zero.
        if (f(m1) <= f(m2)) hi = m2;
        else lo = m1;
    }
    return (lo + hi) * 0.5f;
}

// How deep a point inside a box is, with the face to leave it by.
float DepthInBox(const ColliderShape& box, const Vector3& p, Vector3& normal) {
    const Vector3 l = BoxLocal(box, p);
    int best = 0;
    float bestGap = Mathf::Infinity;
    for (int i = 0; i < 3; ++i) {
        // Distance to the nearer of the two faces on this axis: with half size 2 and l = -1.5 it
        // is 0.5, and the way out is along the negative axis. Equal gaps keep the axis found
        // first.
        const float gap = box.half[i] - std::fabs(l[i]);
        if (gap < bestGap) {
            bestGap = gap;
            best = i;
        }
    }
    normal = box.axis[best] * (l[best] < 0.0f ? -1.0f : 1.0f);
    return bestGap;
}

// The normal is of unit length in each of the contact functions, since Step moves bodies by normal
// times depth.
struct ContactInfo {
    Vector3 normal{0.0f, 1.0f, 0.0f};  // pushes the first shape out of the second
    float depth = 0.0f;                // overlap; negative: the gap between them
    Vector3 point{0.0f};
};

// Used when the nearest points coincide and give no direction. It points from b's centre to a's,
// or straight up when the centres coincide too, so the caller still gets a unit vector.
Vector3 FallbackNormal(const ColliderShape& a, const ColliderShape& b) {
    const Vector3 d = ShapeCenter(a) - ShapeCenter(b);
    const float len = glm::length(d);
    return len > kEps ? d / len : Vector3(0.0f, 1.0f, 0.0f);
}

// Measures the distance between the two core segments against the sum of the radii. With radii of
// 0.5 each, cores 0.8 apart give a depth of 0.2, and cores 1.005 apart give -0.005, a small gap.
ContactInfo CapsuleCapsule(const ColliderShape& a, const ColliderShape& b) {
    Vector3 pa, pb;
    ClosestSegmentSegment(a.a, a.b, b.a, b.b, pa, pb);
    const Vector3 d = pa - pb;
    const float len = glm::length(d);
    ContactInfo c;
    c.normal = len > kEps ? d / len : FallbackNormal(a, b);
    c.depth = a.radius + b.radius - len;
    c.point = pb + c.normal * b.radius;
    return c;
}

// Takes the core segment's point nearest to the box. While that point is outside, the radius less
// its distance is the depth; once the core enters the box that distance is zero and the box's
// faces have to supply the direction instead.
ContactInfo CapsuleBox(const ColliderShape& cap, const ColliderShape& box) {
    const float t = SegmentBoxParameter(box, cap.a, cap.b);
    const Vector3 q = cap.a + (cap.b - cap.a) * t;
    const Vector3 cp = ClosestOnBox(box, q);
    const float dist = glm::length(q - cp);
    ContactInfo c;
    if (dist > kEps) {
        c.normal = (q - cp) / dist;
        c.depth = cap.radius - dist;
        c.point = cp;
        return c;
    }
    // The segment runs into the box: leave by the face nearest to its deepest point.
    float best = -1.0f;
    // The ends may lie deeper than q, since a stretch of the core inside the box is equally near
    // everywhere. An end outside the box is skipped, but q is tried even when it lies on a face,
    // so a normal is found.
    for (const Vector3& p : {q, cap.a, cap.b}) {
        if (!InsideBox(box, p) && p != q) continue;
        Vector3 n;
        const float gap = DepthInBox(box, p, n);
        if (gap > best) {
            best = gap;
            c.normal = n;
            c.point = p + n * gap;
        }
    }
    // The core must reach the face and then clear it by the radius: 0.3 below the face with radius
    // 0.5 gives 0.8. The lower limit of 0 absorbs a gap that rounding made slightly negative.
    c.depth = cap.radius + std::max(best, 0.0f);
    return c;
}

// Separating axis test: two boxes are apart if their projections leave a gap on one of the three
// face directions of either box or the nine cross products of their edges. If none does, the axis
// with the least overlap is the shortest way out.
ContactInfo BoxBox(const ColliderShape& a, const ColliderShape& b) {
    const Vector3 between = b.center - a.center;
    ContactInfo c;
    c.depth = Mathf::Infinity;
    auto test = [&](Vector3 axis) {
        const float len = glm::length(axis);
        // Parallel edges have a cross product near zero, which gives no direction. The face axes
        // already cover that case.
        if (len < 1e-5f) return;
        axis /= len;
        float ra = 0.0f, rb = 0.0f;
        for (int i = 0; i < 3; ++i) {
            ra += std::fabs(glm::dot(a.axis[i], axis)) * a.half[i];
            rb += std::fabs(glm::dot(b.axis[i], axis)) * b.half[i];
        }
        // Two unaligned-free cubes of half size 1 with centres 1.5 apart on x have ra + rb = 2, so
        // the overlap is 0.5 on x and 2 on y and z. The x axis wins.
        const float overlap = ra + rb - std::fabs(glm::dot(between, axis));
        if (overlap < c.depth) {
            c.depth = overlap;
            // `between` runs from a to b, so the normal is turned against it to push a away from
            // b. On equal overlaps the earlier axis stays, which favours faces over edge pairs.
            c.normal = glm::dot(between, axis) > 0.0f ? -axis : axis;
        }
    };
    for (int i = 0; i < 3; ++i) test(a.axis[i]);
    for (int i = 0; i < 3; ++i) test(b.axis[i]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) test(glm::cross(a.axis[i], b.axis[j]));
    // An estimate of the contact point: halfway between the point of each box nearest to the
    // other's centre.
    c.point = (ClosestOnBox(b, a.center) + ClosestOnBox(a, b.center)) * 0.5f;
    return c;
}

ContactInfo Contact(const ColliderShape& a, const ColliderShape& b) {
    using K = ColliderShape::Kind;
    if (a.kind == K::Capsule && b.kind == K::Capsule) return CapsuleCapsule(a, b);
    if (a.kind == K::Capsule) return CapsuleBox(a, b);
    // CapsuleBox wants the capsule first, so its normal pushes b out of a here and must be flipped
    // to keep the rule that it pushes a out of b.
    if (b.kind == K::Capsule) {
        ContactInfo c = CapsuleBox(b, a);
        c.normal = -c.normal;
        return c;
    }
    return BoxBox(a, b);
}

// ---- rays (unit direction) against shapes; false when the origin is inside ----

bool RaySphere(const Vector3& o, const Vector3& d, const Vector3& center, float r, float& t) {
    // Solves t*t + 2*b*t + c = 0, which holds because d has unit length, and takes the nearer
    // root. A ray aimed at a sphere of radius 1 from 5 units away has b = -5, c = 24 and disc = 1,
    // so t = 4.
    const Vector3 m = o - center;
    const float b = glm::dot(m, d);
    const float c = glm::dot(m, m) - r * r;
    // The origin is outside the sphere and the ray leads away from its centre.
    if (c > 0.0f && b > 0.0f) return false;
    const float disc = b * b - c;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    // A negative nearer root here means that the ray starts inside, which counts as no hit.
    return t >= 0.0f;
}

bool RayCapsule(const Vector3& o, const Vector3& d, const Vector3& a, const Vector3& b, float r, float& tOut,
                Vector3& normal) {
    // Written as a negated comparison so that a NaN radius is refused too; the normals below are
    // divided by r.
    if (!(r > 0.0f)) return false;
    if (glm::length(o - ClosestOnSegment(o, a, b)) < r) return false;
    bool hit = false;
    float best = Mathf::Infinity;
    float t = 0.0f;
    // The ends are tested as whole spheres. Their inner halves lie within the capsule, where a ray
    // from outside cannot arrive before it has crossed the true surface, so the nearest hit is
    // still right.
    for (const Vector3& end : {a, b}) {
        if (RaySphere(o, d, end, r, t) && t < best) {
            best = t;
            normal = (o + d * t - end) / r;
            hit = true;
        }
    }
    const Vector3 ab = b - a;
    const float len = glm::length(ab);
    if (len > kEps) {
        const Vector3 u = ab / len;
        const Vector3 oc = o - a;
        // Removing the part along the axis turns the side of the capsule into a circle of radius
        // r. The remaining direction is no longer of unit length, so the quadratic keeps its
        // leading factor qa.
        const Vector3 dPerp = d - u * glm::dot(d, u);
        const Vector3 ocPerp = oc - u * glm::dot(oc, u);
        const float qa = glm::dot(dPerp, dPerp);
        const float qb = glm::dot(ocPerp, dPerp);
        const float qc = glm::dot(ocPerp, ocPerp) - r * r;
        const float disc = qb * qb - qa * qc;
        // With qa near zero the ray runs along the axis and can come in only through the end
        // spheres.
        if (qa > kEps && disc >= 0.0f) {
            t = (-qb - std::sqrt(disc)) / qa;
            // y is how far along the axis the hit lies. Outside 0 to len the endless cylinder was
            // hit beyond the capsule, and the end spheres decide.
            const float y = glm::dot(oc, u) + t * glm::dot(d, u);
            if (t >= 0.0f && y >= 0.0f && y <= len && t < best) {
                best = t;
                normal = (oc + d * t - u * y) / r;
                hit = true;
            }
        }
    }
    if (hit) tOut = best;
    return hit;
}

// In the box's coordinates the ray lies between each pair of opposite faces for a span of t; it
// hits if the latest entry comes no later than the earliest exit. From (-3, 0.5, 0) along +x into
// a box of half size 1, the x span is 2 to 4, so t = 2 and the normal is -x.
bool RayBox(const Vector3& o, const Vector3& d, const ColliderShape& box, float& tOut, Vector3& normal) {
    const Vector3 lo = BoxLocal(box, o);
    const Vector3 ld{glm::dot(d, box.axis[0]), glm::dot(d, box.axis[1]), glm::dot(d, box.axis[2])};
    if (std::fabs(lo.x) < box.half.x && std::fabs(lo.y) < box.half.y && std::fabs(lo.z) < box.half.z) return false;
    float tEnter = -Mathf::Infinity, tExit = Mathf::Infinity;
    int axis = -1;
    float sign = 1.0f;
    for (int i = 0; i < 3; ++i) {
        // Parallel to these two faces: the ray is either outside them for good, a miss, or between
        // them for good, and the axis sets no limit.
        if (std::fabs(ld[i]) < 1e-12f) {
            if (std::fabs(lo[i]) > box.half[i]) return false;
            continue;
        }
        float t1 = (-box.half[i] - lo[i]) / ld[i];
        float t2 = (box.half[i] - lo[i]) / ld[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tEnter) {
            tEnter = t1;
            axis = i;
            // A ray moving toward plus enters through the minus face, so the normal faces against
            // the movement.
            sign = ld[i] > 0.0f ? -1.0f : 1.0f;
        }
        tExit = std::min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    if (axis < 0 || tEnter < 0.0f) return false;
    tOut = tEnter;
    normal = box.axis[axis] * sign;
    return true;
}

bool RayShape(const Vector3& o, const Vector3& d, const ColliderShape& s, float& t, Vector3& normal) {
    if (s.kind == ColliderShape::Kind::Box) return RayBox(o, d, s, t, normal);
    return RayCapsule(o, d, s.a, s.b, s.radius, t, normal);
}

// A sphere of radius r swept from o along d: where it first touches the shape.
bool SweepShape(const Vector3& o, const Vector3& d, float r, const ColliderShape& s, float& tOut, Vector3& point,
                Vector3& normal) {
    // With no radius the sweep is a plain ray, and the hit point lies on the ray itself.
    if (r <= 0.0f) {
        if (!RayShape(o, d, s, tOut, normal)) return false;
        point = o + d * tOut;
        return true;
    }
    float best = Mathf::Infinity;
    float t = 0.0f;
    Vector3 n;
    if (s.kind == ColliderShape::Kind::Capsule) {
        // Sweeping a sphere is the same as casting a ray at the shape grown by r. A sphere that
        // overlaps the shape at the start reports no hit, just as a ray does from inside.
        if (glm::length(o - ClosestOnSegment(o, s.a, s.b)) < s.radius + r) return false;
        if (!RayCapsule(o, d, s.a, s.b, s.radius + r, t, n)) return false;
        best = t;
    } else {
        if (glm::length(o - ClosestOnBox(s, o)) < r) return false;
        // The box grown by r is three slabs and twelve rounded edges.
        for (int i = 0; i < 3; ++i) {
            // Each slab grows along one axis only. Growing all three at once would leave sharp
            // corners reaching further than r from the box.
            ColliderShape slab = s;
            slab.half[i] += r;
            if (RayBox(o, d, slab, t, n)) best = std::min(best, t);
        }
        for (int i = 0; i < 3; ++i) {
            // j and k are the other two axes. Their four sign pairs give the four edges parallel
            // to axis i, twelve over the whole loop, and the capsules' end spheres round off the
            // corners.
            const int j = (i + 1) % 3, k = (i + 2) % 3;
            for (float sj : {-1.0f, 1.0f})
                for (float sk : {-1.0f, 1.0f}) {
                    const Vector3 base = s.center + s.axis[j] * (sj * s.half[j]) + s.axis[k] * (sk * s.half[k]);
                    const Vector3 ea = base - s.axis[i] * s.half[i], eb = base + s.axis[i] * s.half[i];
                    if (RayCapsule(o, d, ea, eb, r, t, n)) best = std::min(best, t);
                }
        }
        if (!std::isfinite(best)) return false;
    }
    tOut = best;
    // The centre of the sphere at first contact. The normal runs from the shape's nearest point to
    // this centre, and falls back to facing the movement when the two coincide.
    const Vector3 c = o + d * best;
    if (s.kind == ColliderShape::Kind::Capsule) {
        const Vector3 q = ClosestOnSegment(c, s.a, s.b);
        const float len = glm::length(c - q);
        normal = len > kEps ? (c - q) / len : -d;
        point = q + normal * s.radius;
    } else {
        point = ClosestOnBox(s, c);
        const float len = glm::length(c - point);
        normal = len > kEps ? (c - point) / len : -d;
    }
    return true;
}

// The range check comes first because shifting by 32 or more is undefined, and the unsigned shift
// keeps layer 31 well defined. Mask 5 has bits 0 and 2 set, so it takes in layer 2 but not layer
// 1.
bool LayerInMask(int layer, int mask) {
    if (layer < 0 || layer > 31) return false;
    return (static_cast<unsigned>(mask) & (1u << layer)) != 0;
}

// Needs a collider attached to a game object, which the colliders from ActiveColliders are.
bool Selectable(const Collider* c, int layerMask, bool hitTriggers) {
    return (hitTriggers || !c->isTrigger) && LayerInMask(c->gameObject()->layer, layerMask);
}

// The behaviours of `go` whose type has the callback `bit`, enabled or not.
void AddReceivers(const GameObject* go, unsigned bit, std::vector<Ref<Behaviour>>& out) {
    // The cast to Behaviour is unchecked, so a component that is not a Behaviour must not report
    // callback bits.
    for (const auto& c : go->components())
        if ((c->physicsCallbacks() & bit) && !c->destroyPending()) out.emplace_back(static_cast<Behaviour*>(c.get()));
}

// Returns a separate list of handles, so a callback may add or remove components while Deliver
// walks it. The body's object is added only if it differs from the collider's own, which keeps a
// behaviour from being called twice.
std::vector<Ref<Behaviour>> Receivers(const Collider* c, unsigned bit) {
    std::vector<Ref<Behaviour>> out;
    GameObject* go = c->gameObject();
    if (!go || !go->activeInHierarchy()) return out;
    AddReceivers(go, bit, out);
    if (Rigidbody* rb = c->attachedRigidbody(); rb && rb->gameObject() != go) AddReceivers(rb->gameObject(), bit, out);
    return out;
}

// Calls `call` on the behaviours of self's side, passing the other collider. The cached callback
// bits are checked first, so a pair nobody listens to costs no list.
template <class F>
void Deliver(const char* step, unsigned bit, const Ref<Collider>& self, const Ref<Collider>& other, F&& call) {
    if (!self || !other || !(self->receiverCallbacks() & bit)) return;
    for (const Ref<Behaviour>& r : Receivers(self.get(), bit)) {
        // An earlier callback in this loop may have destroyed the receiver or the other collider,
        // so both are checked again before each call.
        if (!r || !other) continue;
        // A std::exception ends only the callback that threw it; it is logged and the remaining
        // receivers still get theirs.
        try {
            call(r.get(), other.get());
        } catch (const std::exception& e) {
            LogError(std::string(step) + " of " + r->GetTypeName() + " on '" + r->name + "' failed: " + e.what());
        }
    }
}

Vector3 VelocityOf(const Rigidbody* rb) { return rb ? rb->velocity : Vector3(0.0f); }

// Tells which bodies the contact response may move. A collider without a body, or with a kinematic
// or inactive one, stays put and counts as immovable.
bool IsDynamic(const Rigidbody* rb) { return rb && !rb->isKinematic && rb->gameObject()->activeInHierarchy(); }

}  // namespace

// ---------------------------------------------------------------- small types

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

// A collider on a child object answers with the object that carries the body, the one that
// actually moves.
GameObject* Collision::gameObject() const {
    if (rigidbody) return rigidbody->gameObject();
    return collider ? collider->gameObject() : nullptr;
}
Transform* Collision::transform() const {
    GameObject* go = gameObject();
    return go ? go->transform() : nullptr;
}

bool Bounds::Contains(const Vector3& p) const {
    const Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}
// Boxes that just touch count as intersecting. With a NaN coordinate some comparison is false, so
// such a box meets nothing; Step depends on that.
bool Bounds::Intersects(const Bounds& o) const {
    const Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
}

namespace {
// The axis-aligned box around a shape.
Bounds BoundsOf(const ColliderShape& s) {
    // Each box axis adds its share along world axis j. A box of half size 1 turned 45 degrees
    // about y reaches 0.707 + 0.707 = 1.414 along x. The extents must start at zero, as they are
    // summed in place.
    Bounds b;
    if (s.kind == ColliderShape::Kind::Box) {
        b.center = s.center;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) b.extents[j] += std::fabs(s.axis[i][j]) * s.half[i];
    } else {
        const Vector3 lo = glm::min(s.a, s.b) - Vector3(s.radius), hi = glm::max(s.a, s.b) + Vector3(s.radius);
        b.center = (lo + hi) * 0.5f;
        b.extents = (hi - lo) * 0.5f;
    }
    return b;
}
}  // namespace

// ---------------------------------------------------------------- colliders

Collider::Collider() {
    // Constructed without a current engine, a collider is in no world's list and stays invisible
    // to queries and steps.
    if (Engine::HasCurrent()) PhysicsWorld::Get().Track(this);
}
// The cached body and callback bits are not copied, so the copy looks them up from its own place
// in the scene.
Collider::Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), enabled_(o.enabled_) {
    if (Engine::HasCurrent()) PhysicsWorld::Get().Track(this);
}

bool Collider::isActive() const { return enabled_ && gameObject() && gameObject()->activeInHierarchy(); }

// Searches the parents again only after GameObject::StructureVersion has changed or the remembered
// body is gone, since queries and steps ask for it often.
Rigidbody* Collider::attachedRigidbody() const {
    if (!gameObject()) return nullptr;
    const std::uint64_t version = GameObject::StructureVersion();
    if (bodyVersion_ == version) {
        // Null when there was none; a body destroyed or marked since is looked for again.
        Rigidbody* rb = body_.get();
        if (!rb ? !bodyFound_ : !rb->destroyPending()) return rb;
    }
    Rigidbody* rb = gameObject()->GetComponentInParent<Rigidbody>();
    body_ = rb;
    // Separates two meanings of a null handle: false says that there was no body, true that there
    // was one and it has died since, which calls for a new search.
    bodyFound_ = rb != nullptr;
    bodyVersion_ = version;
    return rb;
}

// Collects the callback bits of the same objects that Receivers visits. The two must agree: a bit
// missing here makes Deliver skip a behaviour that Receivers would have found.
unsigned Collider::receiverCallbacks() const {
    const std::uint64_t version = GameObject::StructureVersion();
    if (receiversVersion_ == version) return receivers_;
    unsigned bits = 0;
    if (const GameObject* go = gameObject()) {
        for (const auto& c : go->components()) bits |= c->physicsCallbacks();
        if (const Rigidbody* rb = attachedRigidbody(); rb && rb->gameObject() != go)
            for (const auto& c : rb->gameObject()->components()) bits |= c->physicsCallbacks();
    }
    receivers_ = bits;
    receiversVersion_ = version;
    return bits;
}

Bounds Collider::bounds() const { return BoundsOf(WorldShape()); }

Vector3 Collider::ClosestPoint(const Vector3& p) const { return ClosestOnShape(WorldShape(), p); }

// `hit` is written only on success. The direction is normalised so that t is a distance, and a NaN
// maxDistance is refused by the negated comparison.
bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    const Vector3 d = Normalized(ray.direction);
    if (d == Vector3(0.0f) || !Finite(ray.origin) || !(maxDistance >= 0.0f)) return false;
    float t = 0.0f;
    Vector3 n;
    if (!RayShape(ray.origin, d, WorldShape(), t, n) || t > maxDistance) return false;
    hit.collider = const_cast<Collider*>(this);
    hit.distance = t;
    hit.point = ray.origin + d * t;
    hit.normal = n;
    return true;
}

ColliderShape SphereCollider::WorldShape() const {
    // The list holds the fields that MakeShape reads. A new field that affects the shape has to be
    // added to it, or a change of that field alone could leave an old shape in use.
    return CachedShape({center.x, center.y, center.z, radius}, [this] { return MakeShape(); });
}
ColliderShape SphereCollider::MakeShape() const {
    const Transform* t = transform();
    const Vector3 s = t->lossyScale();
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Capsule;
    shape.a = shape.b = t->TransformPoint(center);
    // A sphere stays round under uneven scale by taking the largest factor: radius 0.5 with scale
    // (1, 2, -3) gives 1.5.
    shape.radius = std::fabs(radius) * std::max(std::fabs(s.x), MaxAbs(s.y, s.z));
    return shape;
}

ColliderShape BoxCollider::WorldShape() const {
    return CachedShape({center.x, center.y, center.z, size.x, size.y, size.z}, [this] { return MakeShape(); });
}
ColliderShape BoxCollider::MakeShape() const {
    const Transform* t = transform();
    const Vector3 s = t->lossyScale();
    const Quaternion q = t->rotation();
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Box;
    shape.center = t->TransformPoint(center);
    shape.axis[0] = q * Vector3(1, 0, 0);
    shape.axis[1] = q * Vector3(0, 1, 0);
    shape.axis[2] = q * Vector3(0, 0, 1);
    // The absolute value keeps mirrored objects valid: size 2 with scale -3 gives a half size of
    // 3, where a negative one would break the clamping in ClosestOnBox.
    shape.half = glm::abs(size * s) * 0.5f;
    return shape;
}

ColliderShape CapsuleCollider::WorldShape() const {
    return CachedShape({center.x, center.y, center.z, radius, height, static_cast<float>(direction)},
                       [this] { return MakeShape(); });
}
ColliderShape CapsuleCollider::MakeShape() const {
    int axis = direction;
    if (axis < 0 || axis > 2) {
        if (warnedOnce().First("direction"))
            LogWarning("CapsuleCollider on '" + name + "': direction " + std::to_string(direction) +
                       " is not 0, 1 or 2; using 1 (Y)");
        axis = 1;
    }
    const Transform* t = transform();
    const Vector3 s = glm::abs(t->lossyScale());
    // The two axes across the capsule, found by wrapping round: for axis 1 they are 2 and 0. The
    // larger scale of the two sets the radius.
    const float r = std::fabs(radius) * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    // The height includes both round ends, so the radius is taken off. Height 2 and radius 0.5 put
    // the ends 0.5 from the centre; height 0.8 would give -0.1, which becomes 0 and leaves a
    // sphere.
    const float halfLength = std::max(std::fabs(height) * s[axis] * 0.5f - r, 0.0f);
    Vector3 localAxis(0.0f);
    localAxis[axis] = 1.0f;
    const Vector3 worldAxis = t->rotation() * localAxis;
    const Vector3 c = t->TransformPoint(center);
    ColliderShape shape;
    shape.kind = ColliderShape::Kind::Capsule;
    shape.a = c - worldAxis * halfLength;
    shape.b = c + worldAxis * halfLength;
    shape.radius = r;
    return shape;
}

// ---------------------------------------------------------------- rigid bodies

Rigidbody::Rigidbody() {
    if (Engine::HasCurrent()) PhysicsWorld::Get().Track(this);
}
// Velocities are copied, but pushes not yet applied and a waiting MovePosition are not, so the
// copy starts with nothing pending.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass(o.mass),
      drag(o.drag),
      angularDrag(o.angularDrag),
      useGravity(o.useGravity),
      isKinematic(o.isKinematic),
      velocity(o.velocity),
      angularVelocity(o.angularVelocity) {
    if (Engine::HasCurrent()) PhysicsWorld::Get().Track(this);
}

// Only collects the push; Integrate turns it into velocity at the next step and then clears it. A
// NaN let in here would spread to the velocity and from there to the position.
void Rigidbody::AddForce(const Vector3& f, ForceMode mode) {
    if (!Finite(f)) {
        LogWarning("Rigidbody on '" + name + "': a force that is not a number was ignored");
        return;
    }
    linear_.Add(f, mode);
}

// Turned to world space with the rotation at the time of the call; a later turn before the step
// does not redirect it.
void Rigidbody::AddRelativeForce(const Vector3& f, ForceMode mode) { AddForce(transform()->rotation() * f, mode); }

void Rigidbody::AddTorque(const Vector3& t, ForceMode mode) {
    if (!Finite(t)) {
        LogWarning("Rigidbody on '" + name + "': a torque that is not a number was ignored");
        return;
    }
    angular_.Add(t, mode);
}

// The four kinds are summed apart because mass and step length come in only when Integrate applies
// them.
void Rigidbody::Pushes::Add(const Vector3& v, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: force += v; break;
        case ForceMode::Acceleration: acceleration += v; break;
        case ForceMode::Impulse: impulse += v; break;
        case ForceMode::VelocityChange: velocityChange += v; break;
    }
}

// The push fades in a straight line to nothing at the radius: force 100, radius 10 and distance 4
// give 60. A radius of zero or less means full strength at every distance. upwardsModifier lowers
// only the point the push seems to come from, not the one the distance is measured to.
void Rigidbody::AddExplosionForce(float force, const Vector3& at, float radius, float upwardsModifier, ForceMode mode) {
    const Vector3 p = position();
    const float dist = glm::length(p - at);
    if (radius > 0.0f && dist > radius) return;
    const float falloff = radius > 0.0f ? 1.0f - dist / radius : 1.0f;
    const Vector3 from = at - Vector3(0.0f, upwardsModifier, 0.0f);
    AddForce(Normalized(p - from) * (force * falloff), mode);
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (!Finite(p)) {
        LogWarning("Rigidbody on '" + name + "': MovePosition to a point that is not a number was ignored");
        return;
    }
    // Waits for the next step; a second call before then replaces the first.
    movePosition_ = p;
}

Vector3 Rigidbody::position() const { return transform()->position(); }

// ---------------------------------------------------------------- the world

PhysicsWorld& PhysicsWorld::Get() { return Engine::Current().GetSystem<PhysicsWorld>(); }

// These static functions pass on to the current engine's world, so each needs an engine to be
// running.
Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity; }
void Physics::SetGravity(const Vector3& g) { PhysicsWorld::Get().gravity = g; }

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers) {
    return PhysicsWorld::Get().Raycast(ray, hit, maxDistance, layerMask, hitTriggers);
}
bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, bool hitTriggers) {
    Ray r;
    r.origin = origin;
    r.direction = direction;
    return PhysicsWorld::Get().Raycast(r, hit, maxDistance, layerMask, hitTriggers);
}
std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
    return PhysicsWorld::Get().RaycastAll(ray, maxDistance, layerMask, hitTriggers);
}
bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                         bool hitTriggers) {
    return PhysicsWorld::Get().SphereCast(ray, radius, hit, maxDistance, layerMask, hitTriggers);
}
std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask, bool hitTriggers) {
    return PhysicsWorld::Get().OverlapSphere(center, radius, layerMask, hitTriggers);
}

void PhysicsWorld::Track(Collider* c) { colliders_.emplace_back(c); }
// This can grow the list while Step is going through it, which is why Step goes by index and not
// by iterator.
void PhysicsWorld::Track(Rigidbody* rb) { bodies_.emplace_back(rb); }

// Sweeps out dead handles, then returns plain pointers in the order of tracking. They hold only
// until a collider is destroyed, so Step finishes with them before it runs callbacks.
std::vector<Collider*> PhysicsWorld::ActiveColliders() {
    std::erase_if(colliders_, [](const Ref<Collider>& r) { return !r; });
    std::vector<Collider*> out;
    out.reserve(colliders_.size());
    for (const auto& r : colliders_)
        if (r->isActive()) out.push_back(r.get());
    return out;
}

// A ray that is malformed gets a warning; a negative maxDistance quietly hits nothing, and
// infinity is accepted.
bool PhysicsWorld::CheckRay(const Ray& ray, float& maxDistance, const char* what) {
    if (Normalized(ray.direction) == Vector3(0.0f) || !Finite(ray.origin) || !Finite(ray.direction) ||
        std::isnan(maxDistance)) {
        WarnOnce(warned_, "ray", std::string("Physics.") + what, "the ray has no direction or is not a number; nothing is hit");
        return false;
    }
    return maxDistance >= 0.0f;
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers) {
    if (!CheckRay(ray, maxDistance, "Raycast")) return false;
    const Vector3 d = Normalized(ray.direction);
    bool found = false;
    float best = maxDistance;
    for (Collider* c : ActiveColliders()) {
        if (!Selectable(c, layerMask, hitTriggers)) continue;
        float t = 0.0f;
        Vector3 n;
        // The first hit may lie exactly at maxDistance. After that only a strictly nearer one
        // replaces it, so on a tie the collider tracked earlier wins.
        if (RayShape(ray.origin, d, c->WorldShape(), t, n) && (t < best || (!found && t <= best))) {
            best = t;
            found = true;
            hit.collider = c;
            hit.distance = t;
            hit.point = ray.origin + d * t;
            hit.normal = n;
        }
    }
    return found;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers) {
    std::vector<RaycastHit> out;
    if (!CheckRay(ray, maxDistance, "RaycastAll")) return out;
    const Vector3 d = Normalized(ray.direction);
    for (Collider* c : ActiveColliders()) {
        if (!Selectable(c, layerMask, hitTriggers)) continue;
        float t = 0.0f;
        Vector3 n;
        if (RayShape(ray.origin, d, c->WorldShape(), t, n) && t <= maxDistance)
            out.push_back(RaycastHit{c, ray.origin + d * t, n, t});
    }
    // A stable sort, so hits at equal distance stay in the order of tracking.
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return out;
}

// The distance reported is how far the sphere's centre travels, not how far off the hit point is:
// a sphere of radius 1 sent straight at a wall 5 away reports 4, with the point on the wall. A
// negative radius is treated as 0, which makes it a ray.
bool PhysicsWorld::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                              bool hitTriggers) {
    if (!CheckRay(ray, maxDistance, "SphereCast")) return false;
    if (!std::isfinite(radius)) {
        Warn("Physics.SphereCast", "the radius is not a number; nothing is hit");
        return false;
    }
    const Vector3 d = Normalized(ray.direction);
    bool found = false;
    float best = maxDistance;
    for (Collider* c : ActiveColliders()) {
        if (!Selectable(c, layerMask, hitTriggers)) continue;
        float t = 0.0f;
        Vector3 p, n;
        if (SweepShape(ray.origin, d, std::max(radius, 0.0f), c->WorldShape(), t, p, n) &&
            (t < best || (!found && t <= best))) {
            best = t;
            found = true;
            hit = RaycastHit{c, p, n, t};
        }
    }
    return found;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   bool hitTriggers) {
    std::vector<Collider*> out;
    if (!Finite(center) || !std::isfinite(radius)) {
        Warn("Physics.OverlapSphere", "the centre or radius is not a number; nothing overlaps");
        return out;
    }
    // The probe is a sphere, both ends at the centre. A depth of exactly zero counts, so a
    // collider that is just touched is included.
    ColliderShape probe;
    probe.a = probe.b = center;
    probe.radius = std::max(radius, 0.0f);
    for (Collider* c : ActiveColliders())
        if (Selectable(c, layerMask, hitTriggers) && Contact(probe, c->WorldShape()).depth >= 0.0f) out.push_back(c);
    return out;
}

// Updates the velocity first and moves by the new value. From rest with gravity -10, no drag and
// dt 0.02, the velocity becomes -0.2 and the body moves -0.004 in the same step.
void PhysicsWorld::Integrate(Rigidbody* rb, float dt) {
    Transform* t = rb->transform();
    auto clear = [rb] {
        rb->linear_ = rb->angular_ = Rigidbody::Pushes{};
        rb->movePosition_.reset();
    };
    // A kinematic body moves only by MovePosition. Pushes it received are dropped, so they do not
    // burst out if it becomes dynamic later.
    if (rb->isKinematic) {
        if (rb->movePosition_) t->SetPosition(*rb->movePosition_);
        clear();
        return;
    }
    float m = rb->mass;
    // The negated comparison catches NaN as well. Only the local value is replaced; the mass field
    // keeps what was set.
    if (!(m > 0.0f) || !std::isfinite(m)) {
        if (rb->warnedOnce().First("mass"))
            LogWarning("Rigidbody on '" + rb->name + "': mass " + FloatToText(m) + " is not positive; using 1");
        m = 1.0f;
    }
    Vector3 v = rb->linear_.Applied(rb->velocity, m, dt);
    if (rb->useGravity) v += gravity * dt;
    // The limit at 0 stops strong drag from reversing the motion: drag 2 at dt 0.02 keeps 0.96 of
    // the speed, while drag 100 would give a factor of -1.
    v *= std::max(0.0f, 1.0f - rb->drag * dt);
    // The plain mass serves for turning too; the body's shape does not enter into it.
    Vector3 w = rb->angular_.Applied(rb->angularVelocity, m, dt);
    w *= std::max(0.0f, 1.0f - rb->angularDrag * dt);
    // Finite pushes can still add up to an infinite velocity, so the result is checked before it
    // reaches the transform.
    if (!Finite(v) || !Finite(w)) {
        LogWarning("Rigidbody on '" + rb->name + "': its velocity is not a number; it is stopped");
        v = w = Vector3(0.0f);
    }
    rb->velocity = v;
    rb->angularVelocity = w;
    // A waiting MovePosition takes the place of this step's movement, while the velocity is kept
    // for the next one.
    if (rb->movePosition_) t->SetPosition(*rb->movePosition_);
    else t->SetPosition(t->position() + v * dt);
    // w points along the axis of rotation and its length is the speed in radians per second, hence
    // the conversion to degrees. Multiplying on the left turns about world axes, and normalising
    // stops rounding from building up.
    const float turn = glm::length(w) * dt;
    if (turn > 0.0f) t->SetRotation(Normalized(AngleAxis(turn * Mathf::Rad2Deg, w) * t->rotation()));
    clear();
}

void PhysicsWorld::FixedStep(float dt) { Step(dt); }

// The phases depend on their order: shapes are taken after all bodies have moved, and callbacks
// come last because they may destroy what the earlier phases hold by plain pointer.
void PhysicsWorld::Step(float dt) {
    // 1. Bodies.
    std::erase_if(bodies_, [](const Ref<Rigidbody>& r) { return !r; });
    // The bodies there at the start: one made during the loop waits for the next step.
    for (std::size_t i = 0, n = bodies_.size(); i < n; ++i) {
        Rigidbody* rb = bodies_[i].get();
        if (!rb || !rb->gameObject() || !rb->gameObject()->activeInHierarchy()) continue;
        // Constant forces are added just before Integrate, so they act in this very step.
        const auto& components = rb->gameObject()->components();
        for (std::size_t k = 0; k < components.size(); ++k) {
            auto* cf = ComponentAs<ConstantForce>(components[k].get());
            if (!cf || cf->destroyPending() || !cf->isActiveAndEnabled()) continue;
            rb->AddForce(cf->force);
            rb->AddRelativeForce(cf->relativeForce);
            rb->AddTorque(cf->torque);
            rb->AddTorque(rb->transform()->rotation() * cf->relativeTorque);
        }
        Integrate(rb, dt);
    }

    // 2. Shapes of the colliders taking part, and the pairs that touch.
    struct Entry {
        Collider* c;
        ColliderShape shape;
        Bounds box;
        Rigidbody* rb;
    };
    const std::vector<Collider*> active = ActiveColliders();
    std::vector<Entry> entries;
    entries.reserve(active.size());
    for (Collider* c : active) {
        Entry e{c, c->WorldShape(), {}, c->attachedRigidbody()};
        e.box = BoundsOf(e.shape);
        // Widens the boxes so that a pair drifting slightly apart still reaches the exact test,
        // where a contact already known may be kept.
        e.box.extents += Vector3(kContactOffset);
        entries.push_back(e);
    }
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // By the boxes' left edges, ties in list order (as a stable sort, without
    // its buffer); a box that is not a number goes last, where it breaks no sweep.
    const auto left = [&entries](std::size_t i) {
        const float x = entries[i].box.min().x;
        // NaN compares false with everything, which would break the strict order std::sort
        // requires.
        return std::isnan(x) ? std::numeric_limits<float>::infinity() : x;
    };
    std::sort(order.begin(), order.end(), [&left](std::size_t x, std::size_t y) {
        const float ex = left(x), ey = left(y);
        return ex < ey || (ex == ey && x < y);
    });

    struct Touch {
        Key key;
        Pair pair;
        ContactInfo info;  // pushes pair.a out of pair.b
        Rigidbody *rbA, *rbB;
    };
    struct Overlap {
        Key key;
        Collider *a, *b;
    };
    std::vector<Overlap> overlaps;  // of trigger pairs
    std::vector<Touch> touches;
    for (std::size_t oi = 0; oi < order.size(); ++oi) {
        const Entry& e1 = entries[order[oi]];
        for (std::size_t oj = oi + 1; oj < order.size(); ++oj) {
            const Entry& e2 = entries[order[oj]];
            // The boxes are sorted by left edge, so once one starts beyond e1's right edge the
            // later ones do too. With x spans 0-2, 1-3 and 5-6, the first is tested against the
            // second and stops at the third.
            if (e2.box.min().x > e1.box.max().x) break;
            if (!e1.box.Intersects(e2.box)) continue;
            // Colliders of one object or one body form a single rigid whole and do not collide
            // with each other.
            if (e1.c->gameObject() == e2.c->gameObject() || (e1.rb && e1.rb == e2.rb)) continue;
            const bool trigger = e1.c->isTrigger || e2.c->isTrigger;
            // Neither side could be moved, so a solid pair like this is not recorded and causes no
            // callback.
            if (!trigger && !IsDynamic(e1.rb) && !IsDynamic(e2.rb)) continue;
            // Ordering by instance ID gives a pair the same key in each step, whichever box the
            // sweep reaches first. Matching against earlier steps rests on that.
            const bool firstIsA = e1.c->GetInstanceID() < e2.c->GetInstanceID();
            const Entry& A = firstIsA ? e1 : e2;
            const Entry& B = firstIsA ? e2 : e1;
            const Key key{A.c->GetInstanceID(), B.c->GetInstanceID()};
            const ContactInfo info = Contact(A.shape, B.shape);
            if (trigger) {
                if (info.depth >= 0.0f) overlaps.push_back(Overlap{key, A.c, B.c});
            } else {
                // A new contact needs a real touch, but a known one lasts until the gap exceeds
                // 0.01. Without this margin a resting body, pushed out to just touching, could
                // lose and regain contact and be reported as a new hit over and over. A depth of
                // -0.005 keeps an old contact and starts no new one.
                const float keep = contacts_.count(key) ? -kContactOffset : 0.0f;
                if (info.depth >= keep) touches.push_back(Touch{key, Pair{A.c, B.c}, info, A.rb, B.rb});
            }
        }
    }
    // Key order makes the result independent of the sweep and is what the pair lists and the walk
    // in phase 4 need.
    std::sort(touches.begin(), touches.end(), [](const Touch& x, const Touch& y) { return x.key < y.key; });
    std::sort(overlaps.begin(), overlaps.end(), [](const Overlap& x, const Overlap& y) { return x.key < y.key; });

    // 3. Solid contacts: note the new ones, then push moving bodies apart.
    struct Hit {
        Pair pair;
        Collision toA, toB;
    };
    std::vector<Hit> hits;
    PairList contactsNow;
    contactsNow.items.reserve(touches.size());
    for (Touch& t : touches) {
        contactsNow.items.emplace_back(t.key, t.pair);  // in key order: the touches are sorted
        // The velocities are noted before this pair's response below removes the approach speed.
        // Each side gets the other's velocity as seen from itself.
        if (!contacts_.count(t.key)) {
            Hit h{t.pair, {}, {}};
            h.toA = Collision{t.pair.b.get(), t.rbB, t.info.point, VelocityOf(t.rbB) - VelocityOf(t.rbA)};
            h.toB = Collision{t.pair.a.get(), t.rbA, t.info.point, VelocityOf(t.rbA) - VelocityOf(t.rbB)};
            hits.push_back(h);
        }
        // Contacts kept across a small gap, or just touching, need no push.
        if (t.info.depth <= 0.0f) continue;
        const bool dynA = IsDynamic(t.rbA), dynB = IsDynamic(t.rbB);
        const Vector3 n = t.info.normal;
        // Two dynamic bodies share the push equally whatever their masses: a depth of 0.2 moves
        // each by 0.1. A single dynamic body takes all of it.
        const float shareA = dynA && dynB ? 0.5f : (dynA ? 1.0f : 0.0f);
        if (dynA) t.rbA->transform()->SetPosition(t.rbA->transform()->position() + n * (t.info.depth * shareA));
        if (dynB)
            t.rbB->transform()->SetPosition(t.rbB->transform()->position() - n * (t.info.depth * (1.0f - shareA)));
        const Vector3 rel = VelocityOf(t.rbA) - VelocityOf(t.rbB);
        const float closing = glm::dot(rel, n);
        // The normal points from B to A, so a negative value means that they are approaching.
        // Bodies already parting keep their velocities.
        if (closing < 0.0f) {
            if (dynA && dynB) {
                const float ma = t.rbA->mass > 0.0f ? t.rbA->mass : 1.0f;
                const float mb = t.rbB->mass > 0.0f ? t.rbB->mass : 1.0f;
                // The impulse that just stops the approach, with no bounce. For masses 1 and 3
                // closing at 4, j = 4 / (1 + 1/3) = 3; A changes by 3 and B by 1, together 4.
                const float j = -closing / (1.0f / ma + 1.0f / mb);
                t.rbA->velocity += n * (j / ma);
                t.rbB->velocity -= n * (j / mb);
            } else if (dynA) {
                // Removes the body's speed along the normal and leaves the sideways part, so it
                // slides on without friction.
                t.rbA->velocity -= n * glm::dot(t.rbA->velocity, n);
            } else if (dynB) {
                t.rbB->velocity -= n * glm::dot(t.rbB->velocity, n);
            }
        }
    }
    // Replaced before the callbacks run. A contact missing from the new list simply ends; no
    // callback is sent for it.
    contacts_ = std::move(contactsNow);

    // 4. Callbacks, with every collider re-checked before each one.
    // Both lists are in key order: one walk tells which pairs go on, and
    // those keep the handles they have.
    PairList triggersBefore = std::move(triggers_);
    triggers_.items.clear();
    triggers_.items.reserve(overlaps.size());
    std::vector<char> wasBefore(overlaps.size(), 0), goesOn(triggersBefore.items.size(), 0);
    for (std::size_t i = 0, j = 0; i < overlaps.size(); ++i) {
        auto& before = triggersBefore.items;
        while (j < before.size() && before[j].first < overlaps[i].key) ++j;
        // Example with plain numbers as keys: before 1, 3, 5 and now 3, 4, 5. The walk passes 1,
        // matches 3, finds 4 new and matches 5, so 1 gets an exit, 4 an enter, and 3 and 5 a stay.
        if (j < before.size() && before[j].first == overlaps[i].key) {
            wasBefore[i] = goesOn[j] = 1;
            // Moving empties the old entry. That does no harm because the exit loop reads only
            // entries whose goesOn is not set.
            triggers_.items.emplace_back(overlaps[i].key, std::move(before[j++].second));
        } else {
            triggers_.items.emplace_back(overlaps[i].key, Pair{overlaps[i].a, overlaps[i].b});
        }
    }
    // Refers to the live list, so a callback must not run another step.
    const PairList& now = triggers_;  // only a step changes it
    for (std::size_t j = 0; j < triggersBefore.items.size(); ++j)
        if (!goesOn[j]) {
            // A disabled collider is no longer among the active ones, so its pairs end here and
            // the other side hears of it. After a collider is destroyed its handle is null, and
            // Deliver sends nothing to either side.
            const Pair& p = triggersBefore.items[j].second;
            Deliver("Trigger exit", kTriggerExitBit, p.a, p.b, [](Behaviour* b, Collider* o) { b->OnTriggerExit(o); });
            Deliver("Trigger exit", kTriggerExitBit, p.b, p.a, [](Behaviour* b, Collider* o) { b->OnTriggerExit(o); });
        }
    for (std::size_t i = 0; i < now.items.size(); ++i)
        if (!wasBefore[i]) {
            const Pair& p = now.items[i].second;
            Deliver("Trigger enter", kTriggerEnterBit, p.a, p.b, [](Behaviour* b, Collider* o) { b->OnTriggerEnter(o); });
            Deliver("Trigger enter", kTriggerEnterBit, p.b, p.a, [](Behaviour* b, Collider* o) { b->OnTriggerEnter(o); });
        }
    for (std::size_t i = 0; i < now.items.size(); ++i)
        if (wasBefore[i]) {
            // A pair that began in this step got its enter above and has its first stay in the
            // next step.
            const Pair& p = now.items[i].second;
            Deliver("Trigger stay", kTriggerStayBit, p.a, p.b, [](Behaviour* b, Collider* o) { b->OnTriggerStay(o); });
            Deliver("Trigger stay", kTriggerStayBit, p.b, p.a, [](Behaviour* b, Collider* o) { b->OnTriggerStay(o); });
        }
    for (Hit& h : hits) {
        Deliver("Collision enter", kCollisionEnterBit, h.pair.a, h.pair.b, [&h](Behaviour* b, Collider*) { b->OnCollisionEnter(h.toA); });
        Deliver("Collision enter", kCollisionEnterBit, h.pair.b, h.pair.a, [&h](Behaviour* b, Collider*) { b->OnCollisionEnter(h.toB); });
    }
}

// ---------------------------------------------------------------- navigation

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!Finite(target)) {
        LogWarning("NavMeshAgent on '" + name + "': a destination that is not a number was ignored");
        return false;
    }
    // Only stores the target; Advance does the walking. True means that the target was accepted,
    // not that it can be reached.
    destination_ = target;
    hasPath_ = true;
    return true;
}

// Straight-line distance to the destination itself, so an agent that has arrived still reports
// about its stoppingDistance.
float NavMeshAgent::remainingDistance() const {
    return hasPath_ ? Distance(transform()->position(), destination_) : 0.0f;
}

bool NavMeshAgent::Warp(const Vector3& p) {
    if (!Finite(p)) {
        LogWarning("NavMeshAgent on '" + name + "': Warp to a point that is not a number was ignored");
        return false;
    }
    transform()->SetPosition(p);
    // Without this the agent would walk from its new place back to the old destination.
    ResetPath();
    return true;
}

void NavMeshAgent::ResetPath() {
    hasPath_ = false;
    velocity_ = Vector3(0.0f);
}

void NavMeshAgent::OnEnable() { Engine::Current().GetSystem<Navigation>().Add(this); }
// The path is kept, so an agent enabled again goes on to its destination.
void NavMeshAgent::OnDisable() {
    velocity_ = Vector3(0.0f);
    Engine::Current().GetSystem<Navigation>().Remove(this);
}

void NavMeshAgent::Advance(float dt) {
    // Cleared first, so that each early return below leaves an agent that reports standing still.
    velocity_ = Vector3(0.0f);
    if (!hasPath_ || isStopped || dt <= 0.0f) return;
    Transform* t = transform();
    const Vector3 pos = t->position();
    const Vector3 to = destination_ - pos;
    const float dist = glm::length(to);
    // The separate test for zero matters when stoppingDistance is negative: it prevents the
    // division by dist below.
    if (dist <= stoppingDistance || dist == 0.0f) return;
    const float stop = std::max(stoppingDistance, 0.0f);
    // An infinite or NaN speed counts as 0, which keeps the agent where it is.
    const float step = std::isfinite(speed) ? std::max(speed, 0.0f) * dt : 0.0f;
    if (step <= 0.0f) return;
    const Vector3 dir = to / dist;
    // The last step lands exactly: on the destination, or stoppingDistance short of it.
    const bool arrives = dist - stop - step <= 1e-5f;
    // With distance 5, stop 1 and a step of 3, the agent moves 3. At distance 2 the next step
    // would overshoot, so it moves only 1, and velocity_ shows that shorter way.
    const float travel = arrives ? dist - stop : step;
    t->SetPosition(arrives ? (stop > 0.0f ? destination_ - dir * stop : destination_) : pos + dir * travel);
    velocity_ = dir * (travel / dt);
    if (updateRotation) {
        // Height is left out so that the agent turns without tilting. Movement straight up or down
        // has no heading and leaves the rotation alone.
        const Vector3 flat(dir.x, 0.0f, dir.z);
        if (glm::length(flat) > kEps)
            t->SetRotation(RotateTowards(t->rotation(), LookRotation(flat), std::max(angularSpeed, 0.0f) * dt));
    }
}

// Adding an agent twice has no effect; otherwise it would advance twice per tick.
void Navigation::Add(NavMeshAgent* a) {
    for (const auto& r : agents_)
        if (r.get() == a) return;
    agents_.emplace_back(a);
}
void Navigation::Remove(NavMeshAgent* a) {
    std::erase_if(agents_, [a](const Ref<NavMeshAgent>& r) { return !r || r.get() == a; });
}

void Navigation::AdvanceTweens(float dt) {
    std::erase_if(agents_, [](const Ref<NavMeshAgent>& r) { return !r; });
    // Walks a copy, so the list may change during the loop. Each handle is checked again just
    // before use.
    const std::vector<Ref<NavMeshAgent>> agents = agents_;
    for (const auto& r : agents)
        if (r && r->isActiveAndEnabled()) r->Advance(dt);
}

// ---------------------------------------------------------------- registration

struct PhysicsRegistration {
    static bool Run() {
        // The strings are the registered names and stand apart from the C++ ones: enabled_ goes by
        // "enabled".
        Register<Collider, Component>("Collider")
            .Field("enabled", &Collider::enabled_)
            .Field("isTrigger", &Collider::isTrigger);
        return true;
    }
};
namespace {
// Initialising this constant is what runs the registration. Statics of one file are initialised
// from top to bottom, so Collider comes ahead of those defined further down.
[[maybe_unused]] const bool kColliderRegistered = PhysicsRegistration::Run();
}

KELD_REGISTER(SphereCollider, Collider).Field("center", &SphereCollider::center).Field("radius", &SphereCollider::radius);
KELD_REGISTER(BoxCollider, Collider).Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
KELD_REGISTER(CapsuleCollider, Collider)
    .Field("center", &CapsuleCollider::center)
    .Field("radius", &CapsuleCollider::radius)
    .Field("height", &CapsuleCollider::height)
    .Field("direction", &CapsuleCollider::direction);
// Pending pushes and a waiting MovePosition are not among the registered fields.
KELD_REGISTER(Rigidbody, Component)
    .Field("mass", &Rigidbody::mass)
    .Field("drag", &Rigidbody::drag)
    .Field("angularDrag", &Rigidbody::angularDrag)
    .Field("useGravity", &Rigidbody::useGravity)
    .Field("isKinematic", &Rigidbody::isKinematic)
    .Field("velocity", &Rigidbody::velocity)
    .Field("angularVelocity", &Rigidbody::angularVelocity);
KELD_REGISTER(ConstantForce, Behaviour)
    .Field("force", &ConstantForce::force)
    .Field("relativeForce", &ConstantForce::relativeForce)
    .Field("torque", &ConstantForce::torque)
    .Field("relativeTorque", &ConstantForce::relativeTorque);
// The destination and the path flag are not registered, only the settings are.
KELD_REGISTER(NavMeshAgent, Behaviour)
    .Field("speed", &NavMeshAgent::speed)
    .Field("angularSpeed", &NavMeshAgent::angularSpeed)
    .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
    .Field("isStopped", &NavMeshAgent::isStopped)
    .Field("updateRotation", &NavMeshAgent::updateRotation);

}  // namespace keld
