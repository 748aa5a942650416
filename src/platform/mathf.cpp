/*
 * Computes the engine's scalar, colour, vector and rotation arithmetic in functions that keep no
 * state; a SmoothDamp caller holds the spring's velocity and passes it back each step. The clamped
 * colour, vector and quaternion interpolations limit t and hand on to their unclamped forms. A
 * direction too short to use comes back from Normalized as exact zero, which the rotation builders
 * test by equality before going on. Euler and EulerAngles are a pair: the angles are read from the
 * matrix of the same Y, X, Z product, so the order must change in both or neither.
 */
#include "platform/mathf.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace keld {

namespace {

// Vectors shorter than this have no usable direction.
constexpr float kMinDirectionLength = 1e-5f;

// The range is tested before the cast because casting an out-of-range float to int is undefined.
// The bound is 2^31, since INT_MAX itself has no exact float; the next float below, 2147483520,
// still fits.
int SaturatingToInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return INT_MAX;
    if (value <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

// ---------------------------------------------------------------------------
// Scalars

namespace Mathf {

// NaN fails both tests and comes back unchanged.
float Clamp(float value, float min, float max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

int Clamp(int value, int min, int max) {
    if (value < min) return min;
    if (value > max) return max;
    return value;
}

float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Also works with a above b: InverseLerp(10, 0, 2.5) is -7.5 / -10 = 0.75.
float InverseLerp(float a, float b, float value) {
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

// The last step returns target itself, so callers can compare for arrival. A negative maxDelta
// moves away from target.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

// floor, unlike truncation, brings negative t up into range: Repeat(-30, 360) is -30 + 360 = 330.
// The clamp catches rounding that strays past either end.
float Repeat(float t, float length) {
    if (length == 0.0f) return 0.0f;
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// One period is out and back, hence twice the length: with length 3, t = 4 gives 3 - |4 - 3| = 2.
float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

// From 350 to 10, -340 wraps to 20; from 10 to 350, 340 becomes -20. Exactly half a turn stays
// +180.
float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

// Inside the limit the caller's own target value is returned. Otherwise the result counts on from
// current and may leave [0, 360): from 350 to 10 with a limit of exactly 20 it is 370.
float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

bool Approximately(float a, float b) {
    // The Epsilon term keeps the tolerance above zero when both values are 0; the strict
    // comparison below would otherwise call them different.
    const float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
    return std::fabs(b - a) < tolerance;
}

float Sign(float value) { return value >= 0.0f ? 1.0f : -1.0f; }

float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    // The cubic 3t^2 - 2t^3 is flat at both ends: t = 0.25 becomes 0.1875 - 0.03125 = 0.15625.
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}

float Round(float value) {
    // Exact halves go to the even neighbour; everything else to the nearest.
    if (std::fabs(value - std::trunc(value)) == 0.5f) {
        // Halving first turns the tie into a plain rounding: 2.5 becomes 1.25, rounds to 1 and
        // doubles to 2; 3.5 becomes 1.75, then 2, then 4.
        return 2.0f * std::round(value * 0.5f);
    }
    return std::round(value);
}

int RoundToInt(float value) { return SaturatingToInt(Round(value)); }
int FloorToInt(float value) { return SaturatingToInt(std::floor(value)); }
int CeilToInt(float value) { return SaturatingToInt(std::ceil(value)); }

float SmoothDamp(float current, float target, float& velocity, float smoothTime,
                 float maxSpeed, float deltaTime) {
    // The floor keeps the division below finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    // Kept because target is moved below when the speed cap applies, and the overshoot test needs
    // the real one.
    const float originalTarget = target;
    // The cap works by limiting the gap that drives the spring: with maxSpeed 10 and smoothTime
    // 0.5, a gap of 20 is treated as 5. An infinite maxSpeed leaves the gap alone.
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    // Taken from the incoming velocity, so it must come before velocity is overwritten; both the
    // new velocity and the output use it.
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;

    // Never step past the target: land on it and stop.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        // The two tests agree when output has crossed: both true on the way up, both false on the
        // way down.
        output = originalTarget;
        velocity = 0.0f;
    }
    return output;
}

}  // namespace Mathf

// ---------------------------------------------------------------------------
// Colours

Color Color::LerpUnclamped(Color from, Color to, float t) {
    // With t outside [0, 1] channels may leave that range too; they are not clamped here.
    return Color{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
                 from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Color Color::Lerp(Color from, Color to, float t) {
    return LerpUnclamped(from, to, Mathf::Clamp01(t));
}

namespace {

int ChannelToByte(float channel) {
    if (!(channel > 0.0f)) return 0;  // also NaN
    if (channel > 1.0f) channel = 1.0f;
    // Half intensity is 127.5, a tie, and goes to the even 128, hex 80.
    return Mathf::RoundToInt(channel * 255.0f);
}

void AppendHexByte(std::string& out, int byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out.push_back(kDigits[(byte >> 4) & 0xF]);
    out.push_back(kDigits[byte & 0xF]);
}

// -1 marks a character that is no hex digit, which the parser detects by sign.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string ColorToHtmlRGB(Color color) {
    std::string out;
    out.reserve(6);
    AppendHexByte(out, ChannelToByte(color.r));
    AppendHexByte(out, ChannelToByte(color.g));
    AppendHexByte(out, ChannelToByte(color.b));
    return out;
}

std::string ColorToHtmlRGBA(Color color) {
    std::string out = ColorToHtmlRGB(color);
    AppendHexByte(out, ChannelToByte(color.a));
    return out;
}

bool TryParseHtmlColor(std::string_view text, Color& color) {
    // Only one '#' is dropped; a second one fails later as a non-digit.
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;

    // Alpha starts at 1 and keeps that value when the text has only six digits.
    std::array<float, 4> channels{0.0f, 0.0f, 0.0f, 1.0f};
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) return false;
        channels[i / 2] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    // Assigned only after every pair has parsed, which is what leaves the caller's colour alone on
    // failure.
    color = Color{channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// ---------------------------------------------------------------------------
// Vectors

namespace {

// The two- and three-dimensional forms share these.
template <class V> V NormalizedOrZero(const V& v) {
    const float length = glm::length(v);
    if (length > kMinDirectionLength) return v / length;  // false for NaN too
    return V(0.0f);
}

// Compares squared lengths, so the root is taken only for a real step. The zero test prevents a
// division by zero, and the sign test matters because squaring would hide a negative delta: it
// steps away from target instead of snapping to it.
template <class V> V MoveTowardsPoint(const V& current, const V& target, float maxDistanceDelta) {
    const V toTarget = target - current;
    const float sqrDistance = glm::dot(toTarget, toTarget);
    if (sqrDistance == 0.0f ||
        (maxDistanceDelta >= 0.0f && sqrDistance <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toTarget / std::sqrt(sqrDistance) * maxDistanceDelta;
}

}  // namespace

float Dot(const Vector3& a, const Vector3& b) { return glm::dot(a, b); }
Vector3 Cross(const Vector3& a, const Vector3& b) { return glm::cross(a, b); }
Vector3 Scale(const Vector3& a, const Vector3& b) { return a * b; }
float Magnitude(const Vector3& v) { return glm::length(v); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
float Distance(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

Vector3 Normalized(const Vector3& v) { return NormalizedOrZero(v); }

// (3, 4, 0) limited to 2 has 25 > 4 and becomes (1.2, 1.6, 0).
Vector3 ClampMagnitude(const Vector3& v, float maxLength) {
    if (SqrMagnitude(v) > maxLength * maxLength) return Normalized(v) * maxLength;
    return v;
}

float Angle(const Vector3& from, const Vector3& to) {
    const Vector3 a = Normalized(from);
    const Vector3 b = Normalized(to);
    if (a == kZero || b == kZero) return 0.0f;
    // atan2 keeps its precision near 0 and 180 degrees, where acos does not.
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)) * Mathf::Rad2Deg;
}

float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    // Only the sign of the axis product counts, so axis need not be unit. A product of zero, as
    // for exactly opposite vectors, keeps the angle positive.
    const float angle = Angle(from, to);
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return a + (b - a) * t;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    return MoveTowardsPoint(current, target, maxDistanceDelta);
}

Vector3 Project(const Vector3& v, const Vector3& onNormal) {
    const float sqrLength = glm::dot(onNormal, onNormal);
    if (sqrLength < 1e-20f) return kZero;
    // Dividing by the squared length makes up for an onNormal that is not unit.
    return onNormal * (glm::dot(v, onNormal) / sqrLength);
}

// A zero normal projects to zero, so v comes back unchanged.
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    return v - Project(v, planeNormal);
}

Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                   float smoothTime, float maxSpeed, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vector3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float sqrChange = glm::dot(change, change);
    // The gap is limited by its whole length, not per axis, so its direction survives. A zero gap
    // cannot pass this strict test and reach the division.
    if (sqrChange > maxChange * maxChange) {
        change = change / std::sqrt(sqrChange) * maxChange;
    }
    const Vector3 clampedTarget = current - change;

    const Vector3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    Vector3 output = clampedTarget + (change + temp) * decay;

    // Never step past the target: land on it and stop.
    if (glm::dot(target - current, output - target) > 0.0f) {
        output = target;
        velocity = kZero;
    }
    return output;
}

float Dot(const Vector2& a, const Vector2& b) { return glm::dot(a, b); }
float Magnitude(const Vector2& v) { return glm::length(v); }
float SqrMagnitude(const Vector2& v) { return glm::dot(v, v); }
float Distance(const Vector2& a, const Vector2& b) { return glm::length(a - b); }

Vector2 Normalized(const Vector2& v) { return NormalizedOrZero(v); }

Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return a + (b - a) * t;
}

Vector2 Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    return MoveTowardsPoint(current, target, maxDistanceDelta);
}

// ---------------------------------------------------------------------------
// Rotations

Quaternion Euler(float x, float y, float z) {
    const Quaternion qx = glm::angleAxis(glm::radians(x), kRight);
    const Quaternion qy = glm::angleAxis(glm::radians(y), kUp);
    const Quaternion qz = glm::angleAxis(glm::radians(z), kForward);
    // The rightmost factor acts on a vector first, giving Z, X, Y.
    return qy * qx * qz;
}

Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }

namespace {

// Degrees in [0, 360) as a float; the float rounding can land on 360 itself.
float WrapDegrees(double radians) {
    // fmod keeps the sign, so the result lies within one turn of zero and a single addition is
    // enough.
    double degrees = std::fmod(radians * (180.0 / 3.14159265358979323846), 360.0);
    if (degrees < 0.0) degrees += 360.0;
    const float wrapped = static_cast<float>(degrees);
    if (wrapped >= 360.0f || wrapped == 0.0f) return 0.0f;  // also clears -0
    return wrapped;
}

}  // namespace

Vector3 EulerAngles(const Quaternion& q) {
    // Worked in double from the rotation matrix of q = qY * qX * qZ:
    //   m12 = -sin x,  m02 / m22 = tan y,  m10 / m11 = tan z.
    double w = q.w, x = q.x, y = q.y, z = q.z;
    // Dividing by the length lets q be non-unit; the matrix terms below hold only for unit
    // quaternions.
    const double norm = std::sqrt(w * w + x * x + y * y + z * z);
    if (norm < 1e-12) return kZero;
    w /= norm;
    x /= norm;
    y /= norm;
    z /= norm;

    const double m00 = 1.0 - 2.0 * (y * y + z * z);
    const double m02 = 2.0 * (x * z + w * y);
    const double m10 = 2.0 * (x * y + w * z);
    const double m11 = 1.0 - 2.0 * (x * x + z * z);
    const double m12 = 2.0 * (y * z - w * x);
    const double m20 = 2.0 * (x * z - w * y);
    const double m22 = 1.0 - 2.0 * (x * x + y * y);

    // m10 and m11 are cos x times sin z and cos z, so their hypotenuse is |cos x|. Being
    // non-negative, it holds the pitch between -90 and 90.
    const double cosPitch = std::hypot(m10, m11);
    // Below this the pitch is +-90 to within float precision and yaw and roll
    // turn about the same axis; the whole turn is read as yaw.
    constexpr double kGimbalLock = 4e-6;
    double pitch, yaw, roll;
    if (cosPitch > kGimbalLock) {
        pitch = std::atan2(-m12, cosPitch);
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        pitch = m12 < 0.0 ? 3.14159265358979323846 / 2.0 : -3.14159265358979323846 / 2.0;
        // With roll set to 0, m20 is -sin y and m00 is cos y; the usual yaw terms both vanish
        // here.
        yaw = std::atan2(-m20, m00);
        roll = 0.0;
    }
    return Vector3{WrapDegrees(pitch), WrapDegrees(yaw), WrapDegrees(roll)};
}

Quaternion AngleAxis(float degrees, const Vector3& axis) {
    const Vector3 unit = Normalized(axis);
    if (unit == kZero) return kIdentityRotation;
    return glm::angleAxis(glm::radians(degrees), unit);
}

Quaternion FromToRotation(const Vector3& from, const Vector3& to) {
    // Rejecting short input first keeps the normalisations below from dividing by zero.
    if (Normalized(from) == kZero || Normalized(to) == kZero) return kIdentityRotation;

    // Worked in double: for nearly opposite directions the sum a + b is tiny
    // and float would lose the little that is left of it.
    const glm::dvec3 a = glm::normalize(glm::dvec3(from));
    const glm::dvec3 b = glm::normalize(glm::dvec3(to));
    const glm::dvec3 halfway = a + b;
    const double halfwayLength = glm::length(halfway);
    if (halfwayLength < 1e-12) {
        // Opposite directions: half a turn about any axis perpendicular to a.
        const glm::dvec3 other = std::fabs(a.x) < 0.9 ? glm::dvec3(1, 0, 0) : glm::dvec3(0, 1, 0);
        // The choice of other keeps it well away from parallel to a, so the cross product has a
        // length to normalise.
        const glm::dvec3 axis = glm::normalize(glm::cross(other, a));
        return Quaternion{0.0f, static_cast<float>(axis.x), static_cast<float>(axis.y),
                          static_cast<float>(axis.z)};
    }
    // The rotation taking a to the halfway direction, applied twice over.
    const glm::dvec3 h = halfway / halfwayLength;
    // A quaternion stores the cosine and sine of half its angle, which are the dot and cross of a
    // and h. Forward to right gives w = 0.707 and y = 0.707, a quarter turn about up.
    const glm::dvec3 c = glm::cross(a, h);
    return Normalized(Quaternion{static_cast<float>(glm::dot(a, h)), static_cast<float>(c.x),
                                 static_cast<float>(c.y), static_cast<float>(c.z)});
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    const Vector3 f = Normalized(forward);
    if (f == kZero) return kIdentityRotation;
    // up cross forward, in this order, gives right; swapping them would make the matrix below a
    // mirror image, not a rotation.
    const Vector3 r = Normalized(glm::cross(up, f));
    if (r == kZero) return FromToRotation(kForward, f);
    const Vector3 u = glm::cross(f, r);
    // The columns are where right, up and forward end up.
    return Normalized(glm::quat_cast(glm::mat3(r, u, f)));
}

float Dot(const Quaternion& a, const Quaternion& b) { return glm::dot(a, b); }

float Angle(const Quaternion& a, const Quaternion& b) {
    // The turn left over from a to b; its half-angle from atan2 stays exact
    // for tiny angles, where acos of the dot product does not.
    const Quaternion d = glm::conjugate(a) * b;
    const float sinHalf = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // q and -q are the same orientation, so the sign of w is dropped; that also keeps the result
    // within 180.
    return 2.0f * std::atan2(sinHalf, std::fabs(d.w)) * Mathf::Rad2Deg;
}

Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    // Guards the division below. For 90 degrees apart and a limit of 30, t is 1/3.
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion end = b;
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.0f) {  // the short way round
        end = -b;
        cosTheta = -cosTheta;
    }
    // Near 1 the sine below tends to 0, and rounding could push the cosine past 1, where acos
    // gives NaN. Within about 3.6 degrees of turn a normalised straight blend is used instead.
    if (cosTheta > 0.9995f) return Normalized(a * (1.0f - t) + end * t);
    const float theta = std::acos(cosTheta);
    const float sinTheta = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / sinTheta;
    const float wb = std::sin(t * theta) / sinTheta;
    return Normalized(a * wa + end * wb);
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

// Blends along the straight chord, so unlike Slerp the turning speed is not constant across t.
Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const Quaternion end = glm::dot(a, b) < 0.0f ? -b : b;
    return Normalized(a * (1.0f - t) + end * t);
}

Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Inverse(const Quaternion& q) {
    const float sqrLength = glm::dot(q, q);
    // Written as a negated test so that NaN also gives identity.
    if (!(sqrLength > 1e-20f)) return kIdentityRotation;
    return glm::conjugate(q) / sqrLength;
}

// Falls back to identity, not to zero as the vector forms do, so the result can still be used as a
// rotation.
Quaternion Normalized(const Quaternion& q) {
    const float length = std::sqrt(glm::dot(q, q));
    if (!(length > 1e-12f)) return kIdentityRotation;
    return q / length;
}

}  // namespace keld
