#pragma once
// Timed sequences: C++20 coroutines owned by a behaviour and stepped by the
// engine. A sequence yields a wait; the engine resumes it when the wait is over.
//
//   Routine Blink() {
//       co_yield WaitForSeconds(0.5f);
//       co_yield nullptr;                 // one frame
//       co_yield WaitForEndOfFrame();
//       co_yield StartCoroutine(Other()); // until that sequence ends
//   }
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/object.h"

namespace keld {

class Behaviour;
class AsyncOperation;
struct CoroutineState;
class Routine;

enum class WaitKind {
    NextFrame,        // resumes after the frame steps of the next frame
    Seconds,          // scaled game time; 0 or less waits one frame
    SecondsRealtime,  // unscaled time
    EndOfFrame,       // after the after-frame steps of this frame
    FixedStep,        // after the fixed steps of the next fixed step
    Sequence,         // until another sequence ends
    Nested,           // start a routine and wait for it
    Load,             // until a background scene load is done
    Until,            // until a condition holds (checked once a frame)
};

struct Wait {
    WaitKind kind = WaitKind::NextFrame;
    float seconds = 0.0f;
    std::shared_ptr<CoroutineState> other;
    std::shared_ptr<AsyncOperation> operation;
    std::function<bool()> condition;
    std::coroutine_handle<> nested;  // owned until the engine adopts it
};

inline Wait WaitForSeconds(float s) { return Wait{WaitKind::Seconds, s, {}, {}, {}, {}}; }
inline Wait WaitForSecondsRealtime(float s) { return Wait{WaitKind::SecondsRealtime, s, {}, {}, {}, {}}; }
inline Wait NextFrame() { return Wait{}; }
inline Wait WaitForEndOfFrame() { return Wait{WaitKind::EndOfFrame, 0, {}, {}, {}, {}}; }
inline Wait WaitForFixedUpdate() { return Wait{WaitKind::FixedStep, 0, {}, {}, {}, {}}; }
// g++ mishandles a lambda written inside a co_yield operand: it copies the
// lambda's by-value captures into a hidden temporary, makes the lambda a
// bitwise copy of that and destroys both, so a capture that owns memory (a
// shared pointer, a string, a handle, a std::function) is released twice.
// There, a condition passed as a temporary must be trivially copyable: a
// lambda capturing only `this`, references ([&]: the sequence's locals live
// on its frame while it waits), pointers and plain values. Anything else is
// named first and passed by name:
//     auto ready = [door, label] { return door && door->name == label; };
//     co_yield WaitUntil(ready);
#if defined(__GNUC__) && !defined(__clang__)
#define KELD_TEMPORARY_CONDITIONS_UNSAFE 1
#else
#define KELD_TEMPORARY_CONDITIONS_UNSAFE 0
#endif

template <class F>
concept SafeWaitCondition = std::is_invocable_r_v<bool, std::decay_t<F>&> &&
                            (!KELD_TEMPORARY_CONDITIONS_UNSAFE || std::is_lvalue_reference_v<F> ||
                             std::is_trivially_copyable_v<std::remove_cvref_t<F>>);

template <class F>
    requires SafeWaitCondition<F>
Wait WaitUntil(F&& condition) {
    return Wait{WaitKind::Until, 0, {}, {}, std::function<bool()>(std::forward<F>(condition)), {}};
}
template <class F>
    requires SafeWaitCondition<F>
Wait WaitWhile(F&& condition) {
    std::function<bool()> holds(std::forward<F>(condition));
    return Wait{WaitKind::Until, 0, {}, {}, [holds = std::move(holds)] { return !holds(); }, {}};
}
Wait WaitForLoad(std::shared_ptr<AsyncOperation> op);

// Handle to a running (or ended) sequence. Empty handles are fine to stop.
class Coroutine {
public:
    Coroutine() = default;
    explicit Coroutine(std::shared_ptr<CoroutineState> s) : state_(std::move(s)) {}
    bool IsRunning() const;
    explicit operator bool() const { return state_ != nullptr; }
    const std::shared_ptr<CoroutineState>& state() const { return state_; }
    bool operator==(const Coroutine& o) const { return state_ == o.state_; }

private:
    std::shared_ptr<CoroutineState> state_;
};

class Routine {
public:
    struct promise_type {
        Wait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        // Frames come and go by the thousand: their memory is reused from slabs.
        static void* operator new(std::size_t size) { return TakeObjectMemory(size); }
        static void operator delete(void* p, std::size_t size) noexcept { GiveObjectMemory(p, size); }

        std::suspend_always yield_value(Wait w) {
            wait = std::move(w);
            return {};
        }
        std::suspend_always yield_value(std::nullptr_t) {
            wait = Wait{};
            return {};
        }
        std::suspend_always yield_value(const Coroutine& c) {
            wait = Wait{};
            wait.kind = WaitKind::Sequence;
            wait.other = c.state();
            return {};
        }
        std::suspend_always yield_value(Routine&& r) {
            wait = Wait{};
            wait.kind = WaitKind::Nested;
            wait.nested = r.release();
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }
    explicit operator bool() const { return static_cast<bool>(h_); }

private:
    Handle h_;
};

// What the engine keeps of one running sequence. What a pass over the
// waiting sequences reads comes first, together with the shared count.
struct CoroutineState {
    Routine::Handle handle;
    Ref<Behaviour> owner;
    std::uint64_t armed = 0;  // counts its waits: a queue entry of an earlier wait is stale
    std::uint64_t waitFrame = 0;
    std::uint32_t listEntry = 0;   // its place in the engine's list of sequences
    std::uint32_t ownerEntry = 0;  // and in its owner's
    bool running = false;
    bool done = false;
    bool stopRequested = false;
    std::vector<std::weak_ptr<CoroutineState>> waiters;
    Wait wait;
    double resumeAt = 0.0;
    std::uint64_t waitFixed = 0;
    std::uint64_t order = 0;  // when it started: sequences due together resume in this order

    CoroutineState() = default;
    CoroutineState(const CoroutineState&) = delete;
    CoroutineState& operator=(const CoroutineState&) = delete;
    ~CoroutineState() {
        if (handle) handle.destroy();
    }
};

// One owner's sequences in start order. An ending sequence empties its entry,
// found by the place it keeps (`ownerEntry`): emptied entries at either end
// of the list go without looking into any sequence (those at the front when
// the list would grow), and those in between once they are half the rest,
// when the ones left learn their new places. Ending all of an owner's sequences, in any order, costs each a few
// entries' reads and writes.
class SequenceList {
public:
    void Add(std::shared_ptr<CoroutineState> c) {
        if (front_ > 0 && entries_.size() == entries_.capacity()) {
            // Room from the emptied front before the list grows.
            entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(front_));
            base_ += front_;
            front_ = 0;
        }
        c->ownerEntry = base_ + static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(std::move(c));
    }
    // Takes `c`'s entry out; empty when `c` is not in the list.
    std::shared_ptr<CoroutineState> Take(const CoroutineState* c) {
        const std::size_t i = c->ownerEntry - base_;  // places count on, wrapping round
        if (i >= entries_.size() || i < front_ || entries_[i].get() != c) return {};
        std::shared_ptr<CoroutineState> taken = std::move(entries_[i]);
        ++emptied_;
        Tidy();
        return taken;
    }
    // Calls `f` with each sequence in the list, in start order. `f` must not
    // end any of them.
    template <class F> void ForEach(F&& f) const {
        for (std::size_t i = front_; i < entries_.size(); ++i)
            if (entries_[i]) f(entries_[i]);
    }
    std::size_t size() const { return entries_.size() - front_ - emptied_; }

private:
    void Tidy() {
        while (entries_.size() > front_ && !entries_.back()) {
            entries_.pop_back();
            --emptied_;
        }
        while (front_ < entries_.size() && !entries_[front_]) {
            ++front_;
            --emptied_;
        }
        if (front_ == entries_.size()) {
            base_ += static_cast<std::uint32_t>(entries_.size());
            entries_.clear();
            front_ = 0;
        } else if (emptied_ * 2 >= entries_.size() - front_) {
            std::size_t w = 0;
            for (std::size_t r = front_; r < entries_.size(); ++r) {
                if (!entries_[r]) continue;
                entries_[r]->ownerEntry = base_ + static_cast<std::uint32_t>(w);
                entries_[w++] = std::move(entries_[r]);
            }
            entries_.resize(w);
            front_ = 0;
            emptied_ = 0;
        }
    }

    std::vector<std::shared_ptr<CoroutineState>> entries_;
    std::uint32_t front_ = 0;    // the entries before it are empty
    std::uint32_t emptied_ = 0;  // emptied entries from `front_` on
    std::uint32_t base_ = 0;     // the place of the first entry
};

inline bool Coroutine::IsRunning() const { return state_ && !state_->done; }

}  // namespace keld
