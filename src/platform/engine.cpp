#include "platform/engine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <unordered_set>

#include "platform/log.h"
#include "platform/registry.h"

namespace keld {
namespace {
Engine* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-5;
// Loads asked for from the steps of a load follow it; a chain this long
// means scenes that keep asking for each other.
constexpr int kMaxChainedLoads = 8;
// Objects and behaviours lie all over the heap: a walk over many asks for
// the memory of the one this many places ahead while the current one is done.
constexpr std::size_t kAhead = 8;

// Sequences' states come and go by the thousand: they and their shared
// counts take memory from the reused slabs, each on lines of its own.
template <class T>
struct SlabAllocator {
    using value_type = T;
    SlabAllocator() = default;
    template <class U>
    SlabAllocator(const SlabAllocator<U>&) {}  // NOLINT: rebinding
    T* allocate(std::size_t n) { return static_cast<T*>(TakeObjectMemory(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { GiveObjectMemory(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const SlabAllocator<U>&) const { return true; }
};

template <class F>
void Guarded(const char* step, Component* c, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        LogError(std::string(step) + " of " + c->GetTypeName() + " on '" + c->name + "' failed: " + e.what());
    }
}

void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children()) CollectTree(c->gameObject(), out);
}

}  // namespace

Wait WaitForLoad(std::shared_ptr<AsyncOperation> op) {
    Wait w;
    w.kind = WaitKind::Load;
    w.operation = std::move(op);
    return w;
}

void Scene::Sweep() const {
    if (!dead_) return;
    dead_ = false;
    // The parents' lists first: they still point at the objects freed below.
    for (const Ref<Transform>& p : deadChildrenOf_)
        if (p) p->SweepChildren();
    deadChildrenOf_.clear();
    std::erase_if(roots_, [](const GameObject* go) { return !go->IsAlive(); });
    if (g_current && g_current->teardowns_ > 0) {
        for (auto& go : objects_)
            if (!go->IsAlive()) g_current->heldDead_.push_back(std::move(go));
        std::erase(objects_, nullptr);
        return;
    }
    std::erase_if(objects_, [](const auto& go) { return !go->IsAlive(); });
}

std::vector<GameObject*> Scene::AllObjects() const {
    Sweep();
    std::vector<GameObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_) out.push_back(o.get());
    return out;
}

Engine::Engine()
    : active_(std::make_unique<Scene>("")), persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {
    active_->loaded_ = true;
    persistent_->loaded_ = true;
    g_current = this;
}

Engine::~Engine() {
    g_current = this;
    loading_ = true;  // a load asked for from the last steps never happens
    UnloadScene(*active_);
    UnloadScene(*persistent_);
    for (auto* list : {&nextFrame_, &endOfFrame_, &fixedStep_, &polled_}) list->clear();
    gameTimers_.Clear();
    realTimers_.Clear();
    coroutines_.clear();
    delayed_.clear();
    systems_.clear();
    systemsByKey_.clear();
    g_current = nullptr;
}

std::size_t Engine::NewSystemKey() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

Engine& Engine::Current() {
    if (!g_current) {
        // Components are only ever called by a running engine.
        std::fputs("keld: no engine is running\n", stderr);
        std::abort();
    }
    return *g_current;
}
bool Engine::HasCurrent() { return g_current != nullptr; }

Scene* Engine::sceneForNewObjects() { return building_ ? building_.get() : active_.get(); }

// ---------------------------------------------------------------- life cycle

void Engine::Register(Behaviour* b, const TypeInfo* t) {
    b->slot_ = behaviours_.size();
    behaviours_.push_back(b);
    const unsigned steps = t ? t->frameSteps : kAllFrameSteps;
    constexpr unsigned kBits[kStepKinds] = {kFixedStepBit, kFrameStepBit, kAfterFrameStepBit};
    for (std::size_t k = 0; k < kStepKinds; ++k) {
        if (!(steps & kBits[k])) continue;
        StepList& list = stepLists_[k];
        b->stepEntry_[k] = static_cast<std::uint32_t>(list.owners.size());
        list.owners.push_back(b);
        list.receivers.push_back(nullptr);  // until it is enabled and started
    }
}

void Engine::UpdateStepEntries(Behaviour* b) {
    Behaviour* entry = b->live_ && b->started_ ? b : nullptr;
    for (std::size_t k = 0; k < kStepKinds; ++k)
        if (b->stepEntry_[k] != Behaviour::kNoStepEntry) stepLists_[k].receivers[b->stepEntry_[k]] = entry;
}

// Calls the step on each receiver in list order. Entries made during the walk
// (behaviours added by a step) wait for the next one; an entry switched on or
// off during it counts from the moment the walk reaches it.
// The walk is a function of its own, so that it keeps what it reads in
// registers, and it asks ahead without a test while there is an entry there.
template <class Call>
[[gnu::noinline]] void Engine::RunStep(StepKind kind, const char* what, Call call) {
    const std::vector<Behaviour*>& receivers = stepLists_[kind].receivers;
    const std::size_t n = receivers.size();
    std::size_t i = 0;
    for (; i + kAhead < n; ++i) {
        __builtin_prefetch(receivers[i + kAhead]);
        if (Behaviour* b = receivers[i]) Guarded(what, b, [&call, b] { call(b); });
    }
    for (; i < n; ++i)
        if (Behaviour* b = receivers[i]) Guarded(what, b, [&call, b] { call(b); });
}

void Engine::Unregister(Behaviour* b) {
    CancelCallsOf(b);
    ForgetStepEntries(b);
    behavioursGone_ = true;
    ForgetQueuedStarts(b);
}

void Engine::QueueStart(Behaviour* b) {
    b->lastStartEntry_ = static_cast<std::uint32_t>(pendingStarts_.size());
    ++b->startsQueued_;
    pendingStarts_.push_back(b);
}

// Its entries not yet reached read null. Nearly always there is one, found
// by its place; a behaviour queued more than once is looked for.
void Engine::ForgetQueuedStarts(Behaviour* b) {
    if (b->startsQueued_ == 0) return;
    if (b->startsQueued_ == 1)
        pendingStarts_[b->lastStartEntry_] = nullptr;
    else
        std::replace(pendingStarts_.begin(), pendingStarts_.end(), b, static_cast<Behaviour*>(nullptr));
    b->startsQueued_ = 0;
}

void Engine::ForgetStepEntries(Behaviour* b) {
    if (b->slot_ < behaviours_.size() && behaviours_[b->slot_] == b) behaviours_[b->slot_] = nullptr;
    for (std::size_t k = 0; k < kStepKinds; ++k) {
        const std::uint32_t at = b->stepEntry_[k];
        if (at == Behaviour::kNoStepEntry || stepLists_[k].owners[at] != b) continue;
        stepLists_[k].owners[at] = stepLists_[k].receivers[at] = nullptr;
        b->stepEntry_[k] = Behaviour::kNoStepEntry;
    }
}

void Engine::ActivateBehaviour(Behaviour* b) {
    GameObject* go = b->gameObject();
    if (go->destroyPending_ || b->destroyPending_) return;
    // A handle: the wake or enable step may destroy its own object at once.
    const Ref<Behaviour> keep(b);
    if (!b->awoken_) {
        b->awoken_ = true;
        Guarded("Wake", b, [&] { b->Awake(); });
        if (!keep) return;
    }
    if (b->enabled_ && !b->live_ && go->activeInHierarchy()) {
        b->live_ = true;
        UpdateStepEntries(b);
        // Queued before its enable step runs: starts go in the order of
        // enabling, and a destroy inside the step takes the entry out again.
        if (!b->started_) QueueStart(b);
        Guarded("Enable", b, [&] { b->OnEnable(); });
    }
}

void Engine::DeactivateBehaviour(Behaviour* b) {
    if (!b->live_) return;
    b->live_ = false;
    UpdateStepEntries(b);
    Guarded("Disable", b, [&] { b->OnDisable(); });
}

namespace {
// Takes a walk's part off a stack, also when a step throws through the walk.
template <class T>
struct StackPart {
    std::vector<T>& stack;
    const std::size_t base = stack.size();
    ~StackPart() { stack.resize(base); }
};
}  // namespace

void Engine::ActivateTree(GameObject* go) {
    if (!go->activeInHierarchy()) return;
    Ref<GameObject> keep(go);
    {
        // Copy: a wake step may add components.
        StackPart<Behaviour*> list{activating_};
        for (const auto& c : go->components_)
            if (auto* b = ComponentAs<Behaviour>(c.get())) activating_.push_back(b);
        for (std::size_t i = list.base, n = activating_.size(); i < n; ++i) {
            if (!keep || !go->activeInHierarchy()) return;
            ActivateBehaviour(activating_[i]);
        }
    }
    // The last step may have destroyed the object itself.
    if (!keep) return;
    const std::vector<Transform*>& now = go->transform()->children();
    if (now.empty()) return;
    // Handles: a child's steps may destroy its siblings at once.
    StackPart<Ref<Transform>> children{activatingChildren_};
    activatingChildren_.insert(activatingChildren_.end(), now.begin(), now.end());
    for (std::size_t i = children.base, n = activatingChildren_.size(); i < n; ++i) {
        if (!keep) return;
        if (Transform* c = activatingChildren_[i].get()) ActivateTree(c->gameObject());
    }
}

namespace {
// The behaviours of `go` and of its descendants that are active themselves, in tree order.
void CollectActiveBehaviours(GameObject* go, std::vector<Behaviour*>& out) {
    for (const auto& c : go->components())
        if (Behaviour* b = ComponentAs<Behaviour>(c.get())) out.push_back(b);
    for (Transform* c : go->transform()->children())
        if (c->gameObject()->activeSelf()) CollectActiveBehaviours(c->gameObject(), out);
}
}  // namespace

void Engine::DeactivateTree(GameObject* go) {
    std::vector<Behaviour*> list;
    CollectActiveBehaviours(go, list);
    StopCoroutinesOf(list);
    // Handles: a disable step may destroy what comes after it.
    std::vector<Ref<Behaviour>> refs(list.begin(), list.end());
    for (const auto& r : refs)
        if (r) DeactivateBehaviour(r.get());
}

void Engine::OnObjectActivated(GameObject* go) { ActivateTree(go); }
void Engine::OnObjectDeactivated(GameObject* go) { DeactivateTree(go); }

void Engine::OnComponentAdded(Behaviour* b) {
    // Only the newcomer: the object's other behaviours keep their turn.
    GameObject* go = b->gameObject();
    if (go->scene_ && !go->scene_->building_ && go->activeInHierarchy()) ActivateBehaviour(b);
}

void Engine::OnBehaviourEnabled(Behaviour* b) {
    GameObject* go = b->gameObject();
    if (go->scene_ && go->scene_->building_) return;
    if (go->activeInHierarchy()) ActivateBehaviour(b);
}
void Engine::OnBehaviourDisabled(Behaviour* b) { DeactivateBehaviour(b); }

void Engine::RunPendingStarts() {
    // By index, in place: starts that enable more behaviours append to the
    // list, and a behaviour destroyed by an earlier start reads null here.
    // A start reads a behaviour's flags and places (its second line) and,
    // when its type has a start step, its table (the first): the flags are
    // asked for far ahead, the table nearer, once the flags have come.
    constexpr std::size_t kFlagsAhead = 32, kTableAhead = 12;
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        const std::size_t n = pendingStarts_.size();
        if (i + kFlagsAhead < n)
            if (const Behaviour* ahead = pendingStarts_[i + kFlagsAhead]) __builtin_prefetch(&ahead->live_, 1);
        if (i + kTableAhead < n)
            if (const Behaviour* ahead = pendingStarts_[i + kTableAhead]; ahead && ahead->startStep_)
                __builtin_prefetch(ahead);
        Behaviour* b = pendingStarts_[i];
        if (!b) continue;
        // Entries are reached in order, so one still to come is the last.
        --b->startsQueued_;
        if (!b->live_ || b->started_) continue;
        b->started_ = true;
        UpdateStepEntries(b);
        if (b->startStep_) Guarded("Start", b, [&] { b->Start(); });
    }
    pendingStarts_.clear();
}

// ---------------------------------------------------------------- the frame

void Engine::Step(float dt) {
    if (dt < 0.0f || !std::isfinite(dt)) dt = 0.0f;
    if (timeScale != acceptedTimeScale_) SetTimeScale(timeScale);  // the field was written directly
    ++frame_;
    unscaledDelta_ = dt;
    const float scaled = dt * timeScale;
    delta_ = scaled;
    time_ += scaled;
    unscaledTime_ += dt;

    // Starts belong to this frame: an end-of-frame wait made in one resumes
    // at the end of this same frame.
    phase_ = FramePhase::Fixed;
    RunPendingStarts();

    const int maxFixedSteps = fixedDeltaTime > 0.0f ? MaxFixedSteps() : 0;
    for (int steps = 0; fixedDeltaTime > 0.0f && fixedTime_ + fixedDeltaTime <= time_ + kTimeEpsilon; ++steps) {
        if (steps == maxFixedSteps) {
            // A long frame: the fixed clock skips what is left instead of
            // running it, so one slow frame does not make the next ones slow.
            const double behind = std::floor((time_ + kTimeEpsilon - fixedTime_) / fixedDeltaTime);
            fixedTime_ += behind * static_cast<double>(fixedDeltaTime);
            break;
        }
        fixedTime_ += fixedDeltaTime;
        ++fixedCount_;
        inFixed_ = true;
        RunPendingStarts();
        RunFixedStep();
        inFixed_ = false;
    }

    phase_ = FramePhase::Input;
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->SampleInput();
    phase_ = FramePhase::Pointer;
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->ProcessPointer();

    RunPendingStarts();
    phase_ = FramePhase::Update;
    RunStep(kFrameStep, "Frame step", [](Behaviour* b) { b->Update(); });

    phase_ = FramePhase::Sequences;
    const std::uint64_t frame = frame_;
    const double now = time_, unscaledNow = unscaledTime_;
    std::vector<Waiting> due = Take(nextFrame_);
    gameTimers_.TakeDue(now + kTimeEpsilon, due);
    realTimers_.TakeDue(unscaledNow + kTimeEpsilon, due);
    for (Waiting& w : polled_) due.push_back(std::move(w));
    polled_.clear();
    ResumeDue(std::move(due), [frame, now, unscaledNow](const CoroutineState& c) {
        switch (c.wait.kind) {
            case WaitKind::NextFrame: return frame > c.waitFrame;
            case WaitKind::Seconds: return frame > c.waitFrame && now + kTimeEpsilon >= c.resumeAt;
            case WaitKind::SecondsRealtime: return frame > c.waitFrame && unscaledNow + kTimeEpsilon >= c.resumeAt;
            case WaitKind::Load: return c.wait.operation && c.wait.operation->isDone();
            case WaitKind::Until: return frame > c.waitFrame && (!c.wait.condition || c.wait.condition());
            default: return false;
        }
    });

    phase_ = FramePhase::DelayedCalls;
    RunDelayedCalls();

    phase_ = FramePhase::Tweens;
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->AdvanceTweens(scaled);

    RunPendingStarts();
    phase_ = FramePhase::LateUpdate;
    RunStep(kAfterFrameStep, "After-frame step", [](Behaviour* b) { b->LateUpdate(); });

    RunPendingStarts();
    phase_ = FramePhase::EndOfFrame;
    ResumeDue(Take(endOfFrame_),
              [frame](const CoroutineState& c) { return c.wait.kind == WaitKind::EndOfFrame && frame >= c.waitFrame; });

    phase_ = FramePhase::Destroy;
    RunDestroys();

    phase_ = FramePhase::Load;
    AdvanceAsyncLoads();
    if (!pendingLoad_.empty()) {
        std::string name;
        name.swap(pendingLoad_);
        DoLoad(name);
    }
    Compact();
    phase_ = FramePhase::Idle;
}

int Engine::MaxFixedSteps() const {
    const double steps = std::floor(static_cast<double>(maximumDeltaTime) / fixedDeltaTime + 1e-4);
    return steps < 1.0 ? 1 : static_cast<int>(std::min(steps, 1e6));
}

void Engine::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) {
        LogError("Time scale " + FloatToText(scale) + " refused: it must be a finite number, 0 or more; it stays " +
                 FloatToText(acceptedTimeScale_));
        timeScale = acceptedTimeScale_;
        return;
    }
    timeScale = acceptedTimeScale_ = scale;
}

void Engine::Run(float seconds, int fps) {
    if (fps <= 0) fps = 72;
    const auto frames = static_cast<long>(std::lround(static_cast<double>(seconds) * fps));
    const float dt = 1.0f / static_cast<float>(fps);
    for (long i = 0; i < frames && !quitRequested_; ++i) Step(dt);
}

void Engine::RunFixedStep() {
    RunStep(kFixedStep, "Fixed step", [](Behaviour* b) { b->FixedUpdate(); });
    const std::uint64_t fixed = fixedCount_;
    ResumeDue(Take(fixedStep_),
              [fixed](const CoroutineState& c) { return c.wait.kind == WaitKind::FixedStep && fixed > c.waitFixed; });
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(fixedDeltaTime);
}

void Engine::Pause(bool paused) {
    for (Behaviour* b : AllBehaviours())
        if (b->gameObject()->activeInHierarchy()) Guarded("Pause", b, [&] { b->OnApplicationPause(paused); });
}

void Engine::Quit() {
    for (Behaviour* b : AllBehaviours())
        if (b->gameObject()->activeInHierarchy()) Guarded("Quit", b, [&] { b->OnApplicationQuit(); });
    quitRequested_ = true;
}

std::vector<Behaviour*> Engine::AllBehaviours() const {
    std::vector<Behaviour*> out;
    for (Behaviour* b : behaviours_)
        if (b && b->IsAlive()) out.push_back(b);
    return out;
}

std::vector<GameObject*> Engine::AllObjects() const {
    std::vector<GameObject*> out = active_->AllObjects();
    persistent_->Sweep();
    for (const auto& o : persistent_->objects_) out.push_back(o.get());
    return out;
}

// ---------------------------------------------------------------- sequences

Coroutine Engine::StartCoroutine(Behaviour* owner, Routine r) {
    if (!owner || !owner->IsAlive()) return {};
    if (owner->tearingDown_ || owner->gameObject()->tearingDown_) {
        LogError("Coroutine couldn't be started because the object '" + owner->gameObject()->name +
                 "' is being destroyed");
        return {};
    }
    if (!owner->gameObject()->activeInHierarchy()) {
        LogError("Coroutine couldn't be started because the object '" + owner->gameObject()->name + "' is inactive");
        return {};
    }
    auto c = std::allocate_shared<CoroutineState>(SlabAllocator<CoroutineState>());
    c->handle = r.release();
    if (!c->handle) return {};
    c->owner = owner;
    c->order = ++coroutinesStarted_;
    c->listEntry = static_cast<std::uint32_t>(coroutines_.size());
    coroutines_.push_back(c);
    owner->sequences_.Add(c);
    Resume(c);
    return Coroutine(c);
}

// A sequence runs only while its owner lives on an active object and nobody
// asked it to stop; anything else ends it without running it again.
bool Engine::MayRun(const CoroutineState& c) {
    if (c.stopRequested && !c.running) return false;
    const Behaviour* owner = c.owner.get();
    return owner && !owner->tearingDown_ && owner->gameObject()->activeInHierarchy();
}

void Engine::Resume(const std::shared_ptr<CoroutineState>& c) {
    if (c->done) return;
    if (!MayRun(*c)) {
        Finish(c);
        return;
    }
    c->running = true;
    c->handle.resume();
    c->running = false;
    auto& promise = c->handle.promise();
    if (promise.error) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        Behaviour* o = c->owner.get();
        LogError("Sequence of " + (o ? o->GetTypeName() + " on '" + o->name + "'" : std::string("?")) + " failed: " + what);
        Finish(c);
        return;
    }
    if (c->handle.done() || c->stopRequested) {
        Finish(c);
        return;
    }
    c->wait = std::move(promise.wait);
    promise.wait = Wait{};
    ArmWait(c);
}

void Engine::ArmWait(const std::shared_ptr<CoroutineState>& c) {
    Wait& w = c->wait;
    c->waitFrame = frame_;
    switch (w.kind) {
        case WaitKind::NextFrame:
        case WaitKind::Until:
            break;
        case WaitKind::Seconds:
            if (w.seconds <= 0.0f) w.kind = WaitKind::NextFrame;
            else c->resumeAt = time() + static_cast<double>(w.seconds);
            break;
        case WaitKind::SecondsRealtime:
            if (w.seconds <= 0.0f) w.kind = WaitKind::NextFrame;
            else c->resumeAt = unscaledTime_ + static_cast<double>(w.seconds);
            break;
        case WaitKind::EndOfFrame:
            c->waitFrame = (phase_ != FramePhase::Idle && phase_ < FramePhase::EndOfFrame) ? frame_ : frame_ + 1;
            break;
        case WaitKind::FixedStep:
            c->waitFixed = fixedCount_;
            break;
        case WaitKind::Sequence:
            if (!w.other || w.other->done) w.kind = WaitKind::NextFrame;
            else w.other->waiters.push_back(c);
            break;
        case WaitKind::Nested: {
            auto handle = Routine::Handle::from_address(w.nested.address());
            w.nested = {};
            Coroutine child = StartCoroutine(c->owner.get(), Routine(handle));
            if (!child.IsRunning()) {
                w.kind = WaitKind::NextFrame;
            } else {
                w.kind = WaitKind::Sequence;
                w.other = child.state();
                w.other->waiters.push_back(c);
            }
            break;
        }
        case WaitKind::Load:
            if (!w.operation || w.operation->isDone()) w.kind = WaitKind::NextFrame;
            break;
    }
    File({c, ++c->armed, c->resumeAt, c->order});
}

void Engine::File(Waiting w) {
    switch (w.c->wait.kind) {
        case WaitKind::NextFrame: nextFrame_.push_back(std::move(w)); break;
        case WaitKind::EndOfFrame: endOfFrame_.push_back(std::move(w)); break;
        case WaitKind::FixedStep: fixedStep_.push_back(std::move(w)); break;
        case WaitKind::Until: polled_.push_back(std::move(w)); break;
        case WaitKind::Load: {
            AsyncOperation& op = *w.c->wait.operation;
            if (op.isDone()) {
                nextFrame_.push_back(std::move(w));
                break;
            }
            // Those that stopped waiting go when the list would grow.
            auto& waiters = op.waiters_;
            if (waiters.size() == waiters.capacity())
                std::erase_if(waiters, [](const AsyncOperation::Waiter& x) {
                    const auto c = x.sequence.lock();
                    return !c || c->done || c->armed != x.armed;
                });
            waiters.push_back({w.c, w.armed});
            break;
        }
        case WaitKind::Seconds:
        case WaitKind::SecondsRealtime: {
            (w.c->wait.kind == WaitKind::Seconds ? gameTimers_ : realTimers_).Push(std::move(w));
            break;
        }
        default: break;  // waits on another sequence: that one's end resumes it
    }
}

void Engine::Finish(const std::shared_ptr<CoroutineState>& c) {
    // `c` may be one of the list entries emptied here: what follows reads
    // the sequence through `self`, which the entries taken out keep alive.
    CoroutineState* self = c.get();
    if (self->done) return;
    self->done = true;
    if (self->handle) {
        self->handle.destroy();
        self->handle = {};
    }
    // It leaves its owner's list and the engine's at once (its entries are
    // emptied; the lists drop emptied entries in batches).
    std::shared_ptr<CoroutineState> held[2];
    if (Behaviour* o = self->owner.get()) held[0] = o->sequences_.Take(self);
    if (self->listEntry < coroutines_.size() && coroutines_[self->listEntry].get() == self) {
        held[1] = std::move(coroutines_[self->listEntry]);
        ++coroutinesEnded_;
        needsCompact_ = true;
    }
    auto waiters = std::move(self->waiters);
    for (auto& weak : waiters)
        if (auto w = weak.lock())
            if (!w->done && !w->running && w->wait.kind == WaitKind::Sequence && w->wait.other.get() == self) {
                w->wait.other.reset();
                Resume(w);
            }
}

std::vector<Engine::Waiting> Engine::Take(std::vector<Waiting>& list) {
    std::vector<Waiting> taken = std::move(spare_);
    spare_.clear();
    taken.swap(list);
    return taken;
}

void Engine::TimerQueue::Push(Waiting w) {
    std::uint32_t entry;
    if (freeEntries_.empty()) {
        entry = static_cast<std::uint32_t>(entries_.size());
        entries_.push_back(std::move(w));
    } else {
        entry = freeEntries_.back();
        freeEntries_.pop_back();
        entries_[entry] = std::move(w);
    }
    heap_.push_back({entries_[entry].at, entry});
    std::push_heap(heap_.begin(), heap_.end(), Later{});
}

// Those gone stale go too: the pass over the due drops them as it reads
// their sequences, which it asks for ahead, where here each would be waited
// for in turn.
void Engine::TimerQueue::TakeDue(double due, std::vector<Waiting>& out) {
    while (!heap_.empty() && due >= heap_.front().at) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        const std::uint32_t entry = heap_.back().entry;
        heap_.pop_back();
        out.push_back(std::move(entries_[entry]));
        freeEntries_.push_back(entry);
    }
}

void Engine::TimerQueue::EraseStale() {
    std::erase_if(heap_, [this](const Key& k) {
        Waiting& w = entries_[k.entry];
        if (!w.stale()) return false;
        w.c.reset();
        freeEntries_.push_back(k.entry);
        return true;
    });
    std::make_heap(heap_.begin(), heap_.end(), Later{});
}

void Engine::TimerQueue::Clear() {
    heap_.clear();
    entries_.clear();
    freeEntries_.clear();
}

namespace {
// What a pass over waiting sequences reads of each: its first lines, then
// the first lines of its frame (read through the first).
void PrefetchSequence(const CoroutineState* c) {
    __builtin_prefetch(c);
    __builtin_prefetch(reinterpret_cast<const char*>(c) + 64);
}
void PrefetchFrame(const CoroutineState* c) {
    if (void* frame = c->handle.address()) {
        __builtin_prefetch(frame);
        __builtin_prefetch(static_cast<const char*>(frame) + 64);
    }
}
}  // namespace

// Resumes the candidates for which `due` holds, in the order they started,
// as if every waiting sequence were asked in turn: a sequence resumed earlier
// in the pass sees none of the later ones run yet. Those not due wait on.
// One pass looks into the sequences; those left waiting gather at the front
// of the list and are filed again after it.
template <class Due>
void Engine::ResumeDue(std::vector<Waiting> candidates, Due due) {
    const auto earlier = [](const Waiting& a, const Waiting& b) { return a.order < b.order; };
    if (!std::is_sorted(candidates.begin(), candidates.end(), earlier))
        std::sort(candidates.begin(), candidates.end(), earlier);
    std::size_t kept = 0;
    for (std::size_t i = 0, n = std::min(candidates.size(), kAhead); i < n; ++i) PrefetchSequence(candidates[i].c.get());
    for (std::size_t i = 0, n = candidates.size(); i < n; ++i) {
        if (i + kAhead < n) PrefetchSequence(candidates[i + kAhead].c.get());
        if (i + kAhead / 2 < n) PrefetchFrame(candidates[i + kAhead / 2].c.get());
        Waiting& w = candidates[i];
        CoroutineState* c = w.c.get();
        if (w.stale()) {
            w.c.reset();
            continue;
        }
        if (!c->running) {
            // Done with here (resumed, it is filed anew or ends): let go of
            // it while its lines are at hand.
            if (!MayRun(*c)) {  // before its condition is asked: that may read the owner
                Finish(w.c);
                w.c.reset();
                continue;
            }
            if (due(*c)) {
                Resume(w.c);
                w.c.reset();
                continue;
            }
        }
        if (kept != i) candidates[kept] = std::move(w);
        ++kept;
    }
    for (std::size_t i = 0; i < kept; ++i)
        if (!candidates[i].stale()) File(std::move(candidates[i]));
    candidates.clear();
    if (candidates.capacity() > spare_.capacity()) spare_ = std::move(candidates);
}

void Engine::StopCoroutine(const Coroutine& h) {
    const auto& c = h.state();
    if (!c || c->done) return;
    if (c->running) c->stopRequested = true;
    else Finish(c);
}

void Engine::StopCoroutines(Behaviour* owner) { StopCoroutinesOf({owner}); }

void Engine::StopCoroutinesOf(const std::vector<Behaviour*>& owners) {
    Sequences stopping;
    for (Behaviour* owner : owners) MarkStopping(owner, stopping);
    EndSequences(stopping);
}

// All of them are marked before any ends: ending one resumes its waiters,
// and a waiter among the stopped ones must end too, not run.
void Engine::MarkStopping(Behaviour* owner, Sequences& stopping) {
    owner->sequences_.ForEach([&stopping](const std::shared_ptr<CoroutineState>& c) {
        if (!c->done) {
            c->stopRequested = true;
            stopping.push_back(c);
        }
    });
}

// They end in the order they started.
void Engine::EndSequences(Sequences& stopping) {
    if (stopping.empty()) return;
    std::sort(stopping.begin(), stopping.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
    stopping.erase(std::unique(stopping.begin(), stopping.end()), stopping.end());
    for (const auto& c : stopping)
        if (!c->running) Finish(c);
}

std::size_t Engine::runningCoroutines() const { return coroutines_.size() - coroutinesEnded_; }

// ---------------------------------------------------------------- delayed calls

namespace {
// Adds an owner's place in the delayed calls. Places given before the calls
// last moved (not given again since) lead to none of its own: they go first.
void AddCallPlace(CallPlaces& places, std::uint32_t tidyUps, std::size_t at) {
    if (places.tidyUp != tidyUps) {
        places.clear();
        places.tidyUp = tidyUps;
    }
    places.push_back(static_cast<std::uint32_t>(at));
}
}  // namespace

// Nearly always the name last asked for: a cancel follows its call.
inline bool Engine::FindCallName(std::string_view method, std::uint32_t& name) const {
    if (method.size() == lastCallName_.size &&
        std::char_traits<char>::compare(method.data(), lastCallName_.data, method.size()) == 0) {
        name = lastCallName_.name;
        return true;
    }
    return FindOtherCallName(method, name);
}

std::uint32_t Engine::CallName(std::string_view method) {
    std::uint32_t name = 0;
    if (FindCallName(method, name)) return name;
    name = static_cast<std::uint32_t>(callNames_.size());
    const std::string& kept = callNames_.emplace_back(method);
    callNameNumbers_.emplace(kept, name);
    lastCallName_ = {kept.data(), kept.size(), name};
    return name;
}

bool Engine::FindOtherCallName(std::string_view method, std::uint32_t& name) const {
    const auto it = callNameNumbers_.find(method);
    if (it == callNameNumbers_.end()) return false;
    lastCallName_ = {it->first.data(), it->first.size(), it->second};
    name = it->second;
    return true;
}

void Engine::Invoke(Behaviour* owner, std::string_view method, float delay, float period, bool repeating) {
    // Only a behaviour in the engine gets calls (one gone would never get
    // them): it is there until its calls are cancelled as it leaves.
    if (!owner || owner->slot_ >= behaviours_.size() || behaviours_[owner->slot_] != owner) return;
    const std::uint32_t name = CallName(method);
    AddCallPlace(owner->delayedCalls_, callTidyUps_, delayed_.size());
    DelayedCall& d = delayed_.emplace_back();
    d.owner = owner;
    d.name = name;
    d.at = time_ + std::max(0.0f, delay);
    d.period = period;
    d.repeating = repeating;
    d.setFrame = (phase_ == FramePhase::Idle || phase_ < FramePhase::DelayedCalls) ? frame_ : frame_ + 1;
}

// An owner's calls are found by the places it keeps, not by a walk over
// everyone's. Places given before the calls last moved lead to none of its
// own (see Compact), and every place is checked against its owner.
Engine::DelayedCall* Engine::CallOf(const Behaviour* owner, std::uint32_t at) {
    return at < delayed_.size() && delayed_[at].owner == owner ? &delayed_[at] : nullptr;
}

void Engine::CancelInvoke(Behaviour* owner, std::string_view method) {
    if (!owner || owner->delayedCalls_.tidyUp != callTidyUps_) return;
    std::uint32_t name = kAnyCallName;
    // A name no call was ever made with has nothing to cancel.
    if (!method.empty() && !FindCallName(method, name)) return;
    for (std::uint32_t at : owner->delayedCalls_)
        if (DelayedCall* d = CallOf(owner, at); d && (name == kAnyCallName || d->name == name)) {
            d->cancelled = true;
            needsCompact_ = true;
        }
}

bool Engine::IsInvoking(const Behaviour* owner, std::string_view method) const {
    std::uint32_t name = kAnyCallName;
    if (!owner || owner->delayedCalls_.tidyUp != callTidyUps_ || (!method.empty() && !FindCallName(method, name)))
        return false;
    for (std::uint32_t at : owner->delayedCalls_)
        if (const DelayedCall* d = const_cast<Engine*>(this)->CallOf(owner, at);
            d && !d->cancelled && (name == kAnyCallName || d->name == name))
            return true;
    return false;
}

void Engine::CancelCallsOf(Behaviour* b) {
    CallPlaces& places = b->delayedCalls_;
    if (places.tidyUp == callTidyUps_)
        for (std::uint32_t at : places)
            if (DelayedCall* d = CallOf(b, at)) {
                d->cancelled = true;
                needsCompact_ = true;
            }
    places.clear();
}

void Engine::RunDelayedCalls() {
    const std::size_t n = delayed_.size();
    for (std::size_t i = 0; i < n; ++i) {
        DelayedCall& d = delayed_[i];
        if (d.cancelled) continue;
        if (frame_ < d.setFrame || time_ + kTimeEpsilon < d.at) continue;
        // The call may add calls (moving the list, not the names) or destroy
        // the owner (cancelling its calls).
        Behaviour* owner = d.owner;
        const std::string& method = callNames_[d.name];
        if (d.repeating) {
            d.at = d.period > 0.0f ? d.at + d.period : time_;
            if (d.at + kTimeEpsilon <= time_) d.at = time_ + std::max(0.0f, d.period);
            d.setFrame = frame_ + 1;
        } else {
            d.cancelled = true;
            needsCompact_ = true;
        }
        if (!TypeRegistry::Call(owner, method)) {
            // Unknown methods are logged by the call; don't keep repeating them.
            delayed_[i].cancelled = true;
        }
    }
}

// ---------------------------------------------------------------- destroy

void Engine::RequestDestroy(GameObject* go, float delay) {
    if (delay > 0.0f) {
        destroys_.push_back({Ref<Object>(go), time_ + delay});
        return;
    }
    MarkDestroyPending(go);
    destroys_.push_back({Ref<Object>(go), 0.0});
}

void Engine::MarkDestroyPending(GameObject* go) {
    go->destroyPending_ = true;
    for (Transform* c : go->transform()->children()) MarkDestroyPending(c->gameObject());
}

void Engine::RequestDestroy(Component* c, float delay) {
    if (typeid(*c) == typeid(Transform)) {
        LogError("Destroying the transform of '" + c->gameObject()->name + "' is not allowed; destroy the object");
        return;
    }
    if (delay <= 0.0f) c->destroyPending_ = true;
    destroys_.push_back({Ref<Object>(c), delay > 0.0f ? time_ + delay : 0.0});
}

// The scene's lists drop the tree when they are next read.
void Engine::DestroyNow(GameObject* go) {
    // A load asked for from the tree's last steps between frames would take
    // the scene down under the destroy: it waits until the tree is gone.
    struct Running {
        int& depth;
        explicit Running(int& d) : depth(d) { ++depth; }
        ~Running() { --depth; }
    };
    {
        Running running(destroyingNow_);
        DestroyObjectTree(go, true);
    }
    if (destroyingNow_ == 0 && phase_ == FramePhase::Idle && !loading_) RunLoadsAskedDuringLoad();
}

void Engine::SweepScenes() {
    for (Scene* s : {active_.get(), persistent_.get(), building_.get()})
        if (s) s->Sweep();
}

void Engine::RunDestroys() {
    for (int round = 0; round < 64; ++round) {
        bool any = false;
        std::vector<PendingDestroy> due;
        std::vector<PendingDestroy> later;
        for (auto& d : destroys_) {
            if (d.at <= time_ + kTimeEpsilon) due.push_back(std::move(d));
            else later.push_back(std::move(d));
        }
        destroys_.swap(later);
        for (auto& d : due) {
            Object* o = d.target.get();
            if (!o) continue;
            any = true;
            if (typeid(*o) == typeid(GameObject)) DestroyObjectTree(static_cast<GameObject*>(o), true);
            else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponent(c, true);
        }
        if (!any) break;
    }
    SweepScenes();
}

void Engine::DestroyComponent(Component* c, bool runSteps) {
    GameObject* go = c->gameObject();
    if (Behaviour* b = ComponentAs<Behaviour>(c)) {
        b->tearingDown_ = true;
        StopCoroutines(b);
        if (runSteps) {
            DeactivateBehaviour(b);
            if (b->awoken_) Guarded("Destroy", b, [&] { b->OnDestroy(); });
        }
        Unregister(b);
        needsCompact_ = true;
    }
    c->Invalidate();
    auto& list = go->components_;
    list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }), list.end());
}

void Engine::DestroyObjectTree(GameObject* go, bool runSteps) {
    if (!go || !go->IsAlive()) return;
    // Already being taken down (destroyed from one of its own tree's last
    // steps, or in a scene being unloaded): it goes with that teardown, whose
    // steps run once each.
    if (go->tearingDown_) {
        MarkDestroyPending(go);
        return;
    }
    const TeardownHold hold(*this);
    TeardownList list;
    MarkTearingDown(go, list, true);
    EndSequences(list.stopping);
    if (runSteps) RunLastSteps(list);
    if (!go->IsAlive()) return;
    // Again: a step may have made objects under the tree; they go with it.
    // No step runs from here on, so the tree stays as it is read now.
    std::vector<GameObject*> tree;
    tree.reserve(list.behaviours.size() + 1);
    CollectTree(go, tree);
    // Detach the root of the tree; a root leaves the scene's lists with the
    // rest of the tree, dead, at the next sweep.
    if (Transform* p = go->transform()->parent(); p && !p->deadChildren_) {
        p->deadChildren_ = true;
        if (go->scene_) go->scene_->deadChildrenOf_.emplace_back(p);
    }
    for (GameObject* o : tree) {
        if (o->scene_) o->scene_->dead_ = true;
        for (const auto& c : o->components_) {
            if (c->isBehaviour()) Unregister(static_cast<Behaviour*>(c.get()));
            c->Invalidate();
        }
        o->Invalidate();
    }
    needsCompact_ = true;
}

// ---------------------------------------------------------------- scenes

Engine::TeardownHold::~TeardownHold() {
    if (--engine.teardowns_ > 0 || engine.heldDead_.empty()) return;
    std::vector<std::unique_ptr<GameObject>> held;
    held.swap(engine.heldDead_);
}

namespace {
// What a teardown reads of an object or a behaviour lies on their first lines.
void PrefetchLines(const void* p, int lines) {
    for (int i = 0; i < lines; ++i) __builtin_prefetch(static_cast<const char*>(p) + 64 * i);
}
void PrefetchBehaviour(const Behaviour* b) { PrefetchLines(b, 2); }
void PrefetchObject(const GameObject* go) { PrefetchLines(go, 2); }
// Its components' list and their first lines (the object's own lines asked for before).
void PrefetchComponents(const GameObject* go) {
    const auto& components = go->components();
    __builtin_prefetch(components.data());
    for (const auto& c : components) PrefetchLines(c.get(), 2);
}
}  // namespace

// All disable steps first, with the tree intact, then the destroy steps of
// those that woke. A step may destroy what comes after it, which then reads
// as gone: the caller's TeardownHold keeps it allocated until the end. The
// second pass reads only the behaviours whose type has a destroy step.
void Engine::RunLastSteps(const TeardownList& list) {
    const std::vector<Behaviour*>& all = list.behaviours;
    for (std::size_t i = 0, n = all.size(); i < n; ++i) {
        if (i + kAhead < n) PrefetchBehaviour(all[i + kAhead]);
        if (Behaviour* b = all[i]; b->IsAlive()) DeactivateBehaviour(b);
    }
    const std::vector<Behaviour*>& some = list.withDestroyStep;
    for (std::size_t i = 0, n = some.size(); i < n; ++i) {
        if (i + kAhead < n) PrefetchBehaviour(some[i + kAhead]);
        if (Behaviour* b = some[i]; b->awoken_ && b->IsAlive()) Guarded("Destroy", b, [b] { b->OnDestroy(); });
    }
}

void Engine::MarkTearingDown(GameObject* go, TeardownList& list, bool destroying) {
    go->tearingDown_ = true;
    if (destroying) go->destroyPending_ = true;
    const auto& components = go->components_;
    // The first is the transform.
    for (std::size_t i = 1, n = components.size(); i < n; ++i)
        if (Behaviour* b = ComponentAs<Behaviour>(components[i].get())) {
            list.behaviours.push_back(b);
            // Whether a type has a destroy step is fixed as it is attached.
            if (b->destroyStep_) list.withDestroyStep.push_back(b);
            if (list.ownersSequences) MarkStopping(b, list.stopping);
        }
    const std::vector<Transform*>& children = go->transform()->children();
    for (std::size_t i = 0, n = children.size(); i < n; ++i) {
        if (i + kAhead < n) PrefetchLines(children[i + kAhead], 2);
        MarkTearingDown(children[i]->gameObject(), list, destroying);
    }
}

// Nothing starts on an object being taken down, and a teardown ends its
// objects' sequences before any of its steps runs: what this finds beyond
// the objects just marked has ended or is running, asked to stop already.
void Engine::MarkStoppingOfTearingDown(Sequences& stopping) {
    for (const auto& c : coroutines_)
        if (c && !c->done)
            if (const Behaviour* owner = c->owner.get(); owner && owner->gameObject()->tearingDown_) {
                c->stopRequested = true;
                stopping.push_back(c);
            }
}

void Engine::UnloadScene(Scene& s) {
    s.Sweep();
    auto& objects = s.objects_;
    {
        const TeardownHold hold(*this);
        TeardownList list;
        list.behaviours.reserve(objects.size());
        // A scene has far more behaviours than running sequences, most of
        // them none: its sequences are found in the engine's list.
        list.ownersSequences = false;
        const auto& roots = s.roots_;
        for (std::size_t i = 0, n = roots.size(); i < n; ++i) {
            if (i + kAhead < n) PrefetchObject(roots[i + kAhead]);
            MarkTearingDown(roots[i], list, false);
        }
        MarkStoppingOfTearingDown(list.stopping);
        EndSequences(list.stopping);
        RunLastSteps(list);
    }
    s.roots_.clear();
    s.deadChildrenOf_.clear();
    // No step runs from here on. Each object in turn leaves the engine's
    // lists and goes; its handles read null from then on. (Inside another
    // teardown's steps, a scene replaced from one, they stay allocated until
    // that teardown ends.)
    const bool held = teardowns_ > 0;
    for (std::size_t i = 0, n = objects.size(); i < n; ++i) {
        if (i + kAhead < n) PrefetchObject(objects[i + kAhead].get());
        if (i + kAhead / 2 < n) PrefetchComponents(objects[i + kAhead / 2].get());
        GameObject* o = objects[i].get();
        const auto& components = o->components_;
        for (std::size_t k = 1, m = components.size(); k < m; ++k)
            if (Component* c = components[k].get(); c->isBehaviour()) Unregister(static_cast<Behaviour*>(c));
        if (!held) {
            objects[i].reset();
            continue;
        }
        for (const auto& c : components) c->Invalidate();
        o->Invalidate();
        heldDead_.push_back(std::move(objects[i]));
    }
    objects.clear();
    s.loaded_ = false;
    // Left: those whose owner went while they ran (a load at once from a
    // sequence). One still running ends at its next wait, not under itself.
    for (std::size_t i = 0; i < coroutines_.size(); ++i)
        if (const auto& c = coroutines_[i]; c && !c->done && !c->owner) {
            if (c->running) c->stopRequested = true;
            else Finish(c);
        }
    needsCompact_ = true;
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->SceneUnloaded(s);
}

void Engine::AddScene(const std::string& name, std::function<void()> build) { codeScenes_[name] = std::move(build); }

Outcome Engine::HasScene(const std::string& name) const {
    if (codeScenes_.count(name)) return Outcome::Done();
    if (!sceneSource_) return Outcome::Failed("there is no scene of that name");
    return sceneExists_ ? sceneExists_(name) : Outcome::Done();
}

bool Engine::LoadScene(const std::string& name) {
    if (Outcome found = HasScene(name); !found.ok) {
        LogError("Scene '" + name + "' couldn't be loaded: " + found.error);
        return false;
    }
    if (phase_ == FramePhase::Idle && !loading_ && destroyingNow_ == 0) return DoLoad(name);
    // During a frame the load waits for the frame's end; during a load, for
    // the end of that load. The first request holds.
    if (!pendingLoad_.empty() && pendingLoad_ != name) {
        LogWarning("Scene '" + name + "' wasn't loaded: a load of '" + pendingLoad_ + "' is already asked for");
        return false;
    }
    pendingLoad_ = name;
    return true;
}

void Engine::RunLoadsAskedDuringLoad() {
    for (int chained = 0; !pendingLoad_.empty(); ++chained) {
        std::string next;
        next.swap(pendingLoad_);
        if (chained == kMaxChainedLoads) {
            LogError("Scene '" + next + "' couldn't be loaded: " + std::to_string(kMaxChainedLoads) +
                     " loads in a row were asked for from the loads before it");
            return;
        }
        LoadNow(next);
    }
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = name;
    op->framesLeft_ = 2;
    asyncLoads_.push_back(op);
    return op;
}

void Engine::AdvanceAsyncLoads() {
    std::vector<std::shared_ptr<AsyncOperation>> pending;
    pending.swap(asyncLoads_);
    for (auto& op : pending) {
        if (op->framesLeft_ > 0) --op->framesLeft_;
        op->progress_ = op->framesLeft_ > 0 ? 0.45f : 0.9f;
        if (op->framesLeft_ == 0 && op->allowSceneActivation) {
            op->failed_ = !DoLoad(op->scene_);
            op->progress_ = 1.0f;
            op->done_ = true;
            WakeLoadWaiters(*op);
        } else {
            asyncLoads_.push_back(op);
        }
    }
}

// The sequences still waiting on a load that is done go under the next frame;
// its sequences phase resumes them with the others due, by when they started.
void Engine::WakeLoadWaiters(AsyncOperation& op) {
    std::vector<AsyncOperation::Waiter> waiters;
    waiters.swap(op.waiters_);
    for (const AsyncOperation::Waiter& x : waiters)
        if (auto c = x.sequence.lock(); c && !c->done && c->armed == x.armed) {
            const std::uint64_t order = c->order;
            nextFrame_.push_back({std::move(c), x.armed, 0.0, order});
        }
}

bool Engine::DoLoad(const std::string& name) {
    const bool ok = LoadNow(name);
    RunLoadsAskedDuringLoad();
    return ok;
}

bool Engine::LoadNow(const std::string& name) {
    struct Loading {
        bool& flag;
        explicit Loading(bool& f) : flag(f) { flag = true; }
        ~Loading() { flag = false; }
    } loading(loading_);
    auto codeIt = codeScenes_.find(name);
    if (codeIt == codeScenes_.end() && !sceneSource_) {
        LogError("Scene '" + name + "' couldn't be loaded: there is no scene of that name");
        return false;
    }
    building_ = std::make_unique<Scene>(name);
    building_->building_ = true;
    Outcome built = Outcome::Done();
    try {
        if (codeIt != codeScenes_.end()) codeIt->second();
        else built = sceneSource_(name);
    } catch (const std::exception& e) {
        built = Outcome::Failed(e.what());
    }
    if (!built.ok) {
        LogError("Scene '" + name + "' couldn't be loaded: " + built.error);
        std::vector<GameObject*> roots = building_->GetRootGameObjects();
        for (GameObject* r : roots) DestroyObjectTree(r, false);
        building_.reset();
        return false;
    }
    std::unique_ptr<Scene> next = std::move(building_);
    UnloadScene(*active_);
    active_ = std::move(next);
    FinishBuild(*active_);
    return true;
}

Scene& Engine::BeginScene(const std::string& name) {
    loading_ = true;
    UnloadScene(*active_);
    loading_ = false;
    active_ = std::make_unique<Scene>(name);
    active_->building_ = true;
    return *active_;
}

void Engine::EndScene() {
    loading_ = true;
    FinishBuild(*active_);
    loading_ = false;
    if (phase_ == FramePhase::Idle) RunLoadsAskedDuringLoad();
}

void Engine::FinishBuild(Scene& s) {
    s.building_ = false;
    s.loaded_ = true;
    const std::vector<GameObject*>& now = s.GetRootGameObjects();
    std::vector<Ref<GameObject>> roots(now.begin(), now.end());
    for (const auto& r : roots)
        if (r) ActivateTree(r.get());
}

void Engine::MakePersistent(GameObject* go) {
    if (go->transform()->parent()) {
        LogWarning("DontDestroyOnLoad only works for root objects: '" + go->name + "'");
        return;
    }
    Scene* from = go->scene_;
    if (!from || from == persistent_.get()) return;
    from->Sweep();
    std::vector<GameObject*> tree;
    CollectTree(go, tree);
    std::unordered_set<GameObject*> moving(tree.begin(), tree.end());
    auto& objs = from->objects_;
    for (auto& p : objs)
        if (p && moving.count(p.get())) {
            p->scene_ = persistent_.get();
            persistent_->objects_.push_back(std::move(p));
        }
    objs.erase(std::remove(objs.begin(), objs.end(), nullptr), objs.end());
    from->roots_.erase(std::remove(from->roots_.begin(), from->roots_.end(), go), from->roots_.end());
    persistent_->roots_.push_back(go);
}

void Engine::Compact() {
    if (behavioursGone_) {
        behavioursGone_ = false;
        std::size_t w = 0;
        for (std::size_t r = 0; r < behaviours_.size(); ++r) {
            if (!behaviours_[r]) continue;
            behaviours_[r]->slot_ = w;
            behaviours_[w++] = behaviours_[r];
        }
        behaviours_.resize(w);
        for (std::size_t k = 0; k < kStepKinds; ++k) {
            StepList& list = stepLists_[k];
            std::size_t o = 0;
            for (std::size_t r = 0; r < list.owners.size(); ++r) {
                Behaviour* b = list.owners[r];
                if (!b) continue;
                b->stepEntry_[k] = static_cast<std::uint32_t>(o);
                list.owners[o] = b;
                list.receivers[o++] = list.receivers[r];
            }
            list.owners.resize(o);
            list.receivers.resize(o);
        }
    }
    if (!needsCompact_) return;
    needsCompact_ = false;
    // The emptied entries of ended sequences go once they are half the list:
    // a frame in which one ends costs nothing for the many still waiting, and
    // those left learn their new places.
    if (coroutinesEnded_ * 2 >= coroutines_.size()) {
        std::size_t w = 0;
        for (std::size_t r = 0; r < coroutines_.size(); ++r) {
            if (!coroutines_[r]) continue;
            coroutines_[r]->listEntry = static_cast<std::uint32_t>(w);
            if (w != r) coroutines_[w] = std::move(coroutines_[r]);
            ++w;
        }
        coroutines_.resize(w);
        coroutinesEnded_ = 0;
        for (auto* list : {&nextFrame_, &endOfFrame_, &fixedStep_, &polled_})
            std::erase_if(*list, [](const Waiting& w) { return w.stale(); });
        gameTimers_.EraseStale();
        realTimers_.EraseStale();
    }
    if (std::erase_if(delayed_, [](const auto& d) { return d.cancelled; }) > 0) {
        // The owners of the calls that are left learn their new places. An
        // owner with none left is not visited: its places date from an
        // earlier tidy-up, so they are passed over, and dropped at its next
        // Invoke.
        ++callTidyUps_;
        for (std::size_t i = 0; i < delayed_.size(); ++i) AddCallPlace(delayed_[i].owner->delayedCalls_, callTidyUps_, i);
    }
    pendingStarts_.erase(std::remove(pendingStarts_.begin(), pendingStarts_.end(), nullptr), pendingStarts_.end());
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i)
        pendingStarts_[i]->lastStartEntry_ = static_cast<std::uint32_t>(i);
}

}  // namespace keld
