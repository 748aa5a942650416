#pragma once
// The engine's maths on top of GLM, 32-bit floats throughout.
//
// Axes: left-handed, Y up, Z forward, X right. Rotations are GLM quaternions
// built with angleAxis about those axes, so `q * v` rotates as the engine
// expects: Euler(90, 0, 0) turns forward into down (positive pitch looks
// down) and Euler(0, 90, 0) turns forward into right.
//
// Euler angles are in degrees and apply about Z first, then X, then Y
// (q = qY * qX * qZ). Angles read back from a rotation lie in [0, 360).
#include <limits>
#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace keld {

using Vector3 = glm::vec3;
using Vector2 = glm::vec2;
using Quaternion = glm::quat;

inline constexpr Vector3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 kBack{0.0f, 0.0f, -1.0f};
inline constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 kDown{0.0f, -1.0f, 0.0f};
inline constexpr Vector3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 kLeft{-1.0f, 0.0f, 0.0f};
inline constexpr Vector3 kZero{0.0f, 0.0f, 0.0f};
inline constexpr Vector3 kOne{1.0f, 1.0f, 1.0f};
// glm::quat takes (w, x, y, z).
inline constexpr Quaternion kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};

// ---------------------------------------------------------------------------
// Scalars

namespace Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
// The smallest positive float (a denormal), not the machine epsilon.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);
// Lerp clamps t to [0, 1]; LerpUnclamped does not.
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where `value` lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Steps from current toward target by at most maxDelta, never past it.
float MoveTowards(float current, float target, float maxDelta);
// t wrapped into [0, length); 0 when length is 0.
float Repeat(float t, float length);
// t bounced back and forth between 0 and length.
float PingPong(float t, float length);
// The shortest signed difference from current to target, in (-180, 180].
float DeltaAngle(float current, float target);
// Lerp along the shortest way round; t is clamped.
float LerpAngle(float a, float b, float t);
float MoveTowardsAngle(float current, float target, float maxDelta);
// Equal within a small relative tolerance (1e-6 of the larger magnitude).
bool Approximately(float a, float b);
// 1 for zero and positive values, -1 for negative ones.
float Sign(float value);
// Hermite ease between from and to; t is clamped.
float SmoothStep(float from, float to, float t);
// Nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4).
float Round(float value);
// The Int variants saturate at the int range; NaN gives 0.
int RoundToInt(float value);
int FloorToInt(float value);
int CeilToInt(float value);
// Critically damped spring toward target; see the vector form below.
float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                 float maxSpeed, float deltaTime);

}  // namespace Mathf

// ---------------------------------------------------------------------------
// Colours

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    static const Color white;
    static const Color black;
    static const Color clear;
    static const Color red;
    static const Color green;
    static const Color blue;
    static const Color gray;

    // Channel-wise; t is clamped to [0, 1].
    static Color Lerp(Color from, Color to, float t);
    static Color LerpUnclamped(Color from, Color to, float t);

    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color Color::white{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color Color::black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::clear{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr Color Color::red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color Color::green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr Color Color::blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1.0f};

// Hex text of a colour, upper case, no '#': "RRGGBBAA" or "RRGGBB". Each
// channel is clamped to [0, 1], scaled by 255 and rounded halves to even.
std::string ColorToHtmlRGBA(Color color);
std::string ColorToHtmlRGB(Color color);
// Accepts "RRGGBB" or "RRGGBBAA" in either case, with or without a leading
// '#'; alpha defaults to 1. On failure `color` is left untouched.
bool TryParseHtmlColor(std::string_view text, Color& color);

// ---------------------------------------------------------------------------
// Vectors

float Dot(const Vector3& a, const Vector3& b);
Vector3 Cross(const Vector3& a, const Vector3& b);
// Component-wise product.
Vector3 Scale(const Vector3& a, const Vector3& b);
float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
float Distance(const Vector3& a, const Vector3& b);
// Unit vector along v, or zero when v is shorter than 1e-5 (never NaN).
Vector3 Normalized(const Vector3& v);
Vector3 ClampMagnitude(const Vector3& v, float maxLength);
// Unsigned angle in degrees, [0, 180]; 0 when either vector is zero.
float Angle(const Vector3& from, const Vector3& to);
// Angle(from, to) with the sign of dot(axis, cross(from, to)):
// SignedAngle(kForward, kRight, kUp) == +90.
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);  // t clamped
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
// Steps toward target by at most maxDistanceDelta, never past it.
Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);
// Projection onto the line of onNormal (zero when onNormal is zero).
Vector3 Project(const Vector3& v, const Vector3& onNormal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
// Critically damped spring toward target, reaching it in about smoothTime
// seconds (clamped to at least 0.0001). `velocity` carries the spring's
// state between calls; the speed is capped at maxSpeed (Mathf::Infinity for
// no cap). The result never overshoots the target.
Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                   float smoothTime, float maxSpeed, float deltaTime);

float Dot(const Vector2& a, const Vector2& b);
float Magnitude(const Vector2& v);
float SqrMagnitude(const Vector2& v);
float Distance(const Vector2& a, const Vector2& b);
Vector2 Normalized(const Vector2& v);
Vector2 Lerp(const Vector2& a, const Vector2& b, float t);  // t clamped
Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);

// ---------------------------------------------------------------------------
// Rotations

// Rotation about Z by z, then X by x, then Y by y (degrees, any range).
Quaternion Euler(float x, float y, float z);
Quaternion Euler(const Vector3& euler);
// The Euler angles of q, each in [0, 360); x reads as [0, 90] or [270, 360).
// At pitch +-90 (gimbal lock) the whole turn goes to y and z reads 0.
Vector3 EulerAngles(const Quaternion& q);
// Rotation of `degrees` about `axis` (need not be unit; zero gives identity).
Quaternion AngleAxis(float degrees, const Vector3& axis);
// Rotation whose forward is `forward` and whose up lies in the plane of
// forward and `up`. Zero forward gives identity; up parallel to forward
// gives the shortest turn from kForward.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = kUp);
// Shortest rotation taking the direction of from onto that of to.
Quaternion FromToRotation(const Vector3& from, const Vector3& to);
float Dot(const Quaternion& a, const Quaternion& b);
// Angle in degrees, [0, 180], between two orientations.
float Angle(const Quaternion& a, const Quaternion& b);
// Turns from toward to by at most maxDegreesDelta, never past it.
Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
// Shortest-path interpolation, normalised. Slerp and Lerp clamp t to [0, 1].
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
Quaternion Inverse(const Quaternion& q);
// Unit quaternion along q; identity when q is (near) zero.
Quaternion Normalized(const Quaternion& q);

}  // namespace keld
