/*
 * Plays animator states and animation clips by time alone, and reads state behaviours from
 * content. On each update an Animator tries its transitions, then moves the state's clock, fires
 * the events it passes and carries leftover time into the next state or pass. Every state switch
 * raises `changes_`, which the running loops compare to notice that a callback has switched the
 * state under them. An Animation instead keeps one clock per clip and has no transitions.
 * Behaviour callbacks and animation events run under Guard, so a standard exception is logged and
 * the update goes on.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/log.h"

namespace keld {

// ---------------------------------------------------------------- state behaviours in content

namespace {
// Built on first use, so a type can be added during another file's static initialisation, whatever
// the order of the files.
std::map<std::string, StateMachineBehaviourFactory, std::less<>>& BehaviourTypes() {
    static std::map<std::string, StateMachineBehaviourFactory, std::less<>> types;
    return types;
}
}  // namespace

// Adding a name again replaces its factory. The constant result lets a static variable be
// initialised by the call.
bool AddStateMachineBehaviourType(const std::string& name, StateMachineBehaviourFactory make) {
    BehaviourTypes()[name] = std::move(make);
    return true;
}

// A JSON null clears the reference and counts as success. On failure `v` keeps its old value,
// because it is assigned only after all fields have been read.
bool Codec<StateMachineBehaviourRef>::Read(StateMachineBehaviourRef& v, const Json& j, LoadContext& ctx,
                                           std::string& err) {
    if (j.is_null()) {
        v.reset();
        return true;
    }
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
        err = "a state behaviour is an object with a \"type\" string";
        return false;
    }
    const std::string type = j["type"].get<std::string>();
    auto it = BehaviourTypes().find(type);
    if (it == BehaviourTypes().end()) {
        err = "unknown state behaviour type '" + type + "'";
        return false;
    }
    auto [made, self] = it->second();
    Json fields = j;
    // "type" picks the factory and is no field of the behaviour. Once it is gone from the copy, an
    // object that held nothing else needs no registered fields.
    fields.erase("type");
    if (!fields.empty()) {
        const TypeInfo* info = TypeRegistry::Get().Find(type);
        if (!info) {
            err = "state behaviour type '" + type + "' has no registered fields";
            return false;
        }
        if (!ReadRecordFields(*info, self, fields, ctx, err)) return false;
    }
    v = std::move(made);
    return true;
}

// ---------------------------------------------------------------- controller

AnimatorState* AnimatorController::FindState(std::string_view n) {
    for (auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

const AnimatorState* AnimatorController::FindState(std::string_view n) const {
    for (const auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

// ---------------------------------------------------------------- Animator

namespace {

std::string Owner(const Component* c) { return c->gameObject() ? c->gameObject()->name : std::string("?"); }

AnimatorStateInfo InfoOf(const AnimatorState* s, const std::string& name, float time, int passes) {
    AnimatorStateInfo info;
    info.name = name;
    if (s) {
        info.length = s->length;
        info.loop = s->loop;
    }
    info.time = time;
    info.normalizedTime = info.length > 0.0f ? static_cast<float>(passes) + time / info.length : 0.0f;
    return info;
}

template <class F>
void Guard(const char* what, const Component* c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogError(std::string(what) + " on '" + Owner(c) + "' failed: " + e.what());
    }
}

}  // namespace

// Null without a controller, before any state is entered, or when the controller does not know the
// state's name. Callers must allow for all three.
const AnimatorState* Animator::Current() const {
    return controller && !state_.empty() ? controller->FindState(state_) : nullptr;
}

void Animator::OnEnable() {
    // OnDisable only sets the flag. Parameters and state therefore stay readable while the
    // animator is disabled, and are dropped when it is enabled again.
    if (resetOnEnable_) {
        resetOnEnable_ = false;
        bools_.clear();
        floats_.clear();
        ints_.clear();
        triggers_.clear();
        state_.clear();
    }
    if (state_.empty()) {
        // `try_emplace` leaves a bool that already has a value alone, so the controller's list
        // only fills gaps.
        if (controller)
            for (const std::string& b : controller->trueBools) bools_.try_emplace(b, true);
        EnterDefault();
    }
}

void Animator::OnDisable() {
    if (!keepAnimatorStateOnDisable) resetOnEnable_ = true;
}

void Animator::Update() {
    // A negative speed counts as 0; states do not run backwards.
    Advance(Time::deltaTime() * std::max(0.0f, speed));
    // The inverse-kinematics pass of the behaviours beside the animator.
    const auto& beside = gameObject()->components();
    // Ends the update early when no live component beside the animator takes this pass.
    if (std::none_of(beside.begin(), beside.end(), [](const std::unique_ptr<Component>& c) {
            return !c->destroyPending() && ComponentAs<AnimatorIKReceiver>(c.get()) && ComponentAs<Behaviour>(c.get());
        }))
        return;
    for (Behaviour* b : gameObject()->GetComponents<Behaviour>())
        if (auto* receiver = ComponentAs<AnimatorIKReceiver>(b); receiver && b->isActiveAndEnabled())
            Guard("Inverse-kinematics pass", b, [&] { receiver->OnAnimatorIK(0); });
}

void Animator::EnterDefault() {
    if (!controller || controller->states.empty()) return;
    // A default name that matches no state falls back to the first state in the list.
    const std::string first =
        controller->FindState(controller->defaultState) ? controller->defaultState : controller->states.front().name;
    ChangeState(first, 0.0f);
}

// Exit callbacks run while `state_` still names the old state, enter callbacks once the new state
// and its clock are set, so a callback that asks the animator gets a matching answer. Switching to
// the current state only restarts its clock, without exit or enter calls.
void Animator::ChangeState(const std::string& next, float time) {
    const std::string previous = state_;
    const AnimatorState* old = Current();
    const AnimatorStateInfo oldInfo = InfoOf(old, previous, stateTime_, passes_);
    const bool same = !previous.empty() && previous == next;
    // Raised before any callback and for a restart as well, so that Advance and FireEvents stop
    // working with the old clock.
    ++changes_;
    if (old && !same) {
        // Copies: a behaviour may change the controller's lists while being called.
        const auto behaviours = old->behaviours;
        for (const auto& b : behaviours)
            if (b) Guard("State exit", this, [&] { b->OnStateExit(*this, oldInfo, 0); });
    }
    state_ = next;
    stateTime_ = time;
    passes_ = 0;
    // Makes the next FireEvents include events placed exactly at the start time.
    freshState_ = true;
    if (same) return;
    if (const AnimatorState* s = Current()) {
        const AnimatorStateInfo info = InfoOf(s, state_, stateTime_, passes_);
        const auto behaviours = s->behaviours;
        for (const auto& b : behaviours)
            if (b) Guard("State enter", this, [&] { b->OnStateEnter(*this, info, 0); });
    }
}

// Fires events in the range after `from` up to and including `to`; `inclusive` adds `from` itself.
// With steps 0 to 0.5 and 0.5 to 1, an event at 0.5 fires in the first step only, and one at 0
// fires because the first step after entry is inclusive.
void Animator::FireEvents(const AnimatorState& s, float from, bool inclusive, float to) {
    const std::uint64_t serial = changes_;
    const auto events = s.events;
    for (const auto& e : events) {
        const bool due = (inclusive ? e.time >= from : e.time > from) && e.time <= to;
        if (!due) continue;
        GameObject* go = gameObject();
        bool received = false;
        const MethodArg arg = e.argument.empty() ? MethodArg{} : MethodArg{e.argument};
        for (const auto& c : go->components()) {
            // Each component that has the method gets the call, not just the first one found.
            if (!TypeRegistry::HasMethod(c.get(), e.method)) continue;
            received = true;
            Guard("Animation event", this, [&] { TypeRegistry::Call(c.get(), e.method, arg); });
        }
        if (!received)
            LogWarning("Animation event '" + e.method + "' of state '" + s.name + "' on '" + go->name +
                       "' has no receiver");
        if (changes_ != serial || !IsAlive()) return;  // the event switched the state
    }
}

// Takes at most one transition per call, and list order is the priority. An empty `from` matches
// any state. Where both a trigger and a bool are named, both must hold, and a trigger whose bool
// fails stays set for a later try.
bool Animator::TryTransitions() {
    if (!controller) return false;
    for (const auto& t : controller->transitions) {
        if (t.trigger.empty() && t.boolParameter.empty()) continue;
        if (!t.from.empty() && t.from != state_) continue;
        if (!controller->FindState(t.to)) continue;
        if (!t.trigger.empty() && !triggers_.contains(t.trigger)) continue;
        if (!t.boolParameter.empty() && GetBool(t.boolParameter) != t.boolValue) continue;
        if (t.trigger.empty() && t.to == state_) continue;  // a bool would restart the state every frame
        // Used up before the switch, so a callback that sets the same trigger again is not undone.
        if (!t.trigger.empty()) triggers_.erase(t.trigger);
        ChangeState(t.to, 0.0f);
        return true;
    }
    return false;
}

// One call can cross several state ends. With length 1, time 0.75 and 0.5 seconds to go, events up
// to 1 fire, and the remaining 0.25 goes into the next state or pass.
void Animator::Advance(float seconds) {
    if (!controller) return;
    if (state_.empty()) EnterDefault();
    TryTransitions();
    float remaining = std::max(0.0f, seconds);
    // Caps the work when the time is very long against a tiny length; what is left after 64 rounds
    // is dropped.
    for (int guard = 0; guard < 64; ++guard) {
        const AnimatorState* s = Current();
        if (!s) return;
        const std::uint64_t serial = changes_;
        const float target = stateTime_ + remaining;
        const bool ends = s->length > 0.0f && target >= s->length;
        const float until = ends ? s->length : target;
        const bool inclusive = freshState_;
        // Cleared before the events run, because an event that switches the state sets it again
        // for the new one.
        freshState_ = false;
        const float from = stateTime_;
        // Set before the events run, so that they see the new time and a switch made by one of
        // them is not overwritten afterwards.
        stateTime_ = until;
        FireEvents(*s, from, inclusive, until);
        // After a switch `s` no longer describes the current state, so the leftover time is
        // dropped.
        if (changes_ != serial || !IsAlive()) return;
        if (!ends) return;
        remaining = target - s->length;
        // A `next` state that exists wins over `loop`; one that can't be found leaves `loop` to
        // decide.
        if (!s->next.empty() && controller->FindState(s->next)) {
            ChangeState(s->next, 0.0f);
        } else if (s->loop) {
            stateTime_ = 0.0f;
            ++passes_;
            // Lets events at time 0 fire again on every pass.
            freshState_ = true;
        } else {
            // Later calls then step from the length to the length, an empty range, so no event
            // fires twice.
            return;  // stays at its end
        }
        // Events at 0 of a state entered just now are not lost: the next call is still inclusive
        // for them.
        if (remaining <= 0.0f) return;
    }
}

void Animator::SetBool(std::string_view name, bool value) {
    bools_[std::string(name)] = value;
    history_.push_back("SetBool(" + std::string(name) + ", " + (value ? "true" : "false") + ")");
}

// A name that was never set reads as false, and asking does not add it.
bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::SetFloat(std::string_view name, float value) {
    floats_[std::string(name)] = value;
    history_.push_back("SetFloat(" + std::string(name) + ", " + FloatToText(value) + ")");
}

float Animator::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it != floats_.end() ? it->second : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    ints_[std::string(name)] = value;
    history_.push_back("SetInteger(" + std::string(name) + ", " + std::to_string(value) + ")");
}

int Animator::GetInteger(std::string_view name) const {
    auto it = ints_.find(name);
    return it != ints_.end() ? it->second : 0;
}

// The trigger stays set until a transition uses it, ResetTrigger removes it or a resetting enable
// clears it.
void Animator::SetTrigger(std::string_view name) {
    triggers_.insert(std::string(name));
    history_.push_back("SetTrigger(" + std::string(name) + ")");
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
    history_.push_back("ResetTrigger(" + std::string(name) + ")");
}

bool Animator::GetTrigger(std::string_view name) const { return triggers_.find(name) != triggers_.end(); }

// An empty name replays the current state. Without a controller the name is stored as given and no
// callbacks run; with one, an unknown name only warns and leaves the current state running.
void Animator::Play(std::string_view state, int /*layer*/, float normalizedTime) {
    const std::string name = state.empty() ? state_ : std::string(state);
    history_.push_back("Play(" + name + ")");
    if (!controller) {
        state_ = name;
        stateTime_ = 0.0f;
        passes_ = 0;
        freshState_ = true;
        ++changes_;
        return;
    }
    const AnimatorState* s = controller->FindState(name);
    if (!s) {
        LogWarning("Animator on '" + Owner(this) + "': there is no state '" + name + "' to play");
        return;
    }
    // `std::clamp` does not turn NaN into a usable time, so other than finite values start at 0. A
    // value of 0.25 in a state of length 2 starts at 0.5: events before that are skipped, one
    // exactly there still fires.
    const float t = std::isfinite(normalizedTime) ? std::clamp(normalizedTime, 0.0f, 1.0f) : 0.0f;
    ChangeState(name, s->length * t);
}

// The duration is only noted in the history; the switch itself happens at once, through Play.
void Animator::CrossFade(std::string_view state, float transitionDuration, int layer, float normalizedTime) {
    history_.push_back("CrossFade(" + std::string(state.empty() ? std::string_view(state_) : state) + ", " +
                       FloatToText(transitionDuration) + ")");
    const std::size_t recorded = history_.size();
    Play(state, layer, normalizedTime);
    // One entry for the request, not a CrossFade and a Play.
    if (history_.size() > recorded) history_.erase(history_.begin() + static_cast<std::ptrdiff_t>(recorded));
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int /*layer*/) const {
    return InfoOf(Current(), state_, stateTime_, passes_);
}

// ---------------------------------------------------------------- Animation

void Animation::SyncStates() {
    // Only adds: existing states keep their time and speed, even when their clip has left the
    // list. Growing `states_` may move its elements, so a pointer from Find or GetState must not
    // be kept across a later sync.
    for (const auto& c : clips)
        if (!Find(c.name)) states_.push_back({c.name, c.length, c.loop, 0.0f, 1.0f, false});
}

AnimationState* Animation::Find(std::string_view clipName) {
    for (auto& s : states_)
        if (s.name == clipName) return &s;
    return nullptr;
}

AnimationState* Animation::GetState(std::string_view clipName) {
    SyncStates();
    AnimationState* s = Find(clipName);
    if (!s) LogWarning("Animation on '" + Owner(this) + "': there is no clip '" + std::string(clipName) + "'");
    return s;
}

void Animation::OnEnable() {
    // `isPlaying` looks at all clips, so enabling again does not replace a different clip that is
    // still running.
    if (playAutomatically && !clip.empty() && !isPlaying()) Play();
}

void Animation::Update() { Advance(Time::deltaTime()); }

bool Animation::Play() {
    if (clip.empty()) {
        LogWarning("Animation on '" + Owner(this) + "': there is no default clip to play");
        return false;
    }
    return Play(clip);
}

// One clip plays at a time: the others stop and rewind. The chosen clip's own time is left alone,
// so playing a running clip does not restart it.
bool Animation::Play(std::string_view clipName) {
    history_.push_back("Play(" + std::string(clipName) + ")");
    AnimationState* s = GetState(clipName);
    if (!s) return false;
    for (auto& other : states_)
        if (&other != s && other.playing) {
            other.playing = false;
            other.time = 0.0f;
        }
    s->playing = true;
    return true;
}

void Animation::Stop() {
    history_.push_back("Stop()");
    for (auto& s : states_) {
        s.playing = false;
        s.time = 0.0f;
    }
}

void Animation::Stop(std::string_view clipName) {
    history_.push_back("Stop(" + std::string(clipName) + ")");
    if (AnimationState* s = GetState(clipName)) {
        s->playing = false;
        s->time = 0.0f;
    }
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.playing; });
}

// Does not go through GetState, so an unknown clip is simply not playing and draws no warning.
bool Animation::IsPlaying(std::string_view clipName) const {
    for (const auto& s : states_)
        if (s.name == clipName) return s.playing;
    return false;
}

// A looping clip wraps: time 2.25 at length 2 becomes 0.25. Any other stops and rewinds at its
// end, which for a negative speed is 0, so a clip played backwards needs its time set above 0
// first.
void Animation::Advance(float seconds) {
    for (auto& s : states_) {
        if (!s.playing) continue;
        s.time += seconds * s.speed;
        if (s.loop) {
            if (s.length > 0.0f) s.time = Mathf::Repeat(s.time, s.length);
        } else if ((s.speed >= 0.0f && s.time >= s.length) || (s.speed < 0.0f && s.time <= 0.0f)) {
            s.playing = false;
            s.time = 0.0f;
        }
    }
}

// ---------------------------------------------------------------- registration

KELD_REGISTER(StateMachineBehaviour, void);
KELD_REGISTER(AnimationEvent, void)
    .Field("time", &AnimationEvent::time)
    .Field("method", &AnimationEvent::method)
    .Field("argument", &AnimationEvent::argument);
KELD_REGISTER(AnimatorState, void)
    .Field("name", &AnimatorState::name)
    .Field("length", &AnimatorState::length)
    .Field("loop", &AnimatorState::loop)
    .Field("next", &AnimatorState::next)
    .Field("events", &AnimatorState::events)
    .Field("behaviours", &AnimatorState::behaviours);
KELD_REGISTER(AnimatorTransition, void)
    .Field("from", &AnimatorTransition::from)
    .Field("to", &AnimatorTransition::to)
    .Field("trigger", &AnimatorTransition::trigger)
    .Field("boolParameter", &AnimatorTransition::boolParameter)
    .Field("boolValue", &AnimatorTransition::boolValue);
KELD_REGISTER(AnimatorController, void)
    .Field("name", &AnimatorController::name)
    .Field("defaultState", &AnimatorController::defaultState)
    .Field("states", &AnimatorController::states)
    .Field("transitions", &AnimatorController::transitions)
    .Field("trueBools", &AnimatorController::trueBools);
// The two methods are registered so they can be called by name, for example by an animation event
// that passes the trigger as its argument.
KELD_REGISTER(Animator, Behaviour)
    .Field("controller", &Animator::controller)
    .Field("speed", &Animator::speed)
    .Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable)
    .Method("SetTrigger", &Animator::SetTrigger)
    .Method("ResetTrigger", &Animator::ResetTrigger);
KELD_REGISTER(AnimationClipInfo, void)
    .Field("name", &AnimationClipInfo::name)
    .Field("length", &AnimationClipInfo::length)
    .Field("loop", &AnimationClipInfo::loop);
KELD_REGISTER(Animation, Behaviour)
    .Field("clips", &Animation::clips)
    .Field("clip", &Animation::clip)
    .Field("playAutomatically", &Animation::playAutomatically);

}  // namespace keld
