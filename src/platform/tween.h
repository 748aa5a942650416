#pragma once
// The tween package: moves, turns, scales, colours, volumes and plain values
// that run over time on the engine clock, advanced once per frame in the
// engine's tween phase (after delayed calls, before the after-frame steps).
//
//   Tween::MoveTo(rig, {.to = coords, .speed = 2.0f, .easeType = "linear",
//                       .onComplete = "SlowDown", .onCompleteTarget = waypoint,
//                       .onCompleteParams = coords});
//
// Rules the game relies on:
// - A tween made during a frame first moves in the next frame; one made
//   between frames moves in the next frame. Its start value is read from the
//   object when its delay has passed, so a tween starts from wherever the
//   object then is. A delay's leftover time counts toward the tween, so a
//   tween always ends `delay + time` after it began waiting.
// - On its last step a tween sets the exact end value, then calls onUpdate,
//   then onComplete. With loopType Loop or PingPong it never ends and calls
//   onComplete after every cycle.
// - One object runs at most one tween of each kind and mode at a time: when a
//   tween starts (after its delay), a running tween of the same kind (move,
//   rotate, scale, colour, audio, position shake, rotation shake) and the
//   same mode (absolute: To/From; relative: By) on that object is dropped
//   without callbacks. So a MoveTo replaces a MoveTo, while a MoveBy and a
//   MoveTo run side by side, and a delayed MoveBy that starts as another
//   MoveBy ends continues from where the first one left the object. Value
//   tweens never replace each other.
// - Tweens of an inactive object wait (they neither advance nor end) until it
//   is active again. Tweens of a destroyed object are dropped quietly, and
//   so are tweens of objects gone with an unloaded scene.
// - Callbacks name a method that is called through the type registry on the
//   first component of the callback's target object that has it (the
//   tweened object unless a target is given). A target without such a method
//   is skipped with a log line; a target that has been destroyed is skipped
//   quietly while the tween itself goes on.
// - Easing names are matched without regard to case; "" is the default curve
//   (easeOutExpo). An unknown name is logged and the default curve is used.
// - `time` is in seconds of game time (unscaled with ignoreTimeScale); with
//   `speed` set, the time is the distance from start to end (positions, Euler
//   angles or scales) divided by the speed, measured when the tween starts.
//   A time of 0 or less ends the tween on its first step.
// - Interpolation is in 32-bit floats: value = start + (end - start) * ease(t).
// - Rotations interpolate Euler angles: RotateTo and RotateFrom take the
//   shorter way round on each axis (an exact half turn goes the positive
//   way); RotateBy turns by the full amount (720 is two whole turns).
//   ScaleBy multiplies the scale per axis. MoveBy adds in world axes, or in
//   the parent's axes with isLocal; it adds to whatever else moves the
//   object meanwhile.
// - Follow updates (MoveUpdate, RotateUpdate, ScaleUpdate, LookUpdate) are
//   immediate: each call covers min(1, deltaTime / time) of the remaining way
//   to the target (positions and scales in a straight line, rotations by
//   slerp), so calling one every frame closes in on the target with a time
//   constant of about `time`; a time of 0 or less lands on the target.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/mathf.h"
#include "platform/registry.h"

namespace keld {

// ---------------------------------------------------------------- easing

enum class EaseType {
    Linear, Spring,
    EaseInQuad, EaseOutQuad, EaseInOutQuad,
    EaseInCubic, EaseOutCubic, EaseInOutCubic,
    EaseInQuart, EaseOutQuart, EaseInOutQuart,
    EaseInQuint, EaseOutQuint, EaseInOutQuint,
    EaseInSine, EaseOutSine, EaseInOutSine,
    EaseInExpo, EaseOutExpo, EaseInOutExpo,
    EaseInCirc, EaseOutCirc, EaseInOutCirc,
    EaseInBounce, EaseOutBounce, EaseInOutBounce,
    EaseInBack, EaseOutBack, EaseInOutBack,
    EaseInElastic, EaseOutElastic, EaseInOutElastic,
};
inline constexpr EaseType kDefaultEase = EaseType::EaseOutExpo;

// "linear", "spring", "easeInQuad" ... "easeInOutElastic", any letter case.
std::optional<EaseType> ParseEaseType(std::string_view name);
std::string_view EaseTypeName(EaseType type);
// Progress along the curve at t in [0, 1]: 0 at 0 and 1 at 1; spring, back
// and elastic curves overshoot in between.
float Ease(EaseType type, float t);

// ---------------------------------------------------------------- arguments

enum class TweenKind { Move, Rotate, Scale, Color, Value, Audio, ShakePosition, ShakeRotation };
enum class LoopType { None, Loop, PingPong };

// Which axes a move, rotation or scale changes; the others keep their value.
enum class Axes : unsigned { X = 1, Y = 2, Z = 4, XY = 3, XZ = 5, YZ = 6, All = 7 };
constexpr Axes operator|(Axes a, Axes b) { return static_cast<Axes>(static_cast<unsigned>(a) | static_cast<unsigned>(b)); }
constexpr bool HasAxis(Axes set, int axis) { return (static_cast<unsigned>(set) >> axis) & 1u; }

using TweenValue = std::variant<float, Vector3>;

// Options of a tween. Only the fields that a call reads matter: MoveTo reads
// `to`, MoveBy reads `by`, MoveFrom reads `from`, and so on.
struct TweenArgs {
    // ---- what
    Vector3 to{0.0f};    // To: end position, Euler angles (degrees) or scale
    Vector3 by{0.0f};    // By: change of position or angles, factor of scale; shakes: the amount
    Vector3 from{0.0f};  // From: the value the object jumps to, then tweens back from
    Axes axes = Axes::All;
    TweenValue fromValue = 0.0f;  // value tweens
    TweenValue toValue = 0.0f;
    // Colour tweens: the end colour and/or the end alpha. With neither the
    // tween changes nothing (a plain timer for its callbacks).
    std::optional<Color> color{};
    std::optional<float> alpha{};
    bool includeChildren = true;  // colour tweens also reach the children's renderers and graphics
    // Audio tweens: end volume and/or pitch of `audioSource` (else the object's first one).
    std::optional<float> volume{};
    std::optional<float> pitch{};
    Ref<AudioSource> audioSource{};

    // ---- how
    float time = 1.0f;
    std::optional<float> speed{};  // units (or degrees) per second; replaces `time`
    float delay = 0.0f;
    std::string easeType{};  // "" for the default curve
    LoopType loopType = LoopType::None;
    bool isLocal = false;  // local position / local rotation instead of world ones
    bool ignoreTimeScale = false;
    std::string name{};  // for StopByName

    // ---- callbacks by method name
    std::string onStart{};
    Ref<GameObject> onStartTarget{};
    MethodArg onStartParams{};
    // Value tweens pass the current value (float or Vector3); others pass onUpdateParams.
    std::string onUpdate{};
    Ref<GameObject> onUpdateTarget{};
    MethodArg onUpdateParams{};
    std::string onComplete{};
    Ref<GameObject> onCompleteTarget{};
    MethodArg onCompleteParams{};
    // Called after onComplete, for arguments that a call by name cannot carry.
    // Dropped with the tween when its object is destroyed.
    std::function<void()> onCompleteAction{};
};

// ---------------------------------------------------------------- the system

class TweenSystem : public EngineSystem {
public:
    TweenSystem();
    ~TweenSystem() override;

    void AdvanceTweens(float dt) override;
    void SceneUnloaded(Scene& s) override;

    enum class Mode { To, By, From };
    void Add(GameObject* go, TweenKind kind, Mode mode, TweenArgs args);

    void Stop(GameObject* go);
    void Stop(GameObject* go, TweenKind kind);
    void StopByName(std::string_view name);
    void StopByName(GameObject* go, std::string_view name);
    void StopAll();
    void Pause(GameObject* go);
    void Resume(GameObject* go);
    // Tweens of the object, waiting or running (all objects when null).
    int Count(GameObject* go = nullptr) const;

    struct State;

private:
    void Step(State& t, float dt);
    bool Begin(State& t);
    void Apply(State& t, float eased, int exact);  // exact: 1 the end value, -1 the start value
    void Finish(State& t);
    void Compact();

    std::vector<std::unique_ptr<State>> tweens_;
    std::uint64_t nextId_ = 1;
    bool advancing_ = false;
};

// The calls the game makes; each forwards to the current engine's TweenSystem.
struct Tween {
    static void MoveTo(GameObject* go, TweenArgs args);
    static void MoveBy(GameObject* go, TweenArgs args);
    static void MoveFrom(GameObject* go, TweenArgs args);
    static void RotateTo(GameObject* go, TweenArgs args);
    static void RotateBy(GameObject* go, TweenArgs args);
    static void RotateFrom(GameObject* go, TweenArgs args);
    static void ScaleTo(GameObject* go, TweenArgs args);
    static void ScaleBy(GameObject* go, TweenArgs args);
    static void ScaleFrom(GameObject* go, TweenArgs args);
    // The colour of the object's renderers (their own material copies, "_Color")
    // and canvas graphics; with includeChildren also those of its children.
    static void ColorTo(GameObject* go, TweenArgs args);
    // From fromValue to toValue, calling onUpdate with the current value on every step.
    static void ValueTo(GameObject* go, TweenArgs args);
    static void AudioTo(GameObject* go, TweenArgs args);
    // Jitters the position (world axes, or the parent's with isLocal) or the
    // rotation (Euler degrees about the object's own axes) by up to `by` on
    // each axis, fading out over the time; ends exactly where it started.
    static void ShakePosition(GameObject* go, TweenArgs args);
    static void ShakeRotation(GameObject* go, TweenArgs args);

    static void MoveUpdate(GameObject* go, const Vector3& position, float time, bool isLocal = false,
                           Axes axes = Axes::All);
    static void RotateUpdate(GameObject* go, const Vector3& eulerAngles, float time, bool isLocal = false);
    static void ScaleUpdate(GameObject* go, const Vector3& scale, float time);
    static void LookUpdate(GameObject* go, const Vector3& point, float time, const Vector3& up = kUp);

    static void Stop(GameObject* go);
    static void Stop(GameObject* go, TweenKind kind);
    static void StopByName(std::string_view name);
    static void StopByName(GameObject* go, std::string_view name);
    static void StopAll();
    static void Pause(GameObject* go);
    static void Resume(GameObject* go);
    static int Count(GameObject* go);
};

}  // namespace keld
