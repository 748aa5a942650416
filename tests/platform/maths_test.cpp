/*
 * Compares the maths library with values worked out by hand and with round trips through inverse
 * operations. Most tests walk a table of named rows, compute a result and pass it to one of the
 * helpers at the top, which return an AssertionResult so that a failure prints both values.
 * Rotations are compared by the angle between them, so those checks rest on Angle, which has its
 * own test. Random inputs come from fixed seeds, so a failing run can be repeated.
 */
#include "platform/mathf.h"

#include <array>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace keld {
namespace {

// Absolute tolerance for each component. It suits values near 1, where neighbouring floats lie
// about 1.2e-7 apart; checks on longer vectors pass a wider one.
constexpr float kTol = 1e-5f;

::testing::AssertionResult VecNear(const Vector3& got, const Vector3& want, float tol = kTol) {
    // Written as "within tolerance" so that a NaN component makes a comparison false and the
    // result falls through to the failure below.
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol &&
        std::fabs(got.z - want.z) <= tol) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x
           << ", " << want.y << ", " << want.z << ")";
}

// Infinity does not count as NaN here, so these two catch 0/0 results but let an overflow through.
bool HasNaN(const Vector3& v) { return std::isnan(v.x) || std::isnan(v.y) || std::isnan(v.z); }
bool HasNaN(const Quaternion& q) {
    return std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w);
}

// Same orientation: q and -q count as equal.
::testing::AssertionResult SameRotation(const Quaternion& got, const Quaternion& want,
                                        float tolDegrees = 1e-3f) {
    // The tolerance is in degrees of turn, not a difference of components. A NaN angle fails the
    // next comparison and is reported as a mismatch.
    const float angle = Angle(got, want);
    if (angle <= tolDegrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "rotations differ by " << angle << " degrees: got (" << got.w << ", " << got.x
           << ", " << got.y << ", " << got.z << "), want (" << want.w << ", " << want.x << ", "
           << want.y << ", " << want.z << ")";
}

// Euler angles agree when each pair is within tol degrees round the circle.
::testing::AssertionResult AnglesNear(const Vector3& got, const Vector3& want, float tol = 1e-3f) {
    for (int i = 0; i < 3; ++i) {
        // DeltaAngle takes the short way round, so 359.9999 and 0 differ by 0.0001 and agree.
        // Range is a separate matter, left to InDegreeRange.
        if (std::fabs(Mathf::DeltaAngle(got[i], want[i])) > tol) {
            return ::testing::AssertionFailure()
                   << "got (" << got.x << ", " << got.y << ", " << got.z << "), want ("
                   << want.x << ", " << want.y << ", " << want.z << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult InDegreeRange(const Vector3& e) {
    for (int i = 0; i < 3; ++i) {
        // The condition is negated rather than split into two rejections, so NaN is reported as
        // out of range. 360 itself fails, since a full turn has to read as 0.
        if (!(e[i] >= 0.0f && e[i] < 360.0f)) {
            return ::testing::AssertionFailure()
                   << "component " << i << " = " << e[i] << " is outside [0, 360)";
        }
    }
    return ::testing::AssertionSuccess();
}

// Uniformly spread random rotations (normalised 4D Gaussians), fixed seed.
std::vector<Quaternion> RandomRotations(int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::normal_distribution<float> n(0.0f, 1.0f);
    std::vector<Quaternion> out;
    // Counts accepted rotations rather than draws, so a skipped draw is replaced and the caller
    // still gets exactly count of them.
    while (static_cast<int>(out.size()) < count) {
        // Braces evaluate the four draws from left to right, so they fill the components in a
        // fixed order.
        Quaternion q{n(rng), n(rng), n(rng), n(rng)};
        // Skips draws shorter than 0.001, whose direction would be poorly defined once divided by
        // so small a length.
        if (glm::dot(q, q) < 1e-6f) continue;
        out.push_back(glm::normalize(q));
    }
    return out;
}

// ---------------------------------------------------------------------------

TEST(MathsEuler, RotatesTheBasisVectorsInZThenXThenYOrder) {
    // Sine and cosine of 30 degrees. Pitching forward down by 30 gives y = -0.5 and z = 0.866.
    const float s30 = 0.5f, c30 = std::sqrt(3.0f) / 2.0f;
    struct Case {
        const char* what;
        // The last three are where the rotation must send the forward, right and up axes. Together
        // they fix the rotation completely, so a wrong order or sign shows in at least one of
        // them.
        Vector3 euler, forward, right, up;
    };
    // The combined rows follow from the single ones. In "roll then pitch", roll takes right to up
    // and pitch takes up to forward, so right ends forward; the opposite order would leave right
    // pointing up.
    const Case cases[] = {
        {"identity", {0, 0, 0}, kForward, kRight, kUp},
        {"pitch down", {90, 0, 0}, kDown, kRight, kForward},
        {"pitch up", {-90, 0, 0}, kUp, kRight, kBack},
        {"pitch 30 looks partly down", {30, 0, 0}, {0, -s30, c30}, kRight, {0, c30, s30}},
        {"yaw right", {0, 90, 0}, kRight, kBack, kUp},
        {"yaw left", {0, -90, 0}, kLeft, kForward, kUp},
        {"roll", {0, 0, 90}, kForward, kUp, kLeft},
        // Roll first, then yaw: right stays up, up ends forward.
        {"roll then yaw", {0, 90, 90}, kRight, kUp, kForward},
        // Pitch first, then yaw: the downward look is unchanged by the yaw.
        {"pitch then yaw", {90, 90, 0}, kDown, kBack, kRight},
        // Roll first, then pitch: right (rolled to up) tips forward.
        {"roll then pitch", {90, 0, 90}, kDown, kForward, kLeft},
    };
    for (const Case& c : cases) {
        // Adds the row's name to failures inside this pass of the loop; it goes out of scope
        // before the next row.
        SCOPED_TRACE(c.what);
        const Quaternion q = Euler(c.euler);
        EXPECT_TRUE(VecNear(q * kForward, c.forward));
        EXPECT_TRUE(VecNear(q * kRight, c.right));
        EXPECT_TRUE(VecNear(q * kUp, c.up));
    }
}

TEST(MathsEuler, IsTheProductOfAxisRotations) {
    // Products apply from right to left: roll 200 first, then pitch 12.5, then yaw -37. The angles
    // are unequal and not multiples of 90, so a swapped order cannot match by chance.
    const Quaternion composed =
        AngleAxis(-37.0f, kUp) * AngleAxis(12.5f, kRight) * AngleAxis(200.0f, kForward);
    EXPECT_TRUE(SameRotation(Euler(12.5f, -37.0f, 200.0f), composed));
}

// Many triples of angles name the same rotation. This test pins down which one is read back.
TEST(MathsEuler, ReadsBackEachAngleInZeroTo360) {
    struct Case {
        const char* what;
        Vector3 in, out;
    };
    // Whole turns drop out: 735 - 720 = 15 and -725 + 1080 = 355. A pitch of 100 reads as 180 -
    // 100 = 80 with yaw and roll turned by 180. Looking down, yaw 30 and roll 20 merge to 30 - 20
    // = 10; looking up they merge to 30 + 20 = 50. For a yaw of -1e-6, adding 360 rounds to
    // exactly 360 in float, which is out of range and has to become 0.
    const Case cases[] = {
        {"plain", {30, 45, 60}, {30, 45, 60}},
        {"negative and past a turn", {-10, 370, 0}, {350, 10, 0}},
        {"several turns", {735, -725, 361}, {15, 355, 1}},
        {"negative yaw", {0, -90, 0}, {0, 270, 0}},
        {"full turn reads zero", {0, 360, 0}, {0, 0, 0}},
        {"a hair short of a full turn reads zero", {0, -1e-6f, 0}, {0, 0, 0}},
        {"negative roll", {0, 0, -45}, {0, 0, 315}},
        {"pitch past vertical flips yaw and roll", {100, 0, 0}, {80, 180, 180}},
        {"straight up", {-90, 30, 0}, {270, 30, 0}},
        // Gimbal lock: yaw and roll share an axis, the whole turn reads as yaw.
        {"straight down with roll", {90, 30, 20}, {90, 10, 0}},
        {"straight up with roll", {-90, 30, 20}, {270, 50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 e = EulerAngles(Euler(c.in));
        // The range needs its own check because AnglesNear accepts 360 for 0. The last check shows
        // that the angles read back still build the same rotation, whichever triple was chosen.
        EXPECT_TRUE(InDegreeRange(e));
        EXPECT_TRUE(AnglesNear(e, c.out));
        EXPECT_TRUE(SameRotation(Euler(e), Euler(c.in)));
    }
}

// Random quaternions have no source angles to compare with, so the test rebuilds each rotation
// from its reading and compares the two.
TEST(MathsEuler, RoundTripsRandomRotations) {
    for (const Quaternion& q : RandomRotations(5000, 7)) {
        const Vector3 e = EulerAngles(q);
        // ASSERT ends the test at the first bad rotation instead of printing thousands of
        // failures.
        ASSERT_TRUE(InDegreeRange(e));
        ASSERT_TRUE(SameRotation(Euler(e), q));
    }
}

TEST(MathsEuler, RoundTripsAtAndNearGimbalLock) {
    std::mt19937 rng(11);
    // Two full turns either way, so yaw and roll also have to be wrapped on reading.
    std::uniform_real_distribution<float> any(-720.0f, 720.0f);
    // 270 and 450 are the same pitches as -90 and 90. The rest lie just off vertical, on both
    // sides of it, where yaw and roll are nearly the same turn and rounding errors grow.
    const float pitches[] = {90.0f, -90.0f, 270.0f, 450.0f, 89.9999f, 90.0001f,
                             -89.999f, 89.99f, 89.9f};
    for (float pitch : pitches) {
        for (int i = 0; i < 300; ++i) {
            // The order in which the two random arguments are drawn is up to the compiler. That
            // does no harm, as yaw and roll share one range.
            const Quaternion q = Euler(pitch, any(rng), any(rng));
            const Vector3 e = EulerAngles(q);
            ASSERT_TRUE(InDegreeRange(e)) << "pitch " << pitch;
            ASSERT_TRUE(SameRotation(Euler(e), q)) << "pitch " << pitch;
        }
    }
    // Exactly vertical: the pitch reads exactly 90 or 270 and the roll 0.
    for (float pitch : {90.0f, -90.0f, 450.0f, 270.0f}) {
        for (int i = 0; i < 300; ++i) {
            const Vector3 e = EulerAngles(Euler(pitch, any(rng), any(rng)));
            // Compared exactly, not within a tolerance: a pitch of -90 must read as 270 and 450 as
            // 90, whatever yaw and roll went in.
            ASSERT_EQ(e.x, Mathf::Repeat(pitch, 360.0f)) << "pitch " << pitch;
            // At vertical the roll has to be folded wholly into yaw, with no small remainder left
            // here.
            ASSERT_EQ(e.z, 0.0f) << "pitch " << pitch;
        }
    }
}

TEST(MathsEuler, AcceptsUnnormalisedQuaternions) {
    const Quaternion q = Euler(20, 40, 60);
    // Scaling a quaternion leaves its orientation alone, so tripling it must not change the
    // angles.
    EXPECT_TRUE(AnglesNear(EulerAngles(q * 3.0f), {20, 40, 60}));
    // A zero quaternion holds no orientation and cannot be normalised; it reads as zero angles
    // instead of NaN.
    EXPECT_EQ(EulerAngles(Quaternion{0, 0, 0, 0}), kZero);
}

// ---------------------------------------------------------------------------

TEST(MathsQuaternion, AngleAxisNormalisesTheAxis) {
    EXPECT_TRUE(VecNear(AngleAxis(90, kRight) * kForward, kDown));
    // An axis five units long must give the same quarter turn as a unit one.
    EXPECT_TRUE(VecNear(AngleAxis(90, {0, 5, 0}) * kForward, kRight));
    // Without an axis there is nothing to turn about, so the answer is no rotation.
    EXPECT_TRUE(SameRotation(AngleAxis(90, kZero), kIdentityRotation));
}

TEST(MathsQuaternion, LookRotationFacesForwardWithUpUpright) {
    struct Case {
        const char* what;
        Vector3 forward, up;
    };
    // Forward need not be a unit vector, and up need not be perpendicular to it. In the last row
    // the two have a dot product of 1, so up has to be tilted to fit while forward is kept
    // exactly.
    const Case cases[] = {
        {"along x", {1, 0, 0}, kUp},
        {"diagonal, not unit", {3, -2, 5}, kUp},
        {"behind", {0, 0, -1}, kUp},
        {"custom up", {0, 0, 1}, {1, 1, 0}},
        {"up not perpendicular", {1, 0, 1}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Quaternion q = LookRotation(c.forward, c.up);
        EXPECT_TRUE(VecNear(q * kForward, Normalized(c.forward)));
        const Vector3 up = q * kUp;
        // Up lies in the plane of forward and the given up, on its side.
        EXPECT_NEAR(Dot(up, Cross(c.up, c.forward)), 0.0f, kTol);
        // The dot product above is zero for an upside-down result as well, so the sign has to be
        // checked separately.
        EXPECT_GT(Dot(up, c.up), 0.0f);
        // In this left-handed frame, up x forward gives right: (0,1,0) x (0,0,1) = (1,0,0). For
        // the last row it is (1,1,-1), scaled to unit length.
        EXPECT_TRUE(VecNear(q * kRight, Normalized(Cross(c.up, c.forward))));
    }
}

TEST(MathsQuaternion, LookRotationAgreesWithEulerPitchAndYaw) {
    // Pitch and yaw alone settle a view direction. Rebuilding from it with the default up must
    // bring back both angles and a roll of 0.
    const Vector3 dir = Euler(30, 60, 0) * kForward;
    EXPECT_TRUE(AnglesNear(EulerAngles(LookRotation(dir)), {30, 60, 0}));
}

TEST(MathsQuaternion, LookRotationDegenerateInputs) {
    // A zero direction gives the identity, the same answer as a zero axis.
    EXPECT_TRUE(SameRotation(LookRotation(kZero), kIdentityRotation));
    // Looking straight along up: still faces that way, no NaN.
    for (const Vector3& f : {kUp, kDown, Vector3{0, 4, 0}}) {
        const Quaternion q = LookRotation(f);
        ASSERT_FALSE(HasNaN(q));
        // Only the facing is checked. With forward along up, no particular sideways direction is
        // the right one.
        EXPECT_TRUE(VecNear(q * kForward, Normalized(f)));
    }
}

TEST(MathsQuaternion, FromToRotationTakesOneDirectionOntoAnother) {
    struct Case {
        const char* what;
        Vector3 from, to;
    };
    // For exact opposites the cross product is zero and gives no axis, so some perpendicular one
    // must be found. With an offset of 1e-4 the dot product still rounds to -1 in float, yet a
    // plain half turn would miss the target by 1e-4, ten times kTol. The near-opposite rows guard
    // that gap.
    const Case cases[] = {
        {"right angle", kForward, kRight},
        {"not unit", {2, 0, 0}, {0, 0, 7}},
        {"same", {1, 2, 3}, {2, 4, 6}},
        {"opposite on z", kForward, kBack},
        {"opposite on x", kRight, kLeft},
        {"opposite diagonal", {1, 1, 1}, {-1, -1, -1}},
        {"almost opposite", kForward, {1e-4f, 0, -1}},
        {"almost opposite, tinier", kForward, {0, 3e-6f, -1}},
        {"almost opposite, skewed", {0.6f, 0.8f, 0}, {-0.6f, -0.8f, 2e-6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Quaternion q = FromToRotation(c.from, c.to);
        ASSERT_FALSE(HasNaN(q));
        // A quaternion that is not of unit length would not be a pure rotation, so length is
        // checked apart from direction.
        EXPECT_NEAR(glm::length(q), 1.0f, kTol);
        // Many half turns join opposite directions, so the test looks at where from lands rather
        // than at a fixed quaternion.
        EXPECT_TRUE(VecNear(q * Normalized(c.from), Normalized(c.to)));
    }
    EXPECT_TRUE(SameRotation(FromToRotation(kZero, kUp), kIdentityRotation));
}

// The arc cosine of the dot product would not pass the last check: for 0.01 degrees the half
// angle's cosine is about 4e-9 below 1, which rounds to 1 in float and gives 0. SameRotation, with
// its tolerance of 0.001 degrees, depends on this precision.
TEST(MathsQuaternion, AngleBetweenOrientations) {
    EXPECT_NEAR(Angle(kIdentityRotation, Euler(0, 90, 0)), 90.0f, 1e-4f);
    // A yaw of 270 is 90 the other way round; the smaller angle is the answer, so results stop at
    // 180.
    EXPECT_NEAR(Angle(Euler(0, 0, 0), Euler(0, 270, 0)), 90.0f, 1e-4f);
    EXPECT_NEAR(Angle(Euler(0, 0, 0), Euler(0, 180, 0)), 180.0f, 1e-4f);
    const Quaternion q = Euler(10, 20, 30);
    // The same quaternion on both sides must give exactly 0, while its negation may round a
    // little.
    EXPECT_EQ(Angle(q, q), 0.0f);
    EXPECT_NEAR(Angle(q, -q), 0.0f, 1e-4f);
    // Small angles keep their precision.
    EXPECT_NEAR(Angle(kIdentityRotation, AngleAxis(0.01f, kUp)), 0.01f, 1e-5f);
}

TEST(MathsQuaternion, RotateTowardsStepsAndStops) {
    const Quaternion from = kIdentityRotation;
    const Quaternion to = Euler(0, 90, 0);
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 30), Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(RotateTowards(from, to, 500), to));
    // With no gap left there is no direction to turn in; the call must return the target rather
    // than divide by zero.
    EXPECT_TRUE(SameRotation(RotateTowards(to, to, 5), to));

    Quaternion q = from;
    // Nine steps of 10 degrees cover the 90. The other eleven must stay on the target without
    // swinging past it.
    for (int i = 0; i < 20; ++i) q = RotateTowards(q, to, 10);
    EXPECT_TRUE(SameRotation(q, to));
}

TEST(MathsQuaternion, SlerpAndLerpTakeTheShortWayAndClamp) {
    const Quaternion a = kIdentityRotation;
    const Quaternion b = Euler(0, 90, 0);
    using Interpolate = Quaternion (*)(const Quaternion&, const Quaternion&, float);
    // The declared pointer type picks the overload that takes two quaternions and a float, so both
    // functions can run through one set of checks.
    const std::array<Interpolate, 2> interpolations{&Slerp, &Lerp};
    for (Interpolate interpolate : interpolations) {
        // Halfway, Slerp and Lerp agree by symmetry, which lets one expected value serve for both.
        EXPECT_TRUE(SameRotation(interpolate(a, b, 0.5f), Euler(0, 45, 0), 1e-3f));
        // -b is the same orientation: still the 45 degree midpoint, not the long way.
        EXPECT_TRUE(SameRotation(interpolate(a, -b, 0.5f), Euler(0, 45, 0), 1e-3f));
        // A factor of 2 is held to 1 and a factor of -1 to 0, so the results are the end points.
        EXPECT_TRUE(SameRotation(interpolate(a, b, 2.0f), b));
        EXPECT_TRUE(SameRotation(interpolate(a, b, -1.0f), a));
        // A straight blend of two unit quaternions is shorter than 1 between the ends, so Lerp has
        // to normalise its result.
        EXPECT_NEAR(glm::length(interpolate(a, b, 0.3f)), 1.0f, kTol);
    }
    // Without the clamp a factor of 2 carries on at the same pace: twice 90 degrees.
    EXPECT_TRUE(SameRotation(SlerpUnclamped(a, b, 2.0f), Euler(0, 180, 0)));
    // Slerp keeps an even angular pace; Lerp only matches at the midpoint.
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.25f), Euler(0, 22.5f, 0)));
}

TEST(MathsQuaternion, InverseUndoesTheRotation) {
    const Quaternion q = Euler(25, -70, 140);
    const Vector3 p{1.5f, -2.0f, 4.0f};
    // The tolerance is wider here because p is about 4.7 long and goes through two rotations, each
    // of which rounds.
    EXPECT_TRUE(VecNear(Inverse(q) * (q * p), p, 1e-4f));
    EXPECT_TRUE(SameRotation(q * Inverse(q), kIdentityRotation));
    // A zero quaternion has no inverse; the identity stands in for it.
    EXPECT_TRUE(SameRotation(Inverse(Quaternion{0, 0, 0, 0}), kIdentityRotation));
}

// ---------------------------------------------------------------------------

TEST(MathsVector, SignedAngleFollowsTheLeftHandedConvention) {
    struct Case {
        const char* what;
        Vector3 from, to, axis;
        float degrees;
    };
    // The sign tells whether from x to points to the axis's side: forward x right is up, so that
    // turn is +90 about up and -90 about down. The axis need not be perpendicular, because it
    // gives the sign and not the size; the tilted one still yields 45. For opposite vectors the
    // cross product is zero, and the result counts as +180.
    const Case cases[] = {
        {"forward to right about up", kForward, kRight, kUp, 90},
        {"forward to left about up", kForward, kLeft, kUp, -90},
        {"axis flipped", kForward, kRight, kDown, -90},
        {"right to forward", kRight, kForward, kUp, -90},
        {"forward to up about right", kForward, kUp, kRight, -90},
        {"forward to down about right", kForward, kDown, kRight, 90},
        {"axis not perpendicular", kForward, {1, 0, 1}, {0.3f, 1, 0.2f}, 45},
        {"same direction", kForward, {0, 0, 5}, kUp, 0},
        {"opposite", kForward, kBack, kUp, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(SignedAngle(c.from, c.to, c.axis), c.degrees, 1e-4f);
    }
}

TEST(MathsVector, SignedAngleMatchesYawFromEuler) {
    // These yaws stay within half a turn, the span in which a signed angle can return them
    // unchanged.
    for (float yaw : {-170.0f, -45.0f, 10.0f, 120.0f}) {
        EXPECT_NEAR(SignedAngle(kForward, Euler(0, yaw, 0) * kForward, kUp), yaw, 1e-3f);
    }
}

// The last check would read 0 from an arc cosine, since the cosine of 1e-4 radians rounds to 1 in
// float. The right answer is about 0.0057 degrees.
TEST(MathsVector, AngleIsUnsignedAndPrecise) {
    EXPECT_NEAR(Angle(kForward, kRight), 90.0f, 1e-5f);
    EXPECT_NEAR(Angle(kForward, {0, 0, -3}), 180.0f, 1e-5f);
    EXPECT_NEAR(Angle({1, 1, 0}, {2, 0, 0}), 45.0f, 1e-4f);
    // Nearly parallel vectors keep a non-zero angle.
    EXPECT_NEAR(Angle(kRight, {1, 1e-4f, 0}), 1e-4f * Mathf::Rad2Deg, 1e-6f);
}

TEST(MathsVector, ZeroAndTinyVectorsNeverGiveNaN) {
    // Not zero, yet too short to give a reliable direction. The checks below expect it to be
    // handled as zero.
    const Vector3 tiny{1e-7f, 0, 0};
    const Vector3 v{1, 2, 3};
    for (const Vector3& z : {kZero, tiny, Vector3{-0.0f, -0.0f, -0.0f}}) {
        EXPECT_EQ(Normalized(z), kZero);
        EXPECT_EQ(Angle(z, v), 0.0f);
        EXPECT_EQ(Angle(v, z), 0.0f);
        EXPECT_EQ(Angle(z, z), 0.0f);
        EXPECT_EQ(SignedAngle(z, v, kUp), 0.0f);
        // From here to the end of the loop the exact result is left open; it just must not be NaN.
        EXPECT_FALSE(HasNaN(Project(v, z)));
        EXPECT_FALSE(HasNaN(ProjectOnPlane(v, z)));
        EXPECT_FALSE(HasNaN(ClampMagnitude(z, 1.0f)));
        EXPECT_FALSE(HasNaN(MoveTowards(z, z, 1.0f)));
        EXPECT_FALSE(HasNaN(AngleAxis(30, z)));
        EXPECT_FALSE(HasNaN(LookRotation(z)));
        EXPECT_FALSE(HasNaN(LookRotation(v, z)));
        EXPECT_FALSE(HasNaN(FromToRotation(z, v)));
        EXPECT_FALSE(HasNaN(FromToRotation(v, z)));
    }
    EXPECT_EQ(Project(v, kZero), kZero);
    // A zero normal defines no plane, so nothing is taken away and v comes back unchanged.
    EXPECT_EQ(ProjectOnPlane(v, kZero), v);
    EXPECT_EQ(Normalized(Vector2{0, 0}), (Vector2{0, 0}));
    // A NaN component gives the zero vector, which stops it from spreading through normalisation.
    EXPECT_EQ(Normalized(Vector3{NAN, 0, 0}), kZero);
}

TEST(MathsVector, MoveTowardsStepsWithoutOvershoot) {
    // Five units from the origin, so a step of 1 lands at a fifth of it, (0.6, 0.8, 0). Steps of 5
    // and of 50 both have to give the target exactly.
    const Vector3 target{3, 4, 0};
    EXPECT_TRUE(VecNear(MoveTowards(kZero, target, 1.0f), {0.6f, 0.8f, 0}));
    EXPECT_EQ(MoveTowards(kZero, target, 5.0f), target);
    EXPECT_EQ(MoveTowards(kZero, target, 50.0f), target);
    EXPECT_EQ(MoveTowards(Vector2{0, 0}, Vector2{0, 2}, 0.5f), (Vector2{0, 0.5f}));
    EXPECT_EQ(MoveTowards(Vector2{0, 0}, Vector2{0, 2}, 9.0f), (Vector2{0, 2}));
}

TEST(MathsVector, ProjectionsSplitAVector) {
    const Vector3 v{3, 4, 5};
    // Twice unit length, to show that the normal's length does not matter: v . n = 8, n . n = 4,
    // and 8 / 4 * 2 = 4 along y.
    const Vector3 n{0, 2, 0};
    EXPECT_TRUE(VecNear(Project(v, n), {0, 4, 0}));
    EXPECT_TRUE(VecNear(ProjectOnPlane(v, n), {3, 0, 5}));
    EXPECT_TRUE(VecNear(ClampMagnitude(v, 1.0f), Normalized(v)));
    EXPECT_EQ(ClampMagnitude(v, 100.0f), v);
}

// ---------------------------------------------------------------------------

TEST(MathsSmoothDamp, VectorConvergesWithoutPassingTheTarget) {
    const Vector3 target{10, -4, 2};
    Vector3 pos = kZero;
    // State carried between calls: SmoothDamp reads and rewrites it, so the caller has to keep one
    // velocity for each moving value.
    Vector3 velocity = kZero;
    float lastDistance = Distance(pos, target);
    for (int i = 0; i < 150; ++i) {  // 3 s at the fixed step
        pos = SmoothDamp(pos, target, velocity, 0.3f, Mathf::Infinity, 0.02f);
        ASSERT_FALSE(HasNaN(pos));
        const float distance = Distance(pos, target);
        // The distance may stay equal but not grow, so a swing past the target and back is caught
        // at the step where it happens.
        ASSERT_LE(distance, lastDistance) << "step " << i;
        // Still on the start side of the target along the approach line.
        ASSERT_GE(Dot(target - pos, target), -1e-4f) << "step " << i;
        lastDistance = distance;
    }
    // Three seconds is ten smooth times, enough to bring a gap of about 11 units below a
    // thousandth.
    EXPECT_LT(lastDistance, 1e-3f);
}

TEST(MathsSmoothDamp, FastApproachLandsOnTheTargetAndStops) {
    // At 500 units a second a step of 0.1 s would fly far past a target one unit away. The step
    // has to end on the target with the speed cleared, or the next call would carry on beyond it.
    Vector3 velocity{500, 0, 0};
    const Vector3 out = SmoothDamp(kZero, kRight, velocity, 0.5f, Mathf::Infinity, 0.1f);
    EXPECT_EQ(out, kRight);
    EXPECT_EQ(velocity, kZero);

    // The same in the negative direction, for the scalar version.
    float v = -500.0f;
    EXPECT_EQ(Mathf::SmoothDamp(0.0f, -1.0f, v, 0.5f, Mathf::Infinity, 0.1f), -1.0f);
    EXPECT_EQ(v, 0.0f);
}

TEST(MathsSmoothDamp, MaxSpeedCapsEachStep) {
    const float maxSpeed = 2.0f, dt = 0.02f;
    Vector3 pos = kZero;
    Vector3 velocity = kZero;
    for (int i = 0; i < 50; ++i) {  // 1 s toward a far target
        // Kept apart from pos so that the length of this one step can be measured before pos moves
        // on.
        const Vector3 next = SmoothDamp(pos, {100, 0, 0}, velocity, 0.2f, maxSpeed, dt);
        // Each step may cover 2 * 0.02 = 0.04 units; the factor leaves room for rounding.
        ASSERT_LE(Distance(next, pos), maxSpeed * dt * 1.0001f) << "step " << i;
        pos = next;
    }
    // A second at full speed covers 2 units. Passing 1.5 shows that the cap is reached after a
    // short run-up, not merely respected.
    EXPECT_GT(pos.x, 1.5f);
    EXPECT_LE(pos.x, maxSpeed);
}

TEST(MathsSmoothDamp, ScalarConvergesFromEitherSide) {
    struct Case {
        float start, target;
    };
    // The last row is a plain number and not an angle: it goes down from 350 to 10 and does not
    // wrap through 360.
    for (const Case& c : {Case{0, 10}, Case{10, 0}, Case{-3, -3.5f}, Case{350, 10}}) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target);
        float x = c.start;
        float velocity = 0.0f;
        // +1 when rising and -1 when falling, so one comparison below covers both directions.
        const float side = Mathf::Sign(c.target - c.start);
        for (int i = 0; i < 150; ++i) {
            x = Mathf::SmoothDamp(x, c.target, velocity, 0.25f, Mathf::Infinity, 0.02f);
            ASSERT_GE((c.target - x) * side, 0.0f) << "passed the target at step " << i;
        }
        EXPECT_NEAR(x, c.target, 1e-3f);
    }
}

TEST(MathsSmoothDamp, DegenerateTimesStayFinite) {
    Vector3 velocity = kZero;
    // No time passes: nothing moves, even when already at the target.
    EXPECT_EQ(SmoothDamp(kOne, kOne, velocity, 0.3f, Mathf::Infinity, 0.0f), kOne);
    // A velocity computed as distance moved over time would be 0/0 here, and would spoil later
    // calls that read it.
    EXPECT_FALSE(HasNaN(velocity));
    float v = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(2.0f, 2.0f, v, 0.3f, Mathf::Infinity, 0.0f), 2.0f);
    EXPECT_FALSE(std::isnan(v));
    // A zero smooth time acts as a very short one: all but there in one step.
    velocity = kZero;
    EXPECT_TRUE(
        VecNear(SmoothDamp(kZero, kOne, velocity, 0.0f, Mathf::Infinity, 0.02f), kOne, 1e-4f));
    EXPECT_FALSE(HasNaN(velocity));
}

// ---------------------------------------------------------------------------

TEST(MathsScalar, Cases) {
    using namespace Mathf;
    // The results are computed while the table is built, before the loop runs, so the loop merely
    // compares and names the row.
    struct Case {
        const char* what;
        float got, want;
    };
    // PingPong has a period of twice the length: with 3, an input of 4 has turned at 3 and come
    // back to 2. SmoothStep at a quarter is 3 * 0.0625 - 2 * 0.015625 = 0.15625. LerpAngle does
    // not wrap its result, so 350 plus half of 20 reads 360, while MoveTowardsAngle returns the
    // target itself, 10, on arrival. Empty ranges give 0 instead of a division by zero.
    const Case cases[] = {
        {"Clamp01 low", Clamp01(-2), 0},
        {"Clamp01 high", Clamp01(1.5f), 1},
        {"Lerp clamps", Lerp(2, 4, 1.5f), 4},
        {"LerpUnclamped extends", LerpUnclamped(2, 4, 1.5f), 5},
        {"InverseLerp", InverseLerp(2, 4, 3), 0.5f},
        {"InverseLerp reversed", InverseLerp(4, 2, 3.5f), 0.25f},
        {"InverseLerp clamps", InverseLerp(2, 4, 9), 1},
        {"InverseLerp zero range", InverseLerp(3, 3, 3), 0},
        {"MoveTowards step", MoveTowards(0, 10, 3), 3},
        {"MoveTowards down", MoveTowards(0, -10, 3), -3},
        {"MoveTowards arrives", MoveTowards(9, 10, 3), 10},
        {"Repeat", Repeat(7, 3), 1},
        {"Repeat negative", Repeat(-1, 3), 2},
        {"Repeat exact multiple", Repeat(6, 3), 0},
        {"Repeat zero length", Repeat(5, 0), 0},
        {"PingPong rising", PingPong(1, 3), 1},
        {"PingPong falling", PingPong(4, 3), 2},
        {"PingPong negative", PingPong(-1, 3), 1},
        {"DeltaAngle wraps", DeltaAngle(350, 10), 20},
        {"DeltaAngle backwards", DeltaAngle(10, 350), -20},
        {"DeltaAngle half turn", DeltaAngle(0, 180), 180},
        {"DeltaAngle several turns", DeltaAngle(0, 725), 5},
        {"LerpAngle short way", LerpAngle(350, 10, 0.5f), 360},
        {"MoveTowardsAngle short way", MoveTowardsAngle(350, 10, 5), 355},
        {"MoveTowardsAngle arrives", MoveTowardsAngle(350, 10, 50), 10},
        {"Sign zero", Sign(0), 1},
        {"Sign negative", Sign(-0.1f), -1},
        {"SmoothStep middle", SmoothStep(0, 10, 0.5f), 5},
        {"SmoothStep quarter", SmoothStep(0, 1, 0.25f), 0.15625f},
        {"SmoothStep clamps", SmoothStep(0, 10, 2), 10},
        {"Round half to even down", Round(2.5f), 2},
        {"Round half to even up", Round(3.5f), 4},
        {"Round negative half", Round(-2.5f), -2},
        {"Round near half", Round(2.5001f), 3},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.got, c.want, 1e-5f) << c.what;
    }
}

TEST(MathsScalar, IntegerConversions) {
    using namespace Mathf;
    struct Case {
        float in;
        int round, floor, ceil;
    };
    // Halves round to the even neighbour: 0.5 to 0 and 1.5 to 2. Converting a float beyond the int
    // range, or a NaN, is undefined in C++, so 3e9 and -3e9 are held to the limits and NaN becomes
    // 0.
    const Case cases[] = {
        {0.5f, 0, 0, 1},        {1.5f, 2, 1, 2},       {-0.5f, 0, -1, 0},
        {-1.5f, -2, -2, -1},    {2.4f, 2, 2, 3},       {-2.6f, -3, -3, -2},
        {3e9f, INT_MAX, INT_MAX, INT_MAX},             {-3e9f, INT_MIN, INT_MIN, INT_MIN},
        {NAN, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in);
        EXPECT_EQ(RoundToInt(c.in), c.round);
        EXPECT_EQ(FloorToInt(c.in), c.floor);
        EXPECT_EQ(CeilToInt(c.in), c.ceil);
    }
}

// The tolerance grows with the values: a gap of 0.5 passes at a million, while 0.0001 is too much
// at 1.
TEST(MathsScalar, ApproximatelyIsRelative) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.0001f));
    EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    // Around zero there is next to no relative room, so even 1e-30 counts as different.
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
    EXPECT_NEAR(90.0f * Mathf::Deg2Rad, Mathf::PI / 2.0f, 1e-7f);
}

// ---------------------------------------------------------------------------

TEST(MathsColor, FormatsEightUpperCaseDigits) {
    struct Case {
        const char* what;
        Color color;
        const char* rgba;
    };
    // A channel is scaled by 255, rounded and written as two digits, so 170 / 255 gives AA. Values
    // outside 0 to 1 are clamped first.
    const Case cases[] = {
        {"white", Color::white, "FFFFFFFF"},
        {"clear", Color::clear, "00000000"},
        {"mixed", {1.0f, 0.0f, 170.0f / 255.0f, 1.0f}, "FF00AAFF"},
        {"clamped, NaN as 0", {2.0f, -1.0f, NAN, 1.0f}, "FF0000FF"},
        // Exact halves round to even: 127.5 -> 128, 2.5 -> 2, 3.5 -> 4.
        {"halves to even", {0.5f, 2.5f / 255.0f, 3.5f / 255.0f, 1.0f}, "800204FF"},
        {"nearly a half", {0.0f, 2.51f / 255.0f, 0.0f, 0.49f / 255.0f}, "00030000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ColorToHtmlRGBA(c.color), c.rgba);
        // The short form is the first six digits of the long one, with alpha left off.
        EXPECT_EQ(ColorToHtmlRGB(c.color), std::string(c.rgba, 6));
    }
}

TEST(MathsColor, HexRoundTripsEveryByte) {
    for (int i = 0; i < 256; ++i) {
        // 37 and 101 are odd, so these sequences also pass through all 256 byte values, while the
        // four channels mostly differ. The first colour is 0, 11, 255, 0, or 000BFF00; a swapped
        // channel would show.
        const int j = (i * 37 + 11) % 256;
        const int k = 255 - i;
        const int l = (i * 101) % 256;
        const Color c{i / 255.0f, j / 255.0f, k / 255.0f, l / 255.0f};
        const std::string text = ColorToHtmlRGBA(c);
        Color parsed;
        ASSERT_TRUE(TryParseHtmlColor("#" + text, parsed)) << text;
        // The text alone would round away a small error in a parsed channel, so the colours are
        // compared too.
        EXPECT_EQ(parsed, c) << text;
        EXPECT_EQ(ColorToHtmlRGBA(parsed), text);
    }
}

TEST(MathsColor, ParsesWithOrWithoutHash) {
    struct Case {
        const char* text;
        Color want;
    };
    // Six digits leave alpha at 1; eight digits set it, with 80 giving 128 / 255.
    const Color orange{1.0f, 128.0f / 255.0f, 0.0f, 1.0f};
    const Color halfOrange{1.0f, 128.0f / 255.0f, 0.0f, 128.0f / 255.0f};
    const Case cases[] = {
        {"#FF8000", orange},     {"FF8000", orange},     {"#ff8000", orange},
        {"#FF800080", halfOrange}, {"ff800080", halfOrange},
    };
    for (const Case& c : cases) {
        Color got = Color::black;
        ASSERT_TRUE(TryParseHtmlColor(c.text, got)) << c.text;
        EXPECT_EQ(got, c.want) << c.text;
    }
}

TEST(MathsColor, RejectsBadTextAndKeepsTheColour) {
    const Color before{0.1f, 0.2f, 0.3f, 0.4f};
    // These cover wrong lengths, non-hex letters, a doubled hash and stray spaces. The last has
    // the right length, but its minus sign would get past a lenient number parser.
    for (const char* text : {"", "#", "FF80", "#FF800", "#FF80000", "FF800080FF", "#GG0000",
                             "##FF8000", " FF8000", "FF8000 ", "#FF-000"}) {
        Color c = before;
        EXPECT_FALSE(TryParseHtmlColor(text, c)) << '"' << text << '"';
        // On failure the output must be untouched, so a caller can put a default there first.
        EXPECT_EQ(c, before) << '"' << text << '"';
    }
}

TEST(MathsColor, LerpClampsAndUnclampedExtends) {
    const Color a{0.0f, 0.2f, 1.0f, 1.0f};
    const Color b{1.0f, 0.4f, 0.0f, 0.0f};
    const Color mid = Color::Lerp(a, b, 0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.g, 0.3f);
    EXPECT_FLOAT_EQ(mid.b, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
    EXPECT_EQ(Color::Lerp(a, b, 3.0f), b);
    EXPECT_EQ(Color::Lerp(a, b, -1.0f), a);
    const Color beyond = Color::LerpUnclamped(a, b, 2.0f);
    // Extending is not clamped: red goes to 0 + 2 * 1 = 2 and blue to 1 - 2 * 1 = -1, outside the
    // displayable range.
    EXPECT_FLOAT_EQ(beyond.r, 2.0f);
    EXPECT_FLOAT_EQ(beyond.b, -1.0f);
}

}  // namespace
}  // namespace keld
