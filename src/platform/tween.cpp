/*
 * Runs timed changes to scene objects: movement, rotation, scale, colour, sound, plain values and
 * shakes. The Tween functions hand a request to the engine's TweenSystem, which keeps one State
 * for it. AdvanceTweens drives that State through Step, which calls Begin once the delay is over,
 * Apply for the frames between and Finish at the end. Callbacks go out by method name and may add
 * or stop tweens in the middle of a pass, so stopping only sets a dead flag and Compact erases
 * later. The Update functions skip the system and move the object directly, one share of the way
 * per call.
 */
#include "platform/tween.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <exception>

#include "platform/graphic.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/render.h"

namespace keld {

// ---------------------------------------------------------------- easing

namespace {

constexpr float kPi = Mathf::PI;

struct EaseName {
    EaseType type;
    std::string_view name;
};
// Read in both directions, by ParseEaseType and EaseTypeName. The size has to match the list: a
// larger one would leave blank entries whose empty name ParseEaseType would match for an empty
// string.
constexpr std::array<EaseName, 32> kEaseNames{{
    {EaseType::Linear, "linear"},
    {EaseType::Spring, "spring"},
    {EaseType::EaseInQuad, "easeInQuad"},
    {EaseType::EaseOutQuad, "easeOutQuad"},
    {EaseType::EaseInOutQuad, "easeInOutQuad"},
    {EaseType::EaseInCubic, "easeInCubic"},
    {EaseType::EaseOutCubic, "easeOutCubic"},
    {EaseType::EaseInOutCubic, "easeInOutCubic"},
    {EaseType::EaseInQuart, "easeInQuart"},
    {EaseType::EaseOutQuart, "easeOutQuart"},
    {EaseType::EaseInOutQuart, "easeInOutQuart"},
    {EaseType::EaseInQuint, "easeInQuint"},
    {EaseType::EaseOutQuint, "easeOutQuint"},
    {EaseType::EaseInOutQuint, "easeInOutQuint"},
    {EaseType::EaseInSine, "easeInSine"},
    {EaseType::EaseOutSine, "easeOutSine"},
    {EaseType::EaseInOutSine, "easeInOutSine"},
    {EaseType::EaseInExpo, "easeInExpo"},
    {EaseType::EaseOutExpo, "easeOutExpo"},
    {EaseType::EaseInOutExpo, "easeInOutExpo"},
    {EaseType::EaseInCirc, "easeInCirc"},
    {EaseType::EaseOutCirc, "easeOutCirc"},
    {EaseType::EaseInOutCirc, "easeInOutCirc"},
    {EaseType::EaseInBounce, "easeInBounce"},
    {EaseType::EaseOutBounce, "easeOutBounce"},
    {EaseType::EaseInOutBounce, "easeInOutBounce"},
    {EaseType::EaseInBack, "easeInBack"},
    {EaseType::EaseOutBack, "easeOutBack"},
    {EaseType::EaseInOutBack, "easeInOutBack"},
    {EaseType::EaseInElastic, "easeInElastic"},
    {EaseType::EaseOutElastic, "easeOutElastic"},
    {EaseType::EaseInOutElastic, "easeInOutElastic"},
}};

// Compares without regard to case. The casts matter because std::tolower is undefined for negative
// values, which a plain char can hold.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Four parabolas of equal steepness that meet at height 1. Each later branch shifts t to the
// middle of its own arc and adds that arc's lowest height. For t = 0.5 the second branch gives
// 7.5625 * 0.04545 * 0.04545 + 0.75, about 0.7656.
float BounceOut(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

}  // namespace

// Ignores case, so "EASEINQUAD" finds EaseInQuad. An unknown name gives nullopt, on which Add
// warns and keeps the default ease.
std::optional<EaseType> ParseEaseType(std::string_view name) {
    for (const auto& e : kEaseNames)
        if (SameLetters(e.name, name)) return e.type;
    return std::nullopt;
}

std::string_view EaseTypeName(EaseType type) {
    for (const auto& e : kEaseNames)
        if (e.type == type) return e.name;
    return "linear";
}

// Maps progress to eased progress. The input is clamped to 0..1, but the result can leave that
// range: the spring, back and elastic curves overshoot, so whoever interpolates with it must not
// clamp.
float Ease(EaseType type, float t) {
    t = Mathf::Clamp01(t);
    switch (type) {
        case EaseType::Linear: return t;
        case EaseType::Spring:
            return (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1.0f - t, 2.2f) + t) *
                   (1.0f + 1.2f * (1.0f - t));
        case EaseType::EaseInQuad: return t * t;
        case EaseType::EaseOutQuad: return -t * (t - 2.0f);
        // The InOut curves made of powers double t, so that each half plays a whole curve at half
        // height. For t = 0.75, t becomes 1.5 and then 0.5, and the result is -0.5 * (0.5 * -1.5 -
        // 1) = 0.875.
        case EaseType::EaseInOutQuad:
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t;
            t -= 1.0f;
            return -0.5f * (t * (t - 2.0f) - 1.0f);
        case EaseType::EaseInCubic: return t * t * t;
        // Shifting t to -1..0 lets the cube climb from -1 to 0 and flatten out there; adding 1
        // moves that to 0..1.
        case EaseType::EaseOutCubic: t -= 1.0f; return t * t * t + 1.0f;
        case EaseType::EaseInOutCubic:
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t;
            t -= 2.0f;
            return 0.5f * (t * t * t + 2.0f);
        case EaseType::EaseInQuart: return t * t * t * t;
        // An even power is positive on both sides of zero, so the sign is turned round here,
        // unlike in the cubic and quintic cases. For t = 0.5 this is -(0.0625 - 1) = 0.9375.
        case EaseType::EaseOutQuart: t -= 1.0f; return -(t * t * t * t - 1.0f);
        case EaseType::EaseInOutQuart:
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t * t;
            t -= 2.0f;
            return -0.5f * (t * t * t * t - 2.0f);
        case EaseType::EaseInQuint: return t * t * t * t * t;
        case EaseType::EaseOutQuint: t -= 1.0f; return t * t * t * t * t + 1.0f;
        case EaseType::EaseInOutQuint:
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * t * t * t * t * t;
            t -= 2.0f;
            return 0.5f * (t * t * t * t * t + 2.0f);
        case EaseType::EaseInSine: return 1.0f - std::cos(t * (kPi / 2.0f));
        case EaseType::EaseOutSine: return std::sin(t * (kPi / 2.0f));
        case EaseType::EaseInOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
        // The bare power would give 2^-10, about 0.001, at t = 0. The test makes the curve start
        // at exactly 0; EaseOutExpo needs the same at its end.
        case EaseType::EaseInExpo:
            return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case EaseType::EaseOutExpo:
            return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case EaseType::EaseInOutExpo:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * std::pow(2.0f, 10.0f * (t - 1.0f));
            t -= 1.0f;
            return 0.5f * (2.0f - std::pow(2.0f, -10.0f * t));
        // The clamp at the top keeps 1 - t * t from going below zero, where the square root would
        // be NaN.
        case EaseType::EaseInCirc: return -(std::sqrt(1.0f - t * t) - 1.0f);
        case EaseType::EaseOutCirc: t -= 1.0f; return std::sqrt(1.0f - t * t);
        case EaseType::EaseInOutCirc:
            t *= 2.0f;
            if (t < 1.0f) return -0.5f * (std::sqrt(1.0f - t * t) - 1.0f);
            t -= 2.0f;
            return 0.5f * (std::sqrt(1.0f - t * t) + 1.0f);
        // The bounce out, played backwards and upside down, so that both share one set of arcs.
        case EaseType::EaseInBounce: return 1.0f - BounceOut(1.0f - t);
        case EaseType::EaseOutBounce: return BounceOut(t);
        case EaseType::EaseInOutBounce:
            if (t < 0.5f) return 0.5f * (1.0f - BounceOut(1.0f - 2.0f * t));
            return 0.5f * BounceOut(2.0f * t - 1.0f) + 0.5f;
        // The curve first dips below 0, backing away from the target: at t = 0.5 it is 0.25 *
        // (1.35079 - 1.70158), about -0.088.
        case EaseType::EaseInBack: {
            const float s = 1.70158f;
            return t * t * ((s + 1.0f) * t - s);
        }
        case EaseType::EaseOutBack: {
            const float s = 1.70158f;
            t -= 1.0f;
            return t * t * ((s + 1.0f) * t + s) + 1.0f;
        }
        case EaseType::EaseInOutBack: {
            // Each half is scaled by 0.5, which would halve the dip as well. The larger s makes up
            // for it and keeps the dip at about a tenth of the whole distance.
            const float s = 1.70158f * 1.525f;
            t *= 2.0f;
            if (t < 1.0f) return 0.5f * (t * t * ((s + 1.0f) * t - s));
            t -= 2.0f;
            return 0.5f * (t * t * ((s + 1.0f) * t + s) + 2.0f);
        }
        // A sine of period p whose swing grows by powers of two. Shifting it by s, a quarter
        // period, puts the sine at -1 when t reaches the end, so the curve arrives at 1. The early
        // return covers the start, where a small remainder would be left.
        case EaseType::EaseInElastic: {
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            const float p = 0.3f, s = p / 4.0f;
            t -= 1.0f;
            return -(std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p));
        }
        case EaseType::EaseOutElastic: {
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            const float p = 0.3f, s = p / 4.0f;
            return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p) + 1.0f;
        }
        case EaseType::EaseInOutElastic: {
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            const float p = 0.3f * 1.5f, s = p / 4.0f;
            // Moves t to -1..1 with the change of branch at 0. Both formulas give 0.5 there, so
            // the halves join without a jump.
            t = t * 2.0f - 1.0f;
            if (t < 0.0f) return -0.5f * (std::pow(2.0f, 10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p));
            return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p) * 0.5f + 1.0f;
        }
    }
    // Reached only for a value outside the enum, which then acts as linear.
    return t;
}

// ---------------------------------------------------------------- the system

namespace {

// Step allows this much at the end of the delay and of the duration. Without it, a sum of frame
// times that falls a hair short would cost one more frame.
constexpr double kTimeEpsilon = 1e-5;  // same tolerance as the engine's timed waits

const char* KindName(TweenKind k) {
    switch (k) {
        case TweenKind::Move: return "move";
        case TweenKind::Rotate: return "rotate";
        case TweenKind::Scale: return "scale";
        case TweenKind::Color: return "colour";
        case TweenKind::Value: return "value";
        case TweenKind::Audio: return "audio";
        case TweenKind::ShakePosition: return "position shake";
        case TweenKind::ShakeRotation: return "rotation shake";
    }
    return "?";
}

// Takes the chosen axes from `wanted` and the others from `keep`: with x and z chosen, (1, 2, 3)
// over (9, 9, 9) gives (1, 9, 3). Callers with relative amounts pass the neutral value as `keep`,
// 0 for adding and 1 for multiplying.
Vector3 Masked(const Vector3& wanted, const Vector3& keep, Axes axes) {
    Vector3 out = keep;
    for (int i = 0; i < 3; ++i)
        if (HasAxis(axes, i)) out[i] = wanted[i];
    return out;
}

// Not clamped, so that an ease result above 1 or below 0 really carries the object past its end or
// start.
Vector3 LerpVec(const Vector3& a, const Vector3& b, float e) {
    return Vector3(a.x + (b.x - a.x) * e, a.y + (b.y - a.y) * e, a.z + (b.z - a.z) * e);
}

// A tween must read and write in the same space, so these pairs take the same `local` flag, which
// comes from isLocal in the arguments.
Vector3 ReadPosition(const Transform* t, bool local) { return local ? t->localPosition : t->position(); }
void WritePosition(Transform* t, bool local, const Vector3& p) {
    if (local) t->localPosition = p;
    else t->SetPosition(p);
}
Vector3 ReadEuler(const Transform* t, bool local) { return local ? t->localEulerAngles() : t->eulerAngles(); }
void WriteEuler(Transform* t, bool local, const Vector3& e) {
    if (local) t->SetLocalEulerAngles(e);
    else t->SetEulerAngles(e);
}
// Quaternion access for the places where going through Euler angles would lose precision or change
// the path: the exact end of a From rotation, and RotateUpdate.
Quaternion ReadRotation(const Transform* t, bool local) { return local ? t->localRotation : t->rotation(); }
void WriteRotation(Transform* t, bool local, const Quaternion& q) {
    if (local) t->localRotation = q;
    else t->SetRotation(q);
}

// Splits tweens into two groups, By against To and From. Begin replaces running tweens only within
// a group, so a By move can run on top of a To move of the same object.
bool IsRelative(TweenSystem::Mode m) { return m == TweenSystem::Mode::By; }

}  // namespace

// One tween from Add to its removal. Add fills in the request; start, end and the other captured
// values are set by Begin, so a delayed tween sets out from where the object is when the delay
// ends, not from where it was when added.
struct TweenSystem::State {
    std::uint64_t id = 0;
    Ref<GameObject> object;
    TweenKind kind = TweenKind::Move;
    Mode mode = Mode::To;
    TweenArgs args;
    EaseType ease = kDefaultEase;
    // Noted when the tween is added, because an empty target reference later on has two meanings:
    // none was given, so the tween's own object is told, or the given one is gone, so nobody is.
    bool hasStartTarget = false, hasUpdateTarget = false, hasCompleteTarget = false;
    // A tween gains no time in the frame that created it; AdvanceTweens compares this with the
    // current frame.
    std::uint64_t createdFrame = 0;
    double waited = 0.0;
    // Seconds into the current leg. When a tween loops, time beyond the end of a leg is carried
    // into the next.
    double run = 0.0;
    double duration = 0.0;
    // `reverse` is set while a PingPong tween runs its way back from end to start.
    bool started = false, paused = false, dead = false, reverse = false;
    WarnedOnce warned;

    // What these hold depends on the kind: positions, Euler angles, scales or plain values.
    // `lastWritten` serves only By moves, where it shows whether something else has moved the
    // object.
    Vector3 start{0.0f}, end{0.0f}, lastWritten{0.0f};
    Quaternion startRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Quaternion endRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool exactEndRotation = false;
    bool valueIsVector = false;
    // The latest value of a Value tween. Apply sets it, and Step and Finish pass it to onUpdate.
    MethodArg current;

    // One coloured thing with its own start and end; Begin sets either `renderer` or `graphic`,
    // not both. Keeping a start for each lets children of different colours fade together, each
    // from its own.
    struct Tint {
        Ref<Renderer> renderer;
        Ref<Graphic> graphic;
        Color start, end;
    };
    std::vector<Tint> tints;
    Ref<AudioSource> audio;
    float volumeStart = 0.0f, volumeEnd = 0.0f, pitchStart = 0.0f, pitchEnd = 0.0f;
};

namespace {

// Calls `method` on the first component of the target that has it.
void Deliver(TweenSystem::State& t, const std::string& method, bool hasTarget, const Ref<GameObject>& target,
             const MethodArg& arg) {
    if (method.empty()) return;
    // A target that was given but is gone yields null here instead of falling back to the tween's
    // own object.
    GameObject* go = hasTarget ? target.get() : t.object.get();
    if (!go) return;  // the target is gone: nothing to tell
    for (const auto& c : go->components()) {
        if (!TypeRegistry::HasMethod(c.get(), method)) continue;
        // A std::exception is logged and goes no further. If it escaped, AdvanceTweens would leave
        // `advancing_` set, and Compact would erase nothing until another pass had run to its end.
        try {
            TypeRegistry::Call(c.get(), method, arg);
        } catch (const std::exception& e) {
            LogError("Tween callback " + method + " on '" + go->name + "' failed: " + e.what());
        }
        // Only the first component with the method is called. Leaving at once also means the loop
        // does not go on over a component list that the callback may have changed.
        return;
    }
    // An update callback with a wrong name comes through here each frame, hence the guard. The
    // tween's three callbacks share its key.
    if (t.warned.First("method")) {
        Log("Tween callback '" + method + "': no component of '" + go->name + "' has that method; skipped");
    }
}

}  // namespace

// Defined here, where State is a complete type, since destroying the list of unique_ptr<State>
// needs its full definition.
TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

// Checks the request and queues it; the object itself is not touched before Begin. A missing or
// destroyed object is logged and the request dropped, while unusable numbers are replaced and the
// tween still runs, so its completion callbacks are not lost.
void TweenSystem::Add(GameObject* go, TweenKind kind, Mode mode, TweenArgs args) {
    if (!Alive(go)) {
        LogWarning(std::string("Tween: a ") + KindName(kind) + " tween needs an object; none given");
        return;
    }
    auto t = std::make_unique<State>();
    t->id = nextId_++;
    t->object = go;
    t->kind = kind;
    t->mode = mode;
    // Infinity and NaN have to go: no running time ever reaches them, so the tween would not end.
    // With time 0, Step goes straight to Finish.
    if (!std::isfinite(args.time) || args.time < 0.0f) {
        LogWarning("Tween on '" + go->name + "': time " + FloatToText(args.time) + " is not usable; ending at once");
        args.time = 0.0f;
    }
    if (!std::isfinite(args.delay) || args.delay < 0.0f) {
        LogWarning("Tween on '" + go->name + "': delay " + FloatToText(args.delay) + " is not usable; no delay");
        args.delay = 0.0f;
    }
    if (!args.easeType.empty()) {
        if (auto e = ParseEaseType(args.easeType)) t->ease = *e;
        else LogWarning("Tween on '" + go->name + "': unknown ease type '" + args.easeType + "'; using the default");
    }
    // These three must be read before `args` is moved into the tween below.
    t->hasStartTarget = static_cast<bool>(args.onStartTarget);
    t->hasUpdateTarget = static_cast<bool>(args.onUpdateTarget);
    t->hasCompleteTarget = static_cast<bool>(args.onCompleteTarget);
    t->args = std::move(args);
    t->createdFrame = Engine::Current().frameCount();
    tweens_.push_back(std::move(t));
}

// Captures where the tween starts and ends, once, when its delay is over. It stops running tweens
// of the same object, kind and group but leaves those still in their delay, so the one that begins
// last wins even if it was added first. Value tweens are exempt and run side by side. Returns
// false when the onStart callback has stopped this tween. The caller makes sure the object still
// exists.
bool TweenSystem::Begin(State& t) {
    GameObject* go = t.object.get();
    Transform* tr = go->transform();
    const TweenArgs& a = t.args;
    const bool local = a.isLocal;
    t.started = true;
    t.duration = a.time;

    // The newest tween of a kind and mode wins.
    if (t.kind != TweenKind::Value)
        for (auto& other : tweens_)
            if (other.get() != &t && !other->dead && other->started && other->kind == t.kind &&
                IsRelative(other->mode) == IsRelative(t.mode) && other->object == t.object)
                other->dead = true;

    switch (t.kind) {
        case TweenKind::Move: {
            const Vector3 cur = ReadPosition(tr, local);
            if (t.mode == Mode::To) {
                t.start = cur;
                t.end = Masked(a.to, cur, a.axes);
            } else if (t.mode == Mode::From) {
                // A From move jumps to its start at once and then travels back to where the object
                // stood.
                t.start = Masked(a.from, cur, a.axes);
                t.end = cur;
                WritePosition(tr, local, t.start);
            } else {
                t.start = cur;
                t.end = cur + Masked(a.by, Vector3(0.0f), a.axes);
                t.lastWritten = cur;
            }
            break;
        }
        case TweenKind::Rotate: {
            const Vector3 cur = ReadEuler(tr, local);
            if (t.mode == Mode::To) {
                t.start = cur;
                t.end = cur;
                // Goes the short way round on each axis: from 350 to 10 degrees the difference is
                // 20, so the end becomes 370 and the object turns 20 degrees forward instead of
                // 340 back.
                for (int i = 0; i < 3; ++i)
                    if (HasAxis(a.axes, i)) t.end[i] = cur[i] + Mathf::DeltaAngle(cur[i], a.to[i]);
            } else if (t.mode == Mode::From) {
                t.start = Masked(a.from, cur, a.axes);
                t.end = t.start;
                for (int i = 0; i < 3; ++i) t.end[i] = t.start[i] + Mathf::DeltaAngle(t.start[i], cur[i]);
                // Has to be read before WriteEuler below turns the object to its start. Finish
                // then restores this very rotation, not one rebuilt from angles.
                t.endRotation = ReadRotation(tr, local);
                t.exactEndRotation = true;
                WriteEuler(tr, local, t.start);
            } else {
                // The angle is added as it is, not wrapped: 720 on one axis means two full turns.
                t.start = cur;
                t.end = cur + Masked(a.by, Vector3(0.0f), a.axes);
            }
            break;
        }
        case TweenKind::Scale: {
            const Vector3 cur = tr->localScale;
            if (t.mode == Mode::To) {
                t.start = cur;
                t.end = Masked(a.to, cur, a.axes);
            } else if (t.mode == Mode::From) {
                t.start = Masked(a.from, cur, a.axes);
                t.end = cur;
                tr->localScale = t.start;
            } else {
                t.start = cur;
                // Scaling by an amount multiplies, so axes that are not chosen use 1. A scale of 3
                // by 2 ends at 6.
                t.end = cur * Masked(a.by, Vector3(1.0f), a.axes);
            }
            break;
        }
        case TweenKind::ShakePosition:
            // The start follows isLocal, but the resting place is kept as a local position. If the
            // parent moves during a world-space shake, the object still returns to its place under
            // it.
            t.start = ReadPosition(tr, local);
            t.end = tr->localPosition;  // restored exactly at the end
            break;
        case TweenKind::ShakeRotation:
            t.startRotation = tr->localRotation;
            break;
        case TweenKind::Value: {
            const bool fromVec = std::holds_alternative<Vector3>(a.fromValue);
            const bool toVec = std::holds_alternative<Vector3>(a.toValue);
            if (fromVec != toVec)
                Log("Value tween on '" + go->name + "': one end is a vector and the other a number; "
                    "the number stands for all three axes");
            // A plain number is spread over all three axes, so that numbers and vectors share one
            // path through Apply, which reads back only x when both ends were numbers.
            auto asVec = [](const TweenValue& v) {
                if (const auto* f = std::get_if<float>(&v)) return Vector3(*f);
                return std::get<Vector3>(v);
            };
            t.valueIsVector = fromVec || toVec;
            t.start = asVec(a.fromValue);
            t.end = asVec(a.toValue);
            break;
        }
        case TweenKind::Color: {
            // The alpha is applied after the colour and wins over the colour's own. With only an
            // alpha given, the colour stays and just the opacity fades. Renderers without a
            // material are left out.
            auto addRenderer = [&](Renderer* r) {
                if (MaterialRef m = r->material()) {
                    Color end = a.color.value_or(m->color);
                    if (a.alpha) end.a = *a.alpha;
                    t.tints.push_back({r, nullptr, m->color, end});
                }
            };
            auto addGraphic = [&](Graphic* g) {
                Color end = a.color.value_or(g->color);
                if (a.alpha) end.a = *a.alpha;
                t.tints.push_back({nullptr, g, g->color, end});
            };
            // With neither colour nor alpha there is nothing to tint; the tween then only keeps
            // time and makes its callbacks.
            if (a.color || a.alpha) {
                if (a.includeChildren) {
                    for (Renderer* r : go->GetComponentsInChildren<Renderer>(true)) addRenderer(r);
                    for (Graphic* g : go->GetComponentsInChildren<Graphic>(true)) addGraphic(g);
                } else {
                    for (Renderer* r : go->GetComponents<Renderer>()) addRenderer(r);
                    for (Graphic* g : go->GetComponents<Graphic>()) addGraphic(g);
                }
            }
            break;
        }
        case TweenKind::Audio: {
            // A source given in the arguments comes before the object's own. Volume or pitch that
            // was not asked for ends where it starts, so it stays level.
            AudioSource* src = a.audioSource ? a.audioSource.get() : go->GetComponent<AudioSource>();
            if (!src) {
                LogWarning("Audio tween on '" + go->name + "': no audio source; it only keeps time");
                break;
            }
            t.audio = src;
            t.volumeStart = src->volume;
            t.volumeEnd = a.volume.value_or(src->volume);
            t.pitchStart = src->pitch;
            t.pitchEnd = a.pitch.value_or(src->pitch);
            break;
        }
    }

    // This comes after the switch because it needs both ends: a distance of 10 at speed 5 replaces
    // the time with 2 seconds. For rotations the distance is in degrees. Colour, audio and shake
    // tweens ignore a usable speed and keep their time.
    if (a.speed) {
        const float speed = *a.speed;
        const bool spatial = t.kind == TweenKind::Move || t.kind == TweenKind::Rotate ||
                             t.kind == TweenKind::Scale || t.kind == TweenKind::Value;
        // Written as a negated comparison so that NaN is caught too.
        if (!(speed > 0.0f) || !std::isfinite(speed)) {
            LogWarning("Tween on '" + go->name + "': speed " + FloatToText(speed) + " is not usable; ending at once");
            t.duration = 0.0;
        } else if (spatial) {
            t.duration = Distance(t.start, t.end) / speed;
        }
    }

    // Called last, when the tween is fully set up, because the callback may stop it.
    Deliver(t, a.onStart, t.hasStartTarget, a.onStartTarget, a.onStartParams);
    return !t.dead;
}

// Writes one state of the tween to its object. `exact` above 0 means the end itself, below 0 the
// start itself, and 0 the point at eased progress `e`; the exact forms avoid the rounding that
// interpolation leaves. The object is checked again because a callback may have destroyed it since
// the pass looked.
void TweenSystem::Apply(State& t, float e, int exact) {
    GameObject* go = t.object.get();
    if (!go) return;
    Transform* tr = go->transform();
    const TweenArgs& a = t.args;
    const bool local = a.isLocal;
    const Vector3 v = exact > 0 ? t.end : exact < 0 ? t.start : LerpVec(t.start, t.end, e);

    switch (t.kind) {
        case TweenKind::Move:
            if (t.mode == Mode::By) {
                // Whatever else moved the object since the last step moves the whole path along.
                const Vector3 cur = ReadPosition(tr, local);
                // Suppose the path runs from 0 to 10 and the object was last put at 4 but is now
                // at 7. The shift of 3 makes the path 3 to 13, so the outside move is kept and the
                // tween still covers 10 units.
                if (cur != t.lastWritten) {
                    const Vector3 shift = cur - t.lastWritten;
                    t.start += shift;
                    t.end += shift;
                }
                // Worked out anew, since `v` above was taken from the path before the shift.
                const Vector3 p = exact > 0 ? t.end : exact < 0 ? t.start : LerpVec(t.start, t.end, e);
                WritePosition(tr, local, p);
                // Read back instead of storing `p`: a world position passing through the parent
                // can come back slightly different, and the next step would take that for a move
                // from outside.
                t.lastWritten = ReadPosition(tr, local);
            } else if (a.axes == Axes::All) {
                WritePosition(tr, local, v);
            } else {
                // Axes that are not chosen keep their current position, which leaves them free for
                // other code to move meanwhile.
                WritePosition(tr, local, Masked(v, ReadPosition(tr, local), a.axes));
            }
            break;
        case TweenKind::Rotate:
            // All three angles are written, so axes that are not chosen are held at their starting
            // angle, unlike in moves and scales.
            if (exact > 0 && t.exactEndRotation) WriteRotation(tr, local, t.endRotation);
            else WriteEuler(tr, local, v);
            break;
        case TweenKind::Scale:
            tr->localScale = a.axes == Axes::All ? v : Masked(v, tr->localScale, a.axes);
            break;
        case TweenKind::ShakePosition:
        case TweenKind::ShakeRotation: {
            Vector3 offset(0.0f);
            if (exact == 0) {
                // The reach shrinks as the shake goes on: with an amount of 2 and a quarter of the
                // time gone, each offset lies between -1.5 and 1.5. Each frame draws afresh around
                // the start, so offsets do not add up.
                const float fade = 1.0f - e;
                Random& rng = Random::Engine();
                for (int i = 0; i < 3; ++i) {
                    const float reach = std::abs(a.by[i]) * fade;
                    offset[i] = rng.Range(-reach, reach);
                }
            }
            // Rotation offsets turn about the object's own axes, which is the same
            // in local and world terms.
            if (t.kind == TweenKind::ShakeRotation)
                tr->localRotation = exact != 0 ? t.startRotation : t.startRotation * Euler(offset);
            else if (exact != 0)
                tr->localPosition = t.end;
            else
                WritePosition(tr, local, t.start + offset);
            break;
        }
        case TweenKind::Value:
            if (t.valueIsVector) t.current = v;
            else t.current = v.x;
            break;
        case TweenKind::Color:
            // A renderer or graphic that has been destroyed since Begin is passed over; the others
            // go on.
            for (const auto& tint : t.tints) {
                const Color c = exact > 0 ? tint.end : exact < 0 ? tint.start : Color::LerpUnclamped(tint.start, tint.end, e);
                if (Renderer* r = tint.renderer.get()) {
                    if (MaterialRef m = r->material()) m->color = c;
                } else if (Graphic* g = tint.graphic.get()) {
                    g->color = c;
                }
            }
            break;
        case TweenKind::Audio:
            if (AudioSource* src = t.audio.get()) {
                src->volume = exact > 0 ? t.volumeEnd : exact < 0 ? t.volumeStart
                                                                 : t.volumeStart + (t.volumeEnd - t.volumeStart) * e;
                src->pitch = exact > 0 ? t.pitchEnd : exact < 0 ? t.pitchStart
                                                               : t.pitchStart + (t.pitchEnd - t.pitchStart) * e;
            }
            break;
    }
}

// Ends one leg: places the object exactly, then calls onUpdate, onComplete and the completion
// action in that order. A looping tween comes here at the end of every leg, so its completion
// callbacks are repeated.
void TweenSystem::Finish(State& t) {
    const bool looping = t.args.loopType != LoopType::None;
    // The way back of a PingPong tween ends at the start value, hence -1.
    const int exact = (t.args.loopType == LoopType::PingPong && t.reverse) ? -1 : 1;
    Apply(t, exact > 0 ? 1.0f : 0.0f, exact);
    // Marked before the callbacks, so a completion callback that calls Count no longer finds this
    // tween.
    if (!looping) t.dead = true;
    const TweenArgs& a = t.args;
    const MethodArg& updateArg = t.kind == TweenKind::Value ? t.current : a.onUpdateParams;
    Deliver(t, a.onUpdate, t.hasUpdateTarget, a.onUpdateTarget, updateArg);
    Deliver(t, a.onComplete, t.hasCompleteTarget, a.onCompleteTarget, a.onCompleteParams);
    if (a.onCompleteAction && t.object) {
        try {
            a.onCompleteAction();
        } catch (const std::exception& e) {
            LogError(std::string("Tween completion failed: ") + e.what());
        }
    }
    if (looping) {
        // Carries the excess over: a leg of 1 second reached at 1.05 leaves 0.05 for the next. One
        // call ends one leg at most, so after a very long frame the remaining legs end in the
        // following steps.
        t.run = t.duration > 0.0 ? std::max(0.0, t.run - t.duration) : 0.0;
        if (t.args.loopType == LoopType::PingPong) t.reverse = !t.reverse;
    }
}

// Moves one tween forward by `dt` seconds: first through its delay, then Begin, then either Apply
// for a point on the way or Finish.
void TweenSystem::Step(State& t, float dt) {
    if (!t.started) {
        t.waited += dt;
        if (t.waited + kTimeEpsilon < t.args.delay) return;
        // Time beyond the delay counts as running time: a delay of 0.5 passed at 0.52 starts the
        // tween 0.02 seconds in.
        const double leftover = std::max(0.0, t.waited - t.args.delay);
        if (!Begin(t)) return;
        t.run = leftover;
        // A tween that has just begun shows its start value (From tweens have jumped already).
        if (t.duration > 0.0 && t.run <= 0.0) return;
    } else {
        t.run += dt;
    }
    // The test for zero duration also guards the division below.
    if (t.duration <= 0.0 || t.run + kTimeEpsilon >= t.duration) {
        Finish(t);
        return;
    }
    float p = static_cast<float>(t.run / t.duration);
    // The way back mirrors the progress before easing, so it retraces the way out.
    if (t.reverse) p = 1.0f - p;
    const bool shake = t.kind == TweenKind::ShakePosition || t.kind == TweenKind::ShakeRotation;
    // Shakes get the plain progress, which makes their fade linear whatever ease was asked for.
    Apply(t, shake ? p : Ease(t.ease, p), 0);
    const MethodArg& updateArg = t.kind == TweenKind::Value ? t.current : t.args.onUpdateParams;
    Deliver(t, t.args.onUpdate, t.hasUpdateTarget, t.args.onUpdateTarget, updateArg);
}

// The pass over all tweens, one Step each. Callbacks may add tweens and let the list grow under
// the loop, so it goes by index and reads the size anew each time.
void TweenSystem::AdvanceTweens(float dt) {
    Engine& engine = Engine::Current();
    const std::uint64_t frame = engine.frameCount();
    const float unscaled = engine.unscaledDeltaTime();
    advancing_ = true;
    // Tweens added by callbacks during this pass are visited too (they begin but do not move).
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        // This reference stays valid when the list grows, because the list holds pointers to the
        // States and not the States themselves.
        State& t = *tweens_[i];
        if (t.dead) continue;
        GameObject* go = t.object.get();
        if (!go) {
            t.dead = true;
            continue;
        }
        // A paused tween or one on an inactive object gains no time at all, not even towards its
        // delay.
        if (t.paused || !go->activeInHierarchy()) continue;
        // A tween added in this frame steps by 0: the frame's time passed before it existed.
        // Without a delay it still begins now, so a From tween shows its start straight away.
        const float step = t.createdFrame == frame ? 0.0f : (t.args.ignoreTimeScale ? unscaled : dt);
        Step(t, step);
    }
    // Has to be cleared first, as Compact does nothing while it is set.
    advancing_ = false;
    Compact();
}

void TweenSystem::SceneUnloaded(Scene&) {
    for (auto& t : tweens_)
        if (!t->object) t->dead = true;
    Compact();
}

// Erasing during a pass would shift the entries under the loop's index and could free the State
// whose callback is running, so it waits until AdvanceTweens has finished.
void TweenSystem::Compact() {
    if (advancing_) return;
    std::erase_if(tweens_, [](const std::unique_ptr<State>& t) { return t->dead || !t->object; });
}

// The object stays as the last step left it, and no completion callback is made. A null object
// stops nothing.
void TweenSystem::Stop(GameObject* go) {
    for (auto& t : tweens_)
        if (go && t->object.get() == go) t->dead = true;
    Compact();
}

void TweenSystem::Stop(GameObject* go, TweenKind kind) {
    for (auto& t : tweens_)
        if (go && t->object.get() == go && t->kind == kind) t->dead = true;
    Compact();
}

void TweenSystem::StopByName(std::string_view name) {
    for (auto& t : tweens_)
        if (t->args.name == name) t->dead = true;
    Compact();
}

void TweenSystem::StopByName(GameObject* go, std::string_view name) {
    for (auto& t : tweens_)
        if (go && t->object.get() == go && t->args.name == name) t->dead = true;
    Compact();
}

void TweenSystem::StopAll() {
    for (auto& t : tweens_) t->dead = true;
    Compact();
}

// Covers the tweens the object has now, including those still in their delay; one added later runs
// normally.
void TweenSystem::Pause(GameObject* go) {
    for (auto& t : tweens_)
        if (go && t->object.get() == go) t->paused = true;
}

void TweenSystem::Resume(GameObject* go) {
    for (auto& t : tweens_)
        if (go && t->object.get() == go) t->paused = false;
}

// Here a null object means every object, unlike in Stop. Waiting and paused tweens are counted
// too.
int TweenSystem::Count(GameObject* go) const {
    int n = 0;
    for (const auto& t : tweens_)
        if (!t->dead && t->object && (!go || t->object.get() == go)) ++n;
    return n;
}

// ---------------------------------------------------------------- the calls

namespace {

// Gives null after a warning when no engine exists, so the Tween calls that go through it turn
// into no-ops.
TweenSystem* System() {
    if (!Engine::HasCurrent()) {
        Warn("Tween", "there is no engine");
        return nullptr;
    }
    return &Engine::Current().GetSystem<TweenSystem>();
}

void AddTween(GameObject* go, TweenKind kind, TweenSystem::Mode mode, TweenArgs&& args) {
    if (TweenSystem* s = System()) s->Add(go, kind, mode, std::move(args));
}

// The share of the way to the target that one frame covers: the frame's
// part of the smoothing time, all of it once the time is used up.
float FollowShare(float time) {
    // With 0.02 seconds per frame and a time of 0.1, the share is 0.2. A time of zero or NaN jumps
    // straight to the target, even when no time has passed in the frame; otherwise a frame without
    // time moves nothing.
    if (!(time > 0.0f)) return 1.0f;
    const float dt = Time::deltaTime();
    if (!(dt > 0.0f)) return 0.0f;
    return std::min(1.0f, dt / time);
}

bool FollowTarget(GameObject* go, const char* what) {
    if (Alive(go)) return true;
    LogWarning(std::string("Tween.") + what + ": no object given");
    return false;
}

}  // namespace

void Tween::MoveTo(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Move, TweenSystem::Mode::To, std::move(args)); }
void Tween::MoveBy(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Move, TweenSystem::Mode::By, std::move(args)); }
void Tween::MoveFrom(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Move, TweenSystem::Mode::From, std::move(args)); }
void Tween::RotateTo(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Rotate, TweenSystem::Mode::To, std::move(args)); }
void Tween::RotateBy(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Rotate, TweenSystem::Mode::By, std::move(args)); }
void Tween::RotateFrom(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Rotate, TweenSystem::Mode::From, std::move(args)); }
void Tween::ScaleTo(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Scale, TweenSystem::Mode::To, std::move(args)); }
void Tween::ScaleBy(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Scale, TweenSystem::Mode::By, std::move(args)); }
void Tween::ScaleFrom(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Scale, TweenSystem::Mode::From, std::move(args)); }
void Tween::ColorTo(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Color, TweenSystem::Mode::To, std::move(args)); }
void Tween::ValueTo(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Value, TweenSystem::Mode::To, std::move(args)); }
void Tween::AudioTo(GameObject* go, TweenArgs args) { AddTween(go, TweenKind::Audio, TweenSystem::Mode::To, std::move(args)); }
// Shakes go in as By: their reach comes from `by`, and a new shake replaces a running one of the
// same kind on the object.
void Tween::ShakePosition(GameObject* go, TweenArgs args) {
    AddTween(go, TweenKind::ShakePosition, TweenSystem::Mode::By, std::move(args));
}
void Tween::ShakeRotation(GameObject* go, TweenArgs args) {
    AddTween(go, TweenKind::ShakeRotation, TweenSystem::Mode::By, std::move(args));
}

// Keeps nothing between calls, so it is meant to be called each frame. With a share of 0.2 and a
// target of 10, an object at 0 goes to 2, then 3.6: fast at first, slower as it closes in.
void Tween::MoveUpdate(GameObject* go, const Vector3& position, float time, bool isLocal, Axes axes) {
    if (!FollowTarget(go, "MoveUpdate")) return;
    Transform* tr = go->transform();
    const Vector3 cur = ReadPosition(tr, isLocal);
    const Vector3 next = LerpVec(cur, position, FollowShare(time));
    WritePosition(tr, isLocal, Masked(next, cur, axes));
}

// Turns along the arc between the two rotations instead of changing each angle separately.
void Tween::RotateUpdate(GameObject* go, const Vector3& eulerAngles, float time, bool isLocal) {
    if (!FollowTarget(go, "RotateUpdate")) return;
    Transform* tr = go->transform();
    WriteRotation(tr, isLocal, Slerp(ReadRotation(tr, isLocal), Euler(eulerAngles), FollowShare(time)));
}

void Tween::ScaleUpdate(GameObject* go, const Vector3& scale, float time) {
    if (!FollowTarget(go, "ScaleUpdate")) return;
    Transform* tr = go->transform();
    tr->localScale = LerpVec(tr->localScale, scale, FollowShare(time));
}

void Tween::LookUpdate(GameObject* go, const Vector3& point, float time, const Vector3& up) {
    if (!FollowTarget(go, "LookUpdate")) return;
    Transform* tr = go->transform();
    const Vector3 dir = point - tr->position();
    // A point within about a millionth of a unit gives no usable direction to look in, so the
    // rotation is left alone.
    if (SqrMagnitude(dir) < 1e-12f) return;
    tr->SetRotation(Slerp(tr->rotation(), LookRotation(dir, up), FollowShare(time)));
}

void Tween::Stop(GameObject* go) {
    if (TweenSystem* s = System()) s->Stop(go);
}
void Tween::Stop(GameObject* go, TweenKind kind) {
    if (TweenSystem* s = System()) s->Stop(go, kind);
}
void Tween::StopByName(std::string_view name) {
    if (TweenSystem* s = System()) s->StopByName(name);
}
void Tween::StopByName(GameObject* go, std::string_view name) {
    if (TweenSystem* s = System()) s->StopByName(go, name);
}
void Tween::StopAll() {
    if (TweenSystem* s = System()) s->StopAll();
}
void Tween::Pause(GameObject* go) {
    if (TweenSystem* s = System()) s->Pause(go);
}
void Tween::Resume(GameObject* go) {
    if (TweenSystem* s = System()) s->Resume(go);
}
int Tween::Count(GameObject* go) {
    TweenSystem* s = System();
    return s ? s->Count(go) : 0;
}

}  // namespace keld
