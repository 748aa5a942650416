#pragma once
// Recording stand-ins for animation: the state-machine animator (parameters,
// states with lengths, animation events, state behaviours) and the legacy
// clip player. Nothing is skinned or posed; the state and a call log are
// what tests and the runner read.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry.h"
#include "platform/scene_object.h"

namespace keld {

class Animator;

// What a state behaviour learns about the state it is told about.
struct AnimatorStateInfo {
    std::string name{};
    float length = 0.0f;          // seconds; 0 for a state without an end
    float time = 0.0f;            // seconds into the current pass
    float normalizedTime = 0.0f;  // passes done plus time / length; 0 without a length
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
};

// Code attached to a state of an animator controller; the animator calls it
// when the state is entered and left (by its end, a transition, Play or
// CrossFade). Behaviours live in the controller, so every animator that uses
// the controller shares them.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
    virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
};
using StateMachineBehaviourRef = std::shared_ptr<StateMachineBehaviour>;

// Content names state behaviours by type: {"type": "MyBehaviour", "field": value, ...}.
// A type is made known with KELD_STATE_MACHINE_BEHAVIOUR(MyBehaviour); its fields
// come from its KELD_REGISTER(MyBehaviour, StateMachineBehaviour).Field(...) line.
using StateMachineBehaviourFactory = std::function<std::pair<StateMachineBehaviourRef, void*>()>;
bool AddStateMachineBehaviourType(const std::string& name, StateMachineBehaviourFactory make);
template <class T>
bool RegisterStateMachineBehaviour(const char* name) {
    return AddStateMachineBehaviourType(name, [] {
        auto p = std::make_shared<T>();
        void* self = p.get();
        return std::pair<StateMachineBehaviourRef, void*>(std::move(p), self);
    });
}
#define KELD_STATE_MACHINE_BEHAVIOUR(T)                                         \
    [[maybe_unused]] static const bool KELD_CONCAT(keld_state_behaviour_, __COUNTER__) = \
        ::keld::RegisterStateMachineBehaviour<T>(#T)

template <> struct Codec<StateMachineBehaviourRef> {
    static constexpr const char* text = "StateMachineBehaviour";
    static bool Read(StateMachineBehaviourRef& v, const Json& j, LoadContext& ctx, std::string& err);
};

// A call by name at a moment of a state: `method` on every component of the
// animator's object that has it, with `argument` as a string when not empty.
struct AnimationEvent {
    KELD_RECORD;
    float time = 0.0f;
    std::string method{};
    std::string argument{};
};

// A state: with a length it ends, then goes on to `next`, or starts over when
// `loop` is set, or else stays at its end. Without a length it never ends.
struct AnimatorState {
    KELD_RECORD;
    std::string name{};
    float length = 0.0f;
    bool loop = false;
    std::string next{};
    std::vector<AnimationEvent> events{};
    std::vector<StateMachineBehaviourRef> behaviours{};
};

// Leaves `from` (any state when empty) for `to` when the trigger is set (and
// then consumes it) and/or the bool parameter has `boolValue`. At least one
// condition is needed. Transitions are tried in order once per frame step.
struct AnimatorTransition {
    KELD_RECORD;
    std::string from{};
    std::string to{};
    std::string trigger{};
    std::string boolParameter{};
    bool boolValue = true;
};

// Content: {"defaultState": "Idle", "states": [{"name": "Idle"},
//   {"name": "Open", "length": 1.5, "next": "Opened",
//    "events": [{"time": 0.5, "method": "PlayAnimationAudio", "argument": "creak"}],
//    "behaviours": [{"type": "SomeBehaviour", "someField": 1}]}, {"name": "Opened"}],
//   "transitions": [{"to": "Open", "trigger": "Open"}]}
struct AnimatorController {
    KELD_RECORD;
    std::string name{};
    std::string defaultState{};  // the first state when empty
    std::vector<AnimatorState> states{};
    std::vector<AnimatorTransition> transitions{};
    std::vector<std::string> trueBools{};  // bool parameters that start true

    AnimatorState* FindState(std::string_view n);
    const AnimatorState* FindState(std::string_view n) const;
};
using AnimatorControllerRef = std::shared_ptr<AnimatorController>;

// The state-machine animator. Parameters need no declaring: any name can be
// set and reads false / 0 until it is. The frame step advances the current
// state by deltaTime x `speed` (negative speeds count as 0): transitions
// first, then the time, firing the events passed on the way (an event at
// the state's start fires on its first step; Play with a normalized time
// skips the events before it).
//
// The animator enters its controller's default state when first enabled.
// Disabling it (or its object) forgets the state and the parameters, which
// come back as new on the next enable, unless keepAnimatorStateOnDisable.
//
// Without a controller, Play and CrossFade just name the current state.
//
// Content fields: "controller" (an asset name or an inline controller),
// "speed", "keepAnimatorStateOnDisable".
// A behaviour that takes part in the inverse-kinematics pass of the animator
// on its object: after each frame's advance, every enabled one is called
// with the layer (0).
// The limbs an inverse-kinematics pass can aim.
enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

class AnimatorIKReceiver {
public:
    virtual ~AnimatorIKReceiver() = default;
    virtual void OnAnimatorIK(int layerIndex) = 0;
};

class Animator : public Behaviour {
public:
    AnimatorControllerRef controller;
    float speed = 1.0f;
    bool keepAnimatorStateOnDisable = false;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;  // set and not yet consumed

    // Goes to the state at once (an empty name: the current one), at
    // normalizedTime x its length. Playing the current state restarts it
    // without exit and enter calls. An unknown state is logged and ignored.
    void Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    // Recorded with its duration; switches at once like Play.
    void CrossFade(std::string_view state, float transitionDuration, int layer = 0, float normalizedTime = 0.0f);

    const std::string& GetCurrentStateName() const { return state_; }
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;

    // Inverse kinematics as set in the last pass; nothing is solved, the
    // goals are only kept.
    void SetLookAtWeight(float weight) { lookAtWeight_ = weight; }
    void SetLookAtPosition(const Vector3& position) { lookAtPosition_ = position; }
    float lookAtWeight() const { return lookAtWeight_; }
    const Vector3& lookAtPosition() const { return lookAtPosition_; }
    void SetIKRotationWeight(AvatarIKGoal goal, float weight) { ikRotationWeight_[static_cast<int>(goal)] = weight; }
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation) { ikRotation_[static_cast<int>(goal)] = rotation; }
    float ikRotationWeight(AvatarIKGoal goal) const { return ikRotationWeight_[static_cast<int>(goal)]; }
    const Quaternion& ikRotation(AvatarIKGoal goal) const { return ikRotation_[static_cast<int>(goal)]; }

    // Moves the current state on by `seconds` (the frame step passes deltaTime x speed).
    void Advance(float seconds);

    // Every parameter change and state request, in order:
    // "SetBool(Open, true)", "SetFloat(Speed, 0.5)", "SetInteger(Step, 2)",
    // "SetTrigger(Jump)", "ResetTrigger(Jump)", "Play(Die)", "CrossFade(Run, 0.25)".
    const std::vector<std::string>& history() const { return history_; }
    void ClearHistory() { history_.clear(); }

private:
    const AnimatorState* Current() const;
    void EnterDefault();
    void ChangeState(const std::string& next, float time);
    void FireEvents(const AnimatorState& s, float from, bool inclusive, float to);
    bool TryTransitions();

    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> ints_;
    std::set<std::string, std::less<>> triggers_;
    std::string state_;
    float stateTime_ = 0.0f;
    int passes_ = 0;
    bool freshState_ = true;   // events at the state's current time have not fired yet
    bool resetOnEnable_ = false;
    std::uint64_t changes_ = 0;  // state changes, to notice callbacks that switch states
    std::vector<std::string> history_;
    float lookAtWeight_ = 0.0f;
    Vector3 lookAtPosition_{0.0f};
    float ikRotationWeight_[4] = {};
    Quaternion ikRotation_[4] = {kIdentityRotation, kIdentityRotation, kIdentityRotation, kIdentityRotation};
};

// ---------------------------------------------------------------- legacy clips

struct AnimationClipInfo {
    KELD_RECORD;
    std::string name{};
    float length = 1.0f;
    bool loop = false;
};

// The playback state of one clip. `time` may be set before playing.
struct AnimationState {
    std::string name{};
    float length = 0.0f;
    bool loop = false;
    float time = 0.0f;
    float speed = 1.0f;
    bool playing = false;
    float normalizedTime() const { return length > 0.0f ? time / length : 0.0f; }
};

// The legacy clip player: one clip plays at a time. Play keeps the clip's
// current time (a clip that ran to its end is back at 0). A clip that does
// not loop stops at its end (at 0 when played backwards).
//
// Content fields: "clips" ([{"name", "length", "loop"}]), "clip" (the
// default clip's name), "playAutomatically" (plays the default clip when
// the component is enabled).
class Animation : public Behaviour {
public:
    std::vector<AnimationClipInfo> clips{};
    std::string clip{};
    bool playAutomatically = true;

    void OnEnable() override;
    void Update() override;

    bool Play();  // the default clip
    bool Play(std::string_view clipName);
    void Stop();
    void Stop(std::string_view clipName);
    bool isPlaying() const;
    bool IsPlaying(std::string_view clipName) const;
    // Null (and a log line) for a clip the component does not have.
    AnimationState* GetState(std::string_view clipName);
    AnimationState* operator[](std::string_view clipName) { return GetState(clipName); }

    void Advance(float seconds);

    // "Play(Open)", "Stop(Open)", "Stop()".
    const std::vector<std::string>& history() const { return history_; }

private:
    AnimationState* Find(std::string_view clipName);
    void SyncStates();
    std::deque<AnimationState> states_;  // a deque, so that GetState's pointers stay valid
    std::vector<std::string> history_;
};

}  // namespace keld
