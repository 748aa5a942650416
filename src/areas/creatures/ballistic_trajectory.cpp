/*
 * Computes launch velocities that make a projectile meet a fixed or moving target, with y as the
 * upward axis and gravity given as a positive pull. The physical conditions are written as
 * polynomials in the flight time or solved directly as angles, and only real roots are used. The
 * solvers build on each other: the quartic one reduces its problem to a cubic and two quadratics.
 * Results carry a count or an ok flag, which callers must read first, because slots beyond the
 * count hold no solution.
 */
#include "areas/creatures/ballistic_trajectory.h"

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>
#include <limits>

namespace keld {

namespace {

constexpr double kBand = 1e-9;

// Zero relative to the size of the terms a value was computed from. With
// terms of order 1 this is the plain band; with small coefficients the plain
// band would swallow differences that still matter (or keep rounding noise
// that does not), so it follows the terms' size.
bool NearZero(double d, double scale) {
    // From scale 1 upwards the plain band applies; below it the band shrinks in step. With terms
    // near 1e-6 a value must be under 1e-15 to count as zero.
    if (BallisticTrajectory::IsZero(d) && scale >= 1.0) return true;
    return std::abs(d) < kBand * std::min(scale, 1.0);
}

// A few Newton steps on the normal-form polynomial, kept only while they
// reduce the residual: roots from the closed forms lose digits when roots
// lie close together or the coefficients are small.
double Polish(const double* c, int degree, double x) {
    // Evaluates the polynomial and its derivative in one pass. The derivative is updated first
    // because it needs p from before this step. For x² - 2 at 1.5 this gives p = 0.25 and d = 3,
    // so the next guess is about 1.4167.
    auto eval = [&](double v, double& d) {
        double p = c[0];
        d = 0.0;
        for (int i = 1; i <= degree; ++i) {
            d = d * v + p;
            p = p * v + c[i];
        }
        return p;
    };
    double d = 0.0;
    double r = eval(x, d);
    // A zero derivative ends the loop, since the step divides by it.
    for (int i = 0; i < 8 && r != 0.0 && d != 0.0; ++i) {
        const double next = x - r / d;
        double nd = 0.0;
        const double nr = eval(next, nd);
        // A step that does not shrink the residual is dropped along with the rest, so the result
        // is never worse than the starting value by that measure.
        if (!std::isfinite(nr) || std::abs(nr) >= std::abs(r)) break;
        x = next;
        r = nr;
        d = nd;
    }
    return x;
}

}  // namespace

bool BallisticTrajectory::IsZero(double d) { return d > -kBand && d < kBand; }

// Solves c0·x² + c1·x + c2 = 0 through x² + 2px + q, so c0 must not be zero. The larger root comes
// first: for 1, -3, 2 the half-coefficient p is -1.5, D is 0.25 and the roots are 2 and 1.
BallisticTrajectory::Roots BallisticTrajectory::SolveQuadric(double c0, double c1, double c2) {
    Roots roots;
    const double p = c1 / (2.0 * c0);
    const double q = c2 / c0;
    const double D = p * p - q;
    // Two roots this close are returned once, as a double root. The test precedes the one for
    // negative values, so a D just below zero from rounding still gives a root.
    if (IsZero(D)) {
        roots.s[0] = -p;
        roots.count = 1;
        return roots;
    }
    if (D < 0.0) return roots;
    const double w = std::sqrt(D);
    roots.s[0] = w - p;
    roots.s[1] = -w - p;
    roots.count = 2;
    return roots;
}

// Returns the distinct real roots, with at least s[0] filled in each branch, which SolveQuartic
// relies on. For x³ - 6x² + 11x - 6 the shifted form has p = -1/3 and q = 0; its roots 1, 0 and -1
// move back by 2 to 3, 2 and 1. c0 must not be zero.
BallisticTrajectory::Roots BallisticTrajectory::SolveCubic(double c0, double c1, double c2, double c3) {
    // 1. Normal form x³ + Ax² + Bx + C = 0.
    const double A = c1 / c0;
    const double B = c2 / c0;
    const double C = c3 / c0;

    // 2. x = y − A/3 gives y³ + 3py + 2q = 0.
    const double sqA = A * A;
    const double p = 0.3333333333333333 * (-0.3333333333333333 * sqA + B);
    const double q = 0.5 * (0.07407407407407407 * A * sqA - 0.3333333333333333 * A * B + C);
    const double cbP = p * p * p;
    const double D = q * q + cbP;
    // D is a sum that can cancel, so its nearness to zero is judged against the larger of its two
    // terms.
    const double scale = std::max(q * q, std::abs(cbP));

    Roots roots;
    std::array<double, 4>& s = roots.s;
    int num = 0;
    if (NearZero(D, scale)) {
        // The square root brings scale, which is the size of q², to the size of q. With q zero as
        // well, all three roots coincide.
        if (NearZero(q, std::sqrt(scale))) {
            s[0] = 0.0;
            num = 1;
        } else {
            const double u = std::cbrt(-q);
            s[0] = 2.0 * u;
            // This one is the double root. For y³ - 3y + 2, p is -1 and q is 1, so u is -1 and the
            // roots are -2 and 1.
            s[1] = -u;
            num = 2;
        }
    } else if (D < 0.0) {
        // A negative D means that p is negative and q² is smaller than -p³, so both square roots
        // are real and the argument of acos lies between -1 and 1.
        const double phi = 0.3333333333333333 * std::acos(-q / std::sqrt(-cbP));
        const double t = 2.0 * std::sqrt(-p);
        s[0] = t * std::cos(phi);
        s[1] = -t * std::cos(phi + 1.0471975511965976);
        s[2] = -t * std::cos(phi - 1.0471975511965976);
        num = 3;
    } else {
        const double w = std::sqrt(D);
        // One real root. cbrt accepts negative arguments, so the signs need no separate cases.
        s[0] = std::cbrt(w - q) - std::cbrt(w + q);
        num = 1;
    }

    // 3. Back to x, each root sharpened on the normal form.
    const double normal[4] = {1.0, A, B, C};
    const double sub = 0.3333333333333333 * A;
    for (int i = 0; i < num; ++i) s[i] = Polish(normal, 3, s[i] - sub);
    roots.count = num;
    return roots;
}

// Returns up to four real roots in no particular order, so a caller that needs the earliest must
// sort them. c0 must not be zero.
BallisticTrajectory::Roots BallisticTrajectory::SolveQuartic(double c0, double c1, double c2, double c3, double c4) {
    Roots roots;
    std::array<double, 4>& s = roots.s;

    // 1. Normal form x⁴ + Ax³ + Bx² + Cx + D = 0.
    const double A = c1 / c0;
    const double B = c2 / c0;
    const double C = c3 / c0;
    const double D = c4 / c0;

    // 2. x = y − A/4 gives y⁴ + py² + qy + r = 0.
    const double sqA = A * A;
    const double p = -0.375 * sqA + B;
    const double q = 0.125 * sqA * A - 0.5 * A * B + C;
    const double r = -0.01171875 * sqA * sqA + 0.0625 * sqA * B - 0.25 * A * C + D;
    // In terms of y, p is of second degree, q of third and r of fourth. The powers bring all three
    // to fourth degree, so that r is compared with like sizes.
    const double rScale = std::max({p * p, std::pow(std::abs(q), 4.0 / 3.0), std::abs(r)});

    int num = 0;
    if (NearZero(r, rScale)) {
        // 3. No absolute term: y (y³ + py + q) = 0.
        const Roots cubic = SolveCubic(1.0, 0.0, p, q);
        s[0] = cubic.s[0];
        s[1] = cubic.s[1];
        s[2] = cubic.s[2];
        num = cubic.count;
        // The cubic gives at most three roots, so this one still fits the four slots.
        s[num++] = 0.0;
    } else {
        // 4. Through the resolvent cubic.
        const double z = SolveCubic(1.0, -0.5 * p, -r, 0.5 * r * p - 0.125 * q * q).s[0];

        // With z from the resolvent, the quartic splits into y² ± vy + z ∓ u, where u² = z² - r
        // and v² = 2z - p. Values near zero are set to zero before the square root, and a clearly
        // negative one means no real split, hence no roots.
        double u = z * z - r;
        double v = 2.0 * z - p;
        if (NearZero(u, std::max(z * z, std::abs(r))))
            u = 0.0;
        else if (u > 0.0)
            u = std::sqrt(u);
        else
            return roots;
        if (NearZero(v, std::max(std::abs(2.0 * z), std::abs(p))))
            v = 0.0;
        else if (v > 0.0)
            v = std::sqrt(v);
        else
            return roots;

        // The sign of v follows q so that the two factors multiply back to the right linear term.
        // For x⁴ - 5x² + 4, z is 2, u is 0 and v is 3: this factor gives -1 and -2, the second one
        // 2 and 1.
        const Roots first = SolveQuadric(1.0, q < 0.0 ? -v : v, z - u);
        s[0] = first.s[0];
        s[1] = first.s[1];
        num = first.count;
        const Roots second = SolveQuadric(1.0, q < 0.0 ? v : -v, z + u);
        // Placed straight after the first factor's roots. If the second has none, the value
        // written here lies outside the count.
        s[num] = second.s[0];
        if (second.count > 1) s[num + 1] = second.s[1];
        num += second.count;
    }

    // 5. Back to x, each root sharpened on the normal form.
    const double normal[5] = {1.0, A, B, C, D};
    const double sub = 0.25 * A;
    for (int i = 0; i < num; ++i) s[i] = Polish(normal, 4, s[i] - sub);
    roots.count = num;
    return roots;
}

// The ground distance covered by a launch at 45 degrees, where c is both sine and cosine. At speed
// 10, gravity 10 and height 0 it is 10, the same as speed squared over gravity.
float BallisticTrajectory::ballistic_range(float speed, float gravity, float initial_height) {
    const float c = 0.70710677f;
    return (speed * c / gravity) * (speed * c + std::sqrt(speed * speed * c * c + 2.0f * gravity * initial_height));
}

BallisticTrajectory::Arcs BallisticTrajectory::solve_ballistic_arc(Vector3 proj_pos, float proj_speed, Vector3 target,
                                                                   float gravity) {
    Arcs arcs;

    const Vector3 diff = target - proj_pos;
    const Vector3 ground(diff.x, 0.0f, diff.z);
    const float x = Magnitude(ground);
    const float y = diff.y;

    const float v2 = proj_speed * proj_speed;
    // The part under the root of the launch angle formula. With speed 10, gravity 10 and a target
    // 5 away at the same height it is 7500, which leads to angles of 15 and 75 degrees.
    float root = v2 * v2 - gravity * (gravity * x * x + 2.0f * y * v2);
    if (root < 0.0f) return arcs;  // out of reach

    root = std::sqrt(root);
    // atan2 takes the two parts separately, so a target straight above, where x is zero, needs no
    // division.
    const float low = std::atan2(v2 - root, gravity * x);
    const float high = std::atan2(v2 + root, gravity * x);

    const Vector3 dir = Normalized(ground);
    const Vector3 up(0.0f, 1.0f, 0.0f);
    arcs.s0 = dir * std::cos(low) * proj_speed + up * std::sin(low) * proj_speed;
    arcs.count = 1;
    // At the very edge of the reach both angles coincide, as at distance 10 in the example above,
    // where both are 45 degrees; the arc is then returned once.
    if (low == high) return arcs;
    arcs.s1 = dir * std::cos(high) * proj_speed + up * std::sin(high) * proj_speed;
    arcs.count = 2;
    return arcs;
}

BallisticTrajectory::Arcs BallisticTrajectory::solve_ballistic_arc(Vector3 proj_pos, float proj_speed,
                                                                   Vector3 target_pos, Vector3 target_velocity,
                                                                   float gravity) {

    const double H = double(target_pos.x) - proj_pos.x;
    const double J = double(target_pos.z) - proj_pos.z;
    const double K = double(target_pos.y) - proj_pos.y;
    // Half the pull with its sign turned downwards. It becomes the leading coefficient when
    // squared, so gravity must not be zero.
    const double L = -0.5 * gravity;
    const double P = target_velocity.x;
    const double Q = target_velocity.y;
    const double R = target_velocity.z;
    const double S = proj_speed;

    // The flight time t makes the launch velocity, which must carry the
    // projectile to where the target is at t, exactly S long:
    // (H + Pt)² + (K + Qt − Lt²)² + (J + Rt)² = S²t².
    const double c0 = L * L;
    // The squared condition above, sorted by powers of t from the fourth down to the constant.
    const double c1 = -2.0 * Q * L;
    const double c2 = Q * Q - 2.0 * K * L - S * S + P * P + R * R;
    const double c3 = 2.0 * K * Q + 2.0 * H * P + 2.0 * J * R;
    const double c4 = K * K + H * H + J * J;

    const Roots roots = SolveQuartic(c0, c1, c2, c3, c4);
    std::array<double, 4> times = roots.s;
    const int num = roots.count;
    // Ascending, so the earliest hit comes first (a few slots: insertion sort).
    for (int i = 1; i < num; ++i)
        for (int j = i; j > 0 && times[j] < times[j - 1]; --j) std::swap(times[j], times[j - 1]);

    Vector3 solutions[2];
    int found = 0;
    for (int i = 0; i < num && found < 2; ++i) {
        const double t = times[i];
        // A negative time lies in the past, and zero would divide by zero below. Sorted times of
        // -1, 0.5, 3 and 8 leave the arcs for 0.5 and 3.
        if (t <= 0.0) continue;
        // The displacement to the meeting point divided by the time. The vertical part adds back
        // what gravity takes away, since L is negative.
        solutions[found++] = Vector3(static_cast<float>((H + P * t) / t),
                                     static_cast<float>((K + Q * t - L * t * t) / t),
                                     static_cast<float>((J + R * t) / t));
    }
    Arcs arcs;
    if (found > 0) arcs.s0 = solutions[0];
    if (found > 1) arcs.s1 = solutions[1];
    arcs.count = found;
    return arcs;
}

// Fixes the horizontal speed and finds the gravity to go with it, so the projectile must fly under
// arc.gravity. max_height is a world height reached at half the flight time; it is the top of the
// arc only when start and target are level.
BallisticTrajectory::LateralArc BallisticTrajectory::solve_ballistic_arc_lateral(Vector3 proj_pos,
                                                                                  float lateral_speed,
                                                                                  Vector3 target_pos,
                                                                                  float max_height) {
    LateralArc arc;
    const Vector3 diff = target_pos - proj_pos;
    const Vector3 ground(diff.x, 0.0f, diff.z);
    const float d = Magnitude(ground);
    // Without ground distance the flight time would be zero, and the formulas below divide by it.
    if (d == 0.0f) return arc;  // straight above or below

    const float time = d / lateral_speed;
    arc.time = time;
    arc.fire_velocity = ground / d * lateral_speed;

    // Height a at 0, b at T/2, c at T.
    const float a = proj_pos.y;
    const float b = max_height;
    const float c = target_pos.y;
    // This and the next line fit a parabola through the three heights. From 0 through 5 back to 0
    // in 2 seconds gives gravity 10 and an upward speed of 10.
    arc.gravity = -4.0f * (a - 2.0f * b + c) / (time * time);
    arc.fire_velocity.y = -(3.0f * a - 4.0f * b + c) / time;
    arc.ok = true;
    return arc;
}

BallisticTrajectory::LateralArcToMovingTarget BallisticTrajectory::solve_ballistic_arc_lateral(
    Vector3 proj_pos, float lateral_speed, Vector3 target, Vector3 target_velocity, float max_height_offset) {
    LateralArcToMovingTarget arc;

    const Vector3 diff = target - proj_pos;
    const Vector3 d(diff.x, 0.0f, diff.z);
    const Vector3 w(target_velocity.x, 0.0f, target_velocity.z);

    // The ground distance to the moving target must equal lateral_speed times t; squaring that
    // gives this quadratic. For a target 10 away fleeing at 3, with speed 5, the roots are 5 and
    // -1.25, and the meeting point is 25 away.
    const Roots times = SolveQuadric(Dot(w, w) - lateral_speed * lateral_speed, 2.0f * Dot(d, w), Dot(d, d));
    const double t0 = times.s[0], t1 = times.s[1];
    const int n = times.count;
    const bool valid0 = n >= 1 && t0 > 0.0;
    const bool valid1 = n == 2 && t1 > 0.0;
    // No positive time means that the target cannot be caught at this speed.
    if (!valid0 && !valid1) return arc;
    float t = 0.0f;
    if (valid0 && valid1)
        t = std::min(static_cast<float>(t0), static_cast<float>(t1));
    else
        t = static_cast<float>(valid0 ? t0 : t1);

    const Vector3 impact_point = target + target_velocity * t;
    arc.impact_point = impact_point;

    Vector3 dir = impact_point - proj_pos;
    // Flattened before normalising, so that the horizontal speed comes out as lateral_speed
    // whatever the height difference.
    dir.y = 0.0f;
    arc.fire_velocity = Normalized(dir) * lateral_speed;

    // Here the height is an offset above the higher end, not a world height as in the overload for
    // a fixed target.
    const float peak = std::max(proj_pos.y, impact_point.y) + max_height_offset;
    arc.gravity = -4.0f * (proj_pos.y - 2.0f * peak + impact_point.y) / (t * t);
    arc.fire_velocity.y = -(3.0f * proj_pos.y - 4.0f * peak + impact_point.y) / t;
    arc.ok = true;
    return arc;
}

}  // namespace keld
