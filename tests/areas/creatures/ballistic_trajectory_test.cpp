/*
 * Checks the root solvers and the arc solvers by putting their answers back into the equations
 * they came from. Root tests pass coefficient lists, highest power first, through one dispatcher,
 * then compare slots with known roots or evaluate the polynomial at each answer. Arc tests rebuild
 * the flight as start + v·t − g·t²/2 and compare it with where the target is at that time. Unused
 * result slots are checked too: NaN for roots, zero vectors for velocities.
 */
#include "areas/creatures/ballistic_trajectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace keld::test {
namespace {

using BT = BallisticTrajectory;

// Horner's scheme: coefficients run from the highest power down, so {1, -3, 2} at x = 2 goes 1,
// -1, 0. Expand and Solve use the same order.
double Poly(const std::vector<double>& c, double x) {
    double p = 0.0;
    for (double ci : c) p = p * x + ci;
    return p;
}

// |P(x)| small against the size of its terms at x.
bool IsRoot(const std::vector<double>& c, double x, double tolerance = 1e-9) {
    // The same scheme on absolute values gives the largest size the terms could add up to, so the
    // tolerance is relative and scaling all coefficients changes nothing. At x = 0 with no
    // absolute term both sides are 0, which is why the comparison is <=. NaN and infinity are
    // rejected first.
    double size = 0.0;
    for (double ci : c) size = size * std::abs(x) + std::abs(ci);
    return std::isfinite(x) && std::abs(Poly(c, x)) <= tolerance * size;
}

// Multiplies (x - r) into the product one root at a time, giving a polynomial with leading
// coefficient 1. For roots {2, 1} the list grows from {1} to {1, -2} and then {1, -3, 2}.
std::vector<double> Expand(const std::vector<double>& roots) {
    std::vector<double> c{1.0};
    for (double r : roots) {
        std::vector<double> next(c.size() + 1, 0.0);
        for (std::size_t i = 0; i < c.size(); ++i) {
            next[i] += c[i];
            next[i + 1] -= c[i] * r;
        }
        c = next;
    }
    return c;
}

// The number of coefficients picks the solver, so a list must have three, four or five entries.
// Roots come back in slot order, unsorted, because one test checks that order.
std::vector<double> Solve(const std::vector<double>& c) {
    BT::Roots roots;
    if (c.size() == 3) roots = BT::SolveQuadric(c[0], c[1], c[2]);
    if (c.size() == 4) roots = BT::SolveCubic(c[0], c[1], c[2], c[3]);
    if (c.size() == 5) roots = BT::SolveQuartic(c[0], c[1], c[2], c[3], c[4]);
    const int n = roots.count;
    // The degree is the largest possible number of roots, so each slot from the count up to the
    // degree must hold NaN.
    const int slots = static_cast<int>(c.size()) - 1;
    for (int i = n; i < slots; ++i) EXPECT_TRUE(std::isnan(roots.s[i])) << "slot " << i << " past the count";
    return {roots.s.begin(), roots.s.begin() + n};
}

TEST(BallisticRoots, ClosedFormsGiveTheKnownRootsInTheirSlots) {
    struct Case {
        std::string what;
        std::vector<double> c;
        std::vector<double> roots;  // in slot order
    };
    // Repeated roots are expected once: x³ - 3x + 2 is (x - 1)²(x + 2) and must give -2 and 1. In
    // the band case the exact roots are 1 ± 1e-5, far enough apart for the 1e-9 tolerance to tell
    // them from the single 1 that is expected.
    const std::vector<Case> cases{
        {"quadratic, two roots larger first", {1, -3, 2}, {2, 1}},
        {"quadratic, D inside the band gives -p once", {1, -2, 1 - 1e-10}, {1}},
        {"quadratic, no real root", {1, 0, 1}, {}},
        {"cubic, double root", {1, 0, -3, 2}, {-2, 1}},
        {"cubic, one real root", {1, 0, 0, 1}, {-1}},
        {"cubic, triple root at zero", {1, 0, 0, 0}, {0}},
        {"quartic, no absolute term", {1, 0, 0, -1, 0}, {1, 0}},
        {"quartic, no real root", {1, 0, 0, 0, 1}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<double> got = Solve(k.c);
        ASSERT_EQ(got.size(), k.roots.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], k.roots[i], 1e-9) << "slot " << i;
    }
}

TEST(BallisticRoots, EveryRootIsFoundOnceAndIsARoot) {
    struct Case {
        std::string what;
        std::vector<double> roots;
    };
    const std::vector<Case> cases{
        {"cubic, three spread roots", {-3, 0.5, 4}},
        {"cubic, small roots the absolute band would merge", {0.01, 0.02, 0.04}},
        {"cubic, tiny roots", {1e-4, 2e-4, 5e-4}},
        {"quartic, symmetric", {-2, -1, 1, 2}},
        {"quartic, small roots", {0.01, 0.02, 0.03, 0.05}},
        {"quartic, spread", {-4.5, -0.3, 1.2, 3.9}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::vector<double> c = Expand(k.roots);
        std::vector<double> got = Solve(c);
        ASSERT_EQ(got.size(), k.roots.size());
        for (double x : got) EXPECT_TRUE(IsRoot(c, x)) << x;
        // Sorting makes the comparison independent of slot order; the expected lists above must
        // therefore be written in ascending order.
        std::sort(got.begin(), got.end());
        // The tolerance grows with large roots and stays near 1e-6 for tiny ones, a hundredth of
        // the gap between 1e-4 and 2e-4, so neighbouring roots can't be mistaken for each other.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], k.roots[i], 1e-6 * (1 + std::abs(k.roots[i])));
    }
}

TEST(BallisticRoots, RandomQuarticsWithFourRealRootsAllSolve) {
    // A fixed seed makes each run draw the same quartics, so a failure can be repeated.
    std::mt19937_64 gen(20261227);
    std::uniform_real_distribution<double> in(-5.0, 5.0);
    int missing = 0, wrong = 0;
    for (int i = 0; i < 20000; ++i) {
        const std::vector<double> roots{in(gen), in(gen), in(gen), in(gen)};
        const double lead = in(gen);
        std::vector<double> c = Expand(roots);
        // The skip comes after all five draws, so it doesn't shift the numbers used by later
        // rounds. A leading coefficient this close to zero would leave almost no quartic term.
        if (std::abs(lead) < 1e-3) continue;
        for (double& ci : c) ci *= lead;
        const std::vector<double> got = Solve(c);
        // Only an empty answer counts as missing; the number of roots isn't compared with four,
        // and each root returned is checked on its own.
        if (got.empty()) ++missing;
        for (double x : got)
            if (!IsRoot(c, x, 1e-7)) ++wrong;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(wrong, 0);
}

TEST(BallisticArcs, RangeAndFixedSpeedToARestingTarget) {
    // On level ground the range is speed² / gravity, here 100 / 10.
    EXPECT_NEAR(BT::ballistic_range(10, 10, 0), 10.0f, 1e-4f);

    struct Case {
        std::string what;
        Vector3 target;
        int solutions;
    };
    // Speed 10 and gravity 10 reach 10 units on the level, no further.
    const std::vector<Case> cases{
        {"within reach: both arcs", {6, 0, 0}, 2},
        {"uphill within reach", {3, 2, 4}, 2},
        {"at the edge of reach: one arc", {10, 0, 0}, 1},
        {"beyond reach: none", {10.5f, 0, 0}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const BT::Arcs arcs = BT::solve_ballistic_arc(Vector3(0), 10, k.target, 10);
        ASSERT_EQ(arcs.count, k.solutions);
        const Vector3 s0 = arcs.s0, s1 = arcs.s1;
        if (k.solutions < 2) {
            EXPECT_EQ(s1, Vector3(0));
        }
        if (k.solutions < 1) {
            EXPECT_EQ(s0, Vector3(0));
        }
        for (int i = 0; i < k.solutions; ++i) {
            const Vector3 v = i == 0 ? s0 : s1;
            EXPECT_NEAR(Magnitude(v), 10.0f, 1e-3f);
            // Where the flight reaches the target's ground distance, it is at the target's height.
            const float ground = std::hypot(k.target.x, k.target.z);
            const float t = ground / std::hypot(v.x, v.z);
            // The 5 is half the gravity of 10. For the target at 6 the flat arc is about (9.49,
            // 3.16), so t is 0.632 and the height is 2 - 2 = 0.
            EXPECT_NEAR(v.y * t - 5.0f * t * t, k.target.y, 1e-2f);
        }
        if (k.solutions == 2) {
            EXPECT_LT(s0.y, s1.y) << "the flatter arc first";
        }
    }
}

TEST(BallisticArcs, FixedSpeedToAMovingTargetHitsAtTheAskedSpeed) {
    struct Case {
        std::string what;
        Vector3 from, target, velocity;
        float speed, gravity;
        bool reachable = true;
    };
    const std::vector<Case> cases{
        {"target walking away", {0, 0, 0}, {8, 0, 0}, {1, 0, 0}, 15, 9.81f},
        {"target walking across, rising", {1, 2, 0}, {6, 0, 5}, {0, 0.5f, -1}, 12, 9.81f},
        {"target coming closer", {0, 1, 0}, {20, 1, 3}, {-2, 0, 0}, 18, 9.81f},
        {"target falling", {0, 0, 0}, {5, 10, 0}, {0, -3, 0}, 16, 9.81f},
        {"target outrunning the throw: none", {0, 0, 0}, {8, 0, 0}, {20, 0, 0}, 5, 9.81f, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const BT::Arcs arcs = BT::solve_ballistic_arc(k.from, k.speed, k.target, k.velocity, k.gravity);
        const Vector3 s[2] = {arcs.s0, arcs.s1};
        const int n = arcs.count;
        // The lower bound of 0 keeps the index valid should the count ever come back negative.
        for (int i = std::max(n, 0); i < 2; ++i) EXPECT_EQ(s[i], Vector3(0)) << "velocity " << i << " past the count";
        if (!k.reachable) {
            EXPECT_EQ(n, 0);
            continue;
        }
        // How many arcs exist depends on the motion, so one is enough here, and the loop below
        // checks however many are returned.
        ASSERT_GE(n, 1);
        float previous = 0.0f;
        for (int i = 0; i < n; ++i) {
            const Vector3 v = s[i];
            EXPECT_NEAR(Magnitude(v), k.speed, 1e-3f);
            // The time when the projectile is level with the target horizontally.
            const Vector3 rel = k.target - k.from;
            // Divides by the larger horizontal closing speed. In the first case nothing moves
            // along z, and using that axis would give 0 / 0.
            const bool alongX = std::abs(v.x - k.velocity.x) >= std::abs(v.z - k.velocity.z);
            const float t = alongX ? rel.x / (v.x - k.velocity.x) : rel.z / (v.z - k.velocity.z);
            // Since `previous` starts at 0, the first pass also proves that the hit lies in the
            // future.
            EXPECT_GT(t, previous) << "the earliest hit first";
            previous = t;
            const Vector3 projectile = k.from + v * t + Vector3(0, -0.5f * k.gravity * t * t, 0);
            const Vector3 there = k.target + k.velocity * t;
            EXPECT_NEAR(projectile.x, there.x, 1e-2f);
            EXPECT_NEAR(projectile.y, there.y, 1e-2f);
            EXPECT_NEAR(projectile.z, there.z, 1e-2f);
        }
    }
}

// The speed here is horizontal only, and the height is an absolute y, not a rise above the start.
// Gravity is a result: three heights, at the start, at half time and at the end, fix the parabola.
TEST(BallisticArcs, LateralArcsPassTheAskedHeightAtHalfTheTime) {
    struct Case {
        std::string what;
        Vector3 from, target;
        float speed, height;
    };
    const std::vector<Case> cases{
        {"level throw", {0, 1, 0}, {4, 1, 0}, 2, 3},
        {"down a slope", {0, 5, 0}, {3, 1, 4}, 3, 2.5f},
        {"start far above the target: gravity turns upward", {0, 10, 0}, {4, 0, 0}, 2, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const BT::LateralArc arc = BT::solve_ballistic_arc_lateral(k.from, k.speed, k.target, k.height);
        ASSERT_TRUE(arc.ok);
        const Vector3 v = arc.fire_velocity;
        const float g = arc.gravity, t = arc.time;
        auto at = [&](float s) { return k.from + v * s + Vector3(0, -0.5f * g * s * s, 0); };
        EXPECT_NEAR(std::hypot(v.x, v.z), k.speed, 1e-5f);
        EXPECT_NEAR(at(t / 2).y, k.height, 1e-4f);
        const Vector3 end = at(t);
        EXPECT_NEAR(end.x, k.target.x, 1e-4f);
        EXPECT_NEAR(end.y, k.target.y, 1e-4f);
        EXPECT_NEAR(end.z, k.target.z, 1e-4f);
    }

    // Four units at speed 2 take 2 s. Rising from 1 to 3 in the first second and returning to 1
    // needs vy = 4 and g = 4: 1 + 4 - 2 = 3.
    BT::LateralArc arc = BT::solve_ballistic_arc_lateral({0, 1, 0}, 2, {4, 1, 0}, 3);
    ASSERT_TRUE(arc.ok);
    EXPECT_FLOAT_EQ(arc.time, 2);
    EXPECT_FLOAT_EQ(arc.gravity, 4);
    EXPECT_EQ(arc.fire_velocity, Vector3(2, 4, 0));

    // The height asked for at half time, 1, lies below 5, the middle of the straight line from 10
    // to 0, so the curve must bend upward. It works out at g = -8.
    arc = BT::solve_ballistic_arc_lateral({0, 10, 0}, 2, {4, 0, 0}, 1);
    ASSERT_TRUE(arc.ok);
    EXPECT_LT(arc.gravity, 0.0f);

    // The target is straight above the start, so there is no ground distance to cover and no
    // flight time to derive. Failure is reported with NaN gravity in this overload.
    arc = BT::solve_ballistic_arc_lateral({1, 0, 1}, 2, {1, 5, 1}, 7);
    EXPECT_FALSE(arc.ok);
    EXPECT_EQ(arc.fire_velocity, Vector3(0));
    EXPECT_TRUE(std::isnan(arc.gravity));
    EXPECT_EQ(arc.time, 0.0f);
}

TEST(BallisticArcs, LateralArcToAMovingTargetMeetsItAtTheImpactPoint) {
    const Vector3 from(0, 1, 0), target(6, 1, 0), velocity(1, 0, 1);
    // The extra velocity argument selects the overload for moving targets. Its last argument is an
    // offset: 2 above the shared height of 1 gives the 3 checked at half time below.
    BT::LateralArcToMovingTarget arc = BT::solve_ballistic_arc_lateral(from, 3, target, velocity, 2);
    ASSERT_TRUE(arc.ok);
    const Vector3 v = arc.fire_velocity, impact = arc.impact_point;
    const float g = arc.gravity;
    EXPECT_NEAR(std::hypot(v.x, v.z), 3.0f, 1e-4f);
    // The result holds no time, so it is recovered from the ground distance to the impact point at
    // the horizontal speed of 3, about 3.28 s here.
    const float t = std::hypot(impact.x - from.x, impact.z - from.z) / 3.0f;
    const Vector3 there = target + velocity * t;
    EXPECT_NEAR(impact.x, there.x, 1e-4f);
    EXPECT_NEAR(impact.z, there.z, 1e-4f);
    const Vector3 end = from + v * t + Vector3(0, -0.5f * g * t * t, 0);
    EXPECT_NEAR(end.x, impact.x, 1e-3f);
    EXPECT_NEAR(end.y, impact.y, 1e-3f);
    // At half the time the drop is g(t/2)²/2, hence the factor 0.125.
    EXPECT_NEAR((from + v * (t / 2) + Vector3(0, -0.125f * g * t * t, 0)).y, 3.0f, 1e-3f);

    // A target running away faster than the throw is never met.
    arc = BT::solve_ballistic_arc_lateral(from, 1, target, Vector3(2, 0, 0), 2);
    EXPECT_FALSE(arc.ok);
    EXPECT_EQ(arc.fire_velocity, Vector3(0));
    // Unlike the overload for resting targets, failure leaves gravity at 0 rather than NaN, so
    // callers should test `ok` and not the gravity.
    EXPECT_EQ(arc.gravity, 0.0f);
}

}  // namespace
}  // namespace keld::test
