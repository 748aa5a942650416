#pragma once
// The engine: scenes, the frame loop, the clock, timed sequences, delayed
// calls and the systems (physics, input, pointer events, tweens) that hook
// into fixed phases of each frame. One engine is current at a time; tests
// make a fresh one each.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/outcome.h"
#include "platform/random.h"
#include "platform/scene_object.h"

namespace keld {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    const std::vector<GameObject*>& GetRootGameObjects() const {
        Sweep();
        return roots_;
    }
    std::vector<GameObject*> AllObjects() const;  // creation order
    bool isLoaded() const { return loaded_; }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    // Destroyed objects stay in the lists, dead, until the lists are next
    // read (or the frame's destroys are done): destroying many trees in one
    // frame costs one pass over the lists, not one per tree.
    void Sweep() const;
    std::string name_;
    mutable std::vector<std::unique_ptr<GameObject>> objects_;
    mutable std::vector<GameObject*> roots_;
    mutable bool dead_ = false;  // the lists hold destroyed objects
    mutable std::vector<Ref<Transform>> deadChildrenOf_;  // parents whose children's lists do too
    bool building_ = false;  // objects are being made; no life-cycle steps yet
    bool loaded_ = false;
};

// A background scene load. Done once the new scene is in place.
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return progress_; }
    bool allowSceneActivation = true;
    const std::string& sceneName() const { return scene_; }

private:
    friend class Engine;
    // A sequence waiting for this load, at the wait it was at when filed.
    struct Waiter {
        std::weak_ptr<CoroutineState> sequence;
        std::uint64_t armed = 0;
    };
    std::string scene_;
    bool done_ = false;
    bool failed_ = false;
    float progress_ = 0.0f;
    int framesLeft_ = 0;
    std::vector<Waiter> waiters_;  // in the order they began waiting; handed to the engine when done
};

// A part of the engine that runs in one or more phases of every frame.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void FixedStep(float /*dt*/) {}       // after fixed steps and fixed-step waits
    virtual void SampleInput() {}                 // headset sampling
    virtual void ProcessPointer() {}              // pointer events
    virtual void AdvanceTweens(float /*dt*/) {}   // after delayed calls
    virtual void SceneUnloaded(Scene& /*s*/) {}   // the scene's objects are gone
};

enum class FramePhase {
    Idle, Fixed, Input, Pointer, Update, Sequences, DelayedCalls, Tweens, LateUpdate, EndOfFrame, Destroy, Load
};

// Builds a scene's objects by name, or says why it could not.
using SceneSource = std::function<Outcome(const std::string& name)>;
// Tells, without building anything, whether a source has a scene, or why not.
using SceneCheck = std::function<Outcome(const std::string& name)>;

class Engine {
    friend class Scene;

public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool HasCurrent();

    // ---- scenes ----
    // Registers a scene made in code; it is rebuilt on every load by name.
    void AddScene(const std::string& name, std::function<void()> build);
    // Where scenes not made in code come from (the content loader sets this).
    void SetSceneSource(SceneSource source, SceneCheck exists = {}) {
        sceneSource_ = std::move(source);
        sceneExists_ = std::move(exists);
    }
    Outcome HasScene(const std::string& name) const;
    // Loads at once (outside a frame), at the end of the current frame, or
    // (asked for while a scene loads) at the end of that load. False, logged,
    // for an unknown name or when another load is already asked for.
    bool LoadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // Starts an empty scene to build in code: objects made until EndScene()
    // get their wake and enable steps there, in tree order.
    Scene& BeginScene(const std::string& name);
    void EndScene();
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    Scene* sceneForNewObjects();

    // ---- the frame ----
    // One frame of `dt` unscaled seconds.
    void Step(float dt);
    // Frames of 1/fps until `seconds` of unscaled time have passed.
    void Run(float seconds, int fps = 72);
    FramePhase phase() const { return phase_; }
    void Pause(bool paused);  // application pause / resume
    void Quit();              // application quit
    bool quitRequested() const { return quitRequested_; }

    // ---- clock ----
    float deltaTime() const { return inFixed_ ? fixedDeltaTime : static_cast<float>(delta_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    double time() const { return inFixed_ ? fixedTime_ : time_; }
    double unscaledTime() const { return unscaledTime_; }
    float timeScale = 1.0f;  // set through SetTimeScale; a bad value written here is refused at the next frame
    void SetTimeScale(float scale);  // refuses (logs, keeps the old value) a negative or non-finite scale
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a frame runs at most this much game time in fixed steps
    std::uint64_t frameCount() const { return frame_; }

    // ---- sequences and delayed calls ----
    Coroutine StartCoroutine(Behaviour* owner, Routine r);
    void StopCoroutine(const Coroutine& c);
    void StopCoroutines(Behaviour* owner);
    std::size_t runningCoroutines() const;
    void Invoke(Behaviour* owner, std::string_view method, float delay, float period, bool repeating);
    void CancelInvoke(Behaviour* owner, std::string_view method);  // empty method: all
    bool IsInvoking(const Behaviour* owner, std::string_view method) const;

    // ---- systems ----
    // Components ask for their systems many times a frame: each system type
    // gets a number the first time any engine asks for it, and an engine
    // finds its systems by that number.
    template <class T> T& GetSystem() {
        const std::size_t key = SystemKey<T>();
        if (key < systemsByKey_.size() && systemsByKey_[key]) return static_cast<T&>(*systemsByKey_[key]);
        auto made = std::make_unique<T>();  // may ask for other systems first
        T& system = *made;
        systems_.push_back(std::move(made));
        if (systemsByKey_.size() <= key) systemsByKey_.resize(key + 1, nullptr);
        systemsByKey_[key] = &system;
        return system;
    }
    template <class T> T* FindSystem() {
        const std::size_t key = SystemKey<T>();
        return key < systemsByKey_.size() ? static_cast<T*>(systemsByKey_[key]) : nullptr;
    }

    Random& random() { return random_; }

    // ---- used by scene objects ----
    void Register(Behaviour* b, const TypeInfo* type);  // `type`: its registered type, null when it has none
    void OnObjectActivated(GameObject* go);    // ran wake/enable as needed
    void OnObjectDeactivated(GameObject* go);  // ran disable, ended sequences
    void OnComponentAdded(Behaviour* b);         // wakes and enables only `b`, as needed
    void OnBehaviourEnabled(Behaviour* b);
    void OnBehaviourDisabled(Behaviour* b);
    void RequestDestroy(GameObject* go, float delay);
    void RequestDestroy(Component* c, float delay);
    void DestroyNow(GameObject* go);
    void MakePersistent(GameObject* go);
    std::vector<GameObject*> AllObjects() const;
    std::vector<Behaviour*> AllBehaviours() const;

private:
    // One list per frame step of the behaviours whose type replaces it, in the
    // order they were added. An entry holds its behaviour while that one is
    // enabled on an active object and started, and null otherwise, so a step
    // walks its list without looking into the behaviours it skips. `owners`
    // tells whose entry it is until the behaviour is gone.
    struct StepList {
        std::vector<Behaviour*> receivers;
        std::vector<Behaviour*> owners;
    };
    enum StepKind : std::size_t { kFixedStep, kFrameStep, kAfterFrameStep, kStepKinds };
    // A behaviour's calls are cancelled as it leaves the engine, so a call
    // not cancelled has a live owner. Passes over the list read only these
    // entries, two a line; a call's method is kept by its number among the
    // names calls were made with.
    struct alignas(32) DelayedCall {
        Behaviour* owner = nullptr;
        double at = 0.0;
        std::uint64_t setFrame = 0;
        float period = 0.0f;
        std::uint32_t name : 30 = 0;
        std::uint32_t repeating : 1 = 0;
        std::uint32_t cancelled : 1 = 0;
    };
    static_assert(sizeof(DelayedCall) == 32);
    DelayedCall* CallOf(const Behaviour* owner, std::uint32_t at);
    static constexpr std::uint32_t kAnyCallName = 0xffffffffu;  // CancelInvoke and IsInvoking: all
    void CancelCallsOf(Behaviour* b);  // it leaves the engine
    // The number of a method name calls were made with, added if new.
    std::uint32_t CallName(std::string_view method);
    // The number of a name calls were made with; false for one never used.
    bool FindCallName(std::string_view method, std::uint32_t& name) const;
    bool FindOtherCallName(std::string_view method, std::uint32_t& name) const;  // not the last found
    struct PendingDestroy {
        Ref<Object> target;
        double at = 0.0;
    };

    void RunPendingStarts();
    // Brings the behaviour's entries in the step lists in line with whether
    // it is now enabled, active and started.
    void UpdateStepEntries(Behaviour* b);
    template <class Call> void RunStep(StepKind kind, const char* what, Call call);
    void ActivateBehaviour(Behaviour* b);
    void DeactivateBehaviour(Behaviour* b);
    void ActivateTree(GameObject* go);
    void DeactivateTree(GameObject* go);
    // What the activation walks hold while steps run, as stacks: each walk
    // keeps its part above the part of the walk it runs inside.
    std::vector<Behaviour*> activating_;
    std::vector<Ref<Transform>> activatingChildren_;
    // A sequence filed under the wait it was at when filed.
    // It carries the sequence's start order, so that sorting those due reads
    // only the queue.
    struct Waiting {
        std::shared_ptr<CoroutineState> c;
        std::uint64_t armed = 0;
        double at = 0.0;  // for the timers: when it is due
        std::uint64_t order = 0;
        bool stale() const { return c->done || c->armed != armed; }
    };
    // Sequences waiting on a clock, the earliest due on top. The heap holds
    // only each one's due time and its place among the entries, so that its
    // sifts stay on a few lines; the entries keep their places until taken.
    class TimerQueue {
    public:
        void Push(Waiting w);
        // Moves those due by `due` (a time on this queue's clock) to `out`.
        void TakeDue(double due, std::vector<Waiting>& out);
        void EraseStale();
        void Clear();

    private:
        struct Key {
            double at;
            std::uint32_t entry;
        };
        struct Later {
            bool operator()(const Key& a, const Key& b) const { return a.at > b.at; }
        };
        std::vector<Key> heap_;
        std::vector<Waiting> entries_;
        std::vector<std::uint32_t> freeEntries_;
    };
    static bool MayRun(const CoroutineState& c);
    void Resume(const std::shared_ptr<CoroutineState>& c);
    void ArmWait(const std::shared_ptr<CoroutineState>& c);
    void File(Waiting w);
    void Finish(const std::shared_ptr<CoroutineState>& c);
    std::vector<Waiting> Take(std::vector<Waiting>& list);
    template <class Due> void ResumeDue(std::vector<Waiting> candidates, Due due);
    void StopCoroutinesOf(const std::vector<Behaviour*>& owners);
    void Unregister(Behaviour* b);
    void ForgetStepEntries(Behaviour* b);  // it is gone: off every list
    void QueueStart(Behaviour* b);
    void ForgetQueuedStarts(Behaviour* b);
    void RunFixedStep();
    void RunDelayedCalls();
    void RunDestroys();
    void DestroyObjectTree(GameObject* go, bool runSteps);
    void DestroyComponent(Component* c, bool runSteps);
    void SweepScenes();
    using Sequences = std::vector<std::shared_ptr<CoroutineState>>;
    // What a teardown's walk gathers: the behaviours in tree order, those of
    // them whose type has a destroy step (in the same order), and the
    // sequences to end (unless the walk leaves those to its caller).
    struct TeardownList {
        std::vector<Behaviour*> behaviours;
        std::vector<Behaviour*> withDestroyStep;
        Sequences stopping;
        bool ownersSequences = true;
    };
    // Marks `go` and its descendants as being taken down (and, destroying,
    // as waiting to be destroyed) and lists them; their sequences are
    // marked as stopping and listed, to be ended by EndSequences.
    static void MarkTearingDown(GameObject* go, TeardownList& list, bool destroying);
    static void MarkStopping(Behaviour* owner, Sequences& stopping);
    // Every sequence whose owner's object is being taken down, in one walk
    // of the engine's list instead of one look at each owner.
    void MarkStoppingOfTearingDown(Sequences& stopping);
    void EndSequences(Sequences& stopping);
    static void MarkDestroyPending(GameObject* go);
    void RunLastSteps(const TeardownList& list);
    void UnloadScene(Scene& s);
    // While one lives, objects swept out of the scenes are kept allocated
    // (see Scene::Sweep): a teardown's lists of what it takes down hold
    // plain pointers across the steps it runs, and those steps may destroy.
    struct TeardownHold {
        Engine& engine;
        explicit TeardownHold(Engine& e) : engine(e) { ++engine.teardowns_; }
        TeardownHold(const TeardownHold&) = delete;
        TeardownHold& operator=(const TeardownHold&) = delete;
        ~TeardownHold();
    };
    bool DoLoad(const std::string& name);  // then the loads asked for during it
    bool LoadNow(const std::string& name);
    void RunLoadsAskedDuringLoad();
    int MaxFixedSteps() const;
    void FinishBuild(Scene& s);
    void AdvanceAsyncLoads();
    void WakeLoadWaiters(AsyncOperation& op);
    void Compact();

    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::unique_ptr<Scene> building_;  // a scene being loaded, until it replaces the active one
    std::map<std::string, std::function<void()>> codeScenes_;
    SceneSource sceneSource_;
    SceneCheck sceneExists_;
    std::string pendingLoad_;
    bool loading_ = false;  // a scene is being unloaded, built or woken
    int destroyingNow_ = 0;  // DestroyImmediate calls running their trees' last steps
    int teardowns_ = 0;  // TeardownHolds living
    std::vector<std::unique_ptr<GameObject>> heldDead_;  // swept while one lives
    std::vector<std::shared_ptr<AsyncOperation>> asyncLoads_;

    std::vector<Behaviour*> behaviours_;  // by slot; null once gone, until compacted
    StepList stepLists_[kStepKinds];
    bool behavioursGone_ = false;
    std::vector<Behaviour*> pendingStarts_;
    std::vector<std::shared_ptr<CoroutineState>> coroutines_;  // start order; an ended one's entry is emptied until compacted
    std::size_t coroutinesEnded_ = 0;  // of those in coroutines_
    std::uint64_t coroutinesStarted_ = 0;
    // The waiting sequences by what they wait for. A frame looks only at those
    // due: the timers are heaps on their due time; a background load keeps its
    // waiters and files them under the next frame when it is done; only the
    // conditions are asked every frame.
    std::vector<Waiting> nextFrame_, endOfFrame_, fixedStep_, polled_;
    TimerQueue gameTimers_, realTimers_;
    // An emptied queue kept for its storage: taking a queue leaves this in
    // its place, so a frame's queues allocate nothing once they have grown.
    std::vector<Waiting> spare_;
    std::vector<DelayedCall> delayed_;
    std::deque<std::string> callNames_;  // by number; a deque, so names stay put as more come
    std::unordered_map<std::string_view, std::uint32_t> callNameNumbers_;
    // The last name found, checked first (a size no name has until then).
    struct LastCallName {
        const char* data = nullptr;
        std::size_t size = ~std::size_t{0};
        std::uint32_t name = 0;
    };
    mutable LastCallName lastCallName_;
    std::uint32_t callTidyUps_ = 1;  // tidy-ups of `delayed_` that moved calls (owners' places date from one)
    std::vector<PendingDestroy> destroys_;
    bool needsCompact_ = false;

    static std::size_t NewSystemKey();
    template <class T> static std::size_t SystemKey() {
        static const std::size_t key = NewSystemKey();
        return key;
    }
    std::vector<std::unique_ptr<EngineSystem>> systems_;  // in the order they were made
    std::vector<EngineSystem*> systemsByKey_;             // null where this engine has none of that type
    Random random_;

    FramePhase phase_ = FramePhase::Idle;
    bool inFixed_ = false;
    bool quitRequested_ = false;
    double time_ = 0.0, unscaledTime_ = 0.0, fixedTime_ = 0.0;
    double delta_ = 0.0, unscaledDelta_ = 0.0;
    float acceptedTimeScale_ = 1.0f;
    std::uint64_t frame_ = 0, fixedCount_ = 0;
};

// The clock as components read it.
struct Time {
    static float deltaTime() { return Engine::Current().deltaTime(); }
    static float unscaledDeltaTime() { return Engine::Current().unscaledDeltaTime(); }
    static float time() { return static_cast<float>(Engine::Current().time()); }
    static float unscaledTime() { return static_cast<float>(Engine::Current().unscaledTime()); }
    static float realtimeSinceStartup() { return unscaledTime(); }
    static float timeScale() { return Engine::Current().timeScale; }
    static void SetTimeScale(float s) { Engine::Current().SetTimeScale(s); }
    static float maximumDeltaTime() { return Engine::Current().maximumDeltaTime; }
    static float fixedDeltaTime() { return Engine::Current().fixedDeltaTime; }
    static std::uint64_t frameCount() { return Engine::Current().frameCount(); }
};

struct SceneManager {
    static void LoadScene(const std::string& name) { Engine::Current().LoadScene(name); }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name) {
        return Engine::Current().LoadSceneAsync(name);
    }
    static Scene& GetActiveScene() { return Engine::Current().activeScene(); }
};

}  // namespace keld
