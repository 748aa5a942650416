#pragma once
// Closed-form polynomial root solvers and the ballistic arcs built on them.
// Roots a solver does not find stay NaN in their slots; the count says how
// many leading slots hold roots. Every `gravity` is the magnitude of a
// downward acceleration (positive pulls toward negative y).
#include <array>
#include <limits>

#include "platform/mathf.h"

namespace keld {

class BallisticTrajectory {
public:
    // The roots found: the first `count` slots hold them, the others are NaN.
    struct Roots {
        int count = 0;
        std::array<double, 4> s{std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    };
    // The launch velocities found: the first `count` of s0, s1; the others are zero.
    struct Arcs {
        int count = 0;
        Vector3 s0{0.0f};
        Vector3 s1{0.0f};
    };
    // A lateral arc to a resting target; when not `ok`, no velocity, a NaN
    // gravity and no time.
    struct LateralArc {
        bool ok = false;
        Vector3 fire_velocity{0.0f};
        float gravity = std::numeric_limits<float>::quiet_NaN();
        float time = 0.0f;
    };
    // A lateral arc to a moving target and where it meets it; all zero when not `ok`.
    struct LateralArcToMovingTarget {
        bool ok = false;
        Vector3 fire_velocity{0.0f};
        float gravity = 0.0f;
        Vector3 impact_point{0.0f};
    };

    // True inside the open band (-1e-9, 1e-9).
    static bool IsZero(double d);

    // c0·x² + c1·x + c2 = 0; with two roots s[0] >= s[1].
    static Roots SolveQuadric(double c0, double c1, double c2);
    // c0·x³ + c1·x² + c2·x + c3 = 0; roots unsorted.
    static Roots SolveCubic(double c0, double c1, double c2, double c3);
    // c0·x⁴ + c1·x³ + c2·x² + c3·x + c4 = 0; roots unsorted.
    static Roots SolveQuartic(double c0, double c1, double c2, double c3, double c4);

    // Horizontal range of a 45-degree launch.
    static float ballistic_range(float speed, float gravity, float initial_height);

    // Launch velocities of length `proj_speed` that hit a resting target:
    // s0 the flatter arc, s1 the steeper one.
    static Arcs solve_ballistic_arc(Vector3 proj_pos, float proj_speed, Vector3 target, float gravity);
    // The same against a target moving at constant velocity; the earliest hit first.
    static Arcs solve_ballistic_arc(Vector3 proj_pos, float proj_speed, Vector3 target_pos, Vector3 target_velocity,
                                    float gravity);

    // Fixed horizontal speed to a resting target, passing the absolute height
    // `max_height` at half the flight time. Not `ok` when the target lies
    // straight above or below the start.
    static LateralArc solve_ballistic_arc_lateral(Vector3 proj_pos, float lateral_speed, Vector3 target_pos,
                                                  float max_height);
    // Fixed horizontal speed to a moving target, peaking `max_height_offset`
    // above the higher of the start and the impact point; not `ok` when the
    // target is never met.
    static LateralArcToMovingTarget solve_ballistic_arc_lateral(Vector3 proj_pos, float lateral_speed, Vector3 target,
                                                                Vector3 target_velocity, float max_height_offset);
};

}  // namespace keld
