#pragma once
// Closed-form polynomial root solvers and the ballistic arcs built on them.
// Roots a solver does not find stay NaN in their out slots; the count says
// how many leading slots hold roots. Every `gravity` is the magnitude of a
// downward acceleration (positive pulls toward negative y).
#include "platform/mathf.h"

namespace keld {

class BallisticTrajectory {
public:
    // True inside the open band (-1e-9, 1e-9).
    static bool IsZero(double d);

    // c0·x² + c1·x + c2 = 0; with two roots s0 >= s1.
    static int SolveQuadric(double c0, double c1, double c2, double& s0, double& s1);
    // c0·x³ + c1·x² + c2·x + c3 = 0; roots unsorted.
    static int SolveCubic(double c0, double c1, double c2, double c3, double& s0, double& s1, double& s2);
    // c0·x⁴ + c1·x³ + c2·x² + c3·x + c4 = 0; roots unsorted.
    static int SolveQuartic(double c0, double c1, double c2, double c3, double c4, double& s0, double& s1,
                            double& s2, double& s3);

    // Horizontal range of a 45-degree launch.
    static float ballistic_range(float speed, float gravity, float initial_height);

    // Launch velocities of length `proj_speed` that hit a resting target:
    // s0 the flatter arc, s1 the steeper one.
    static int solve_ballistic_arc(Vector3 proj_pos, float proj_speed, Vector3 target, float gravity, Vector3& s0,
                                   Vector3& s1);
    // The same against a target moving at constant velocity; the earliest hit first.
    static int solve_ballistic_arc(Vector3 proj_pos, float proj_speed, Vector3 target_pos, Vector3 target_velocity,
                                   float gravity, Vector3& s0, Vector3& s1);

    // Fixed horizontal speed to a resting target, passing the absolute height
    // `max_height` at half the flight time. False when the target lies
    // straight above or below the start.
    static bool solve_ballistic_arc_lateral(Vector3 proj_pos, float lateral_speed, Vector3 target_pos,
                                            float max_height, Vector3& fire_velocity, float& gravity, float& time);
    // Fixed horizontal speed to a moving target, peaking `max_height_offset`
    // above the higher of the start and the impact point.
    static bool solve_ballistic_arc_lateral(Vector3 proj_pos, float lateral_speed, Vector3 target,
                                            Vector3 target_velocity, float max_height_offset,
                                            Vector3& fire_velocity, float& gravity, Vector3& impact_point);
};

}  // namespace keld
