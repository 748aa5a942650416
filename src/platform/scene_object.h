#pragma once
// Scene objects, their transforms and the components attached to them.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/log.h"
#include "platform/mathf.h"
#include "platform/object.h"
#include "platform/routine.h"

namespace keld {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
public:
    ~Component() override = default;
    static void* operator new(std::size_t size) { return TakeObjectMemory(size); }
    static void operator delete(void* p, std::size_t size) noexcept { GiveObjectMemory(p, size); }
    static void* operator new(std::size_t size, std::align_val_t a) { return ::operator new(size, a); }
    static void operator delete(void* p, std::align_val_t a) noexcept { ::operator delete(p, a); }
    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // The registered type of this component ("" when not registered).
    const TypeInfo* typeInfo() const;
    std::string GetTypeName() const;

    // The set-up faults this component has warned about (see WarnOnce).
    WarnedOnce& warnedOnce() const { return warnedOnce_; }
    // A behaviour's physics callbacks (PhysicsCallbackBits), known when it
    // is added; 0 for other components.
    unsigned physicsCallbacks() const { return physicsCallbacks_; }
    bool destroyPending() const { return destroyPending_; }
    // Whether this is a Behaviour: the engine asks it of every component it walks.
    bool isBehaviour() const { return isBehaviour_; }
    // The key of this component's latest static-event subscription (in any
    // event), which a removal tries before looking the pair up; 0: none.
    std::uint32_t latestSubscription() const { return latestSubscription_.key; }
    void SetLatestSubscription(std::uint32_t key) { latestSubscription_.key = key; }

protected:
    Component() = default;
    Component(const Component&) = default;

private:
    friend class GameObject;
    friend class Engine;
    friend class Behaviour;
    GameObject* gameObject_ = nullptr;
    bool destroyPending_ = false;
    bool isBehaviour_ = false;
    unsigned char physicsCallbacks_ = 0;
    // Beside the flags a teardown reads; a copy starts without one.
    struct SubscriptionKey {
        std::uint32_t key = 0;
        SubscriptionKey() = default;
        SubscriptionKey(const SubscriptionKey&) {}
        SubscriptionKey& operator=(const SubscriptionKey&) { return *this; }
    } latestSubscription_;
    mutable WarnedOnce warnedOnce_;
};

// Warnings about a component:
//   Warn(c, text)           "<object name>: <text>"
//   Warn(type, c, text)     "<type> on <object name>: <text>"
//   WarnOnce(c, key, text)  like Warn(c, text), once per key for the component's life
//   WarnOnce(c, key, component, text)  "<component>: <text>", once per key
void Warn(const Component& c, std::string_view text);
void Warn(std::string_view type, const Component& c, std::string_view text);
void WarnOnce(const Component& c, std::string_view key, std::string_view text);
void WarnOnce(const Component& c, std::string_view key, std::string_view component, std::string_view text);

enum class Space { Self, World };

class Transform final : public Component {
    // First, beside the component's own fields: a teardown's walk reads them
    // with those, on one line. A destroyed child stays in the list, dead,
    // until the list is next read: destroying many children one by one costs
    // one pass over it, not one each.
    Transform* parent_ = nullptr;
    mutable std::vector<Transform*> children_;
    mutable bool deadChildren_ = false;

public:
    Vector3 localPosition{0.0f};
    Quaternion localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 localScale{1.0f};

    Transform* parent() const { return parent_; }
    void SetParent(Transform* p, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children().size()); }
    Transform* GetChild(int index) const;
    // A direct child by name, or a path of names ("Arm/Hand").
    Transform* Find(std::string_view nameOrPath) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;
    const std::vector<Transform*>& children() const {
        SweepChildren();
        return children_;
    }
    // Room for `n` children, for a loader that knows how many come.
    void ReserveChildren(std::size_t n) { children_.reserve(n); }

    Vector3 position() const;
    void SetPosition(const Vector3& p);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& e);
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& e);
    Vector3 lossyScale() const;
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    void SetForward(const Vector3& f);

    void Translate(const Vector3& delta, Space space = Space::Self);
    void Rotate(const Vector3& euler, Space space = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));
    void LookAt(const Transform* target, const Vector3& worldUp = Vector3(0, 1, 0));

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    // Changes whenever the world placement may have changed: a local value
    // of this transform or of an ancestor, or the parent. Caches of anything
    // computed from the world placement keep it to know when to redo it.
    std::uint64_t WorldStamp() const;

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;
    void SweepChildren() const;

    // The local values and parent the stamp was given for, and the world
    // values worked out under a stamp (each redone when the stamp moves on).
    struct WorldCache {
        Vector3 position{0.0f};
        Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vector3 scale{1.0f};
        const Transform* parent = nullptr;
        std::uint64_t parentStamp = 0, stamp = 0;
        std::uint64_t matrixStamp = 0, rotationStamp = 0, scaleStamp = 0;
        glm::mat4 matrix{1.0f};
        Quaternion worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
        Vector3 worldScale{1.0f};
    };
    mutable WorldCache world_;
    static inline std::uint64_t lastStamp_ = 0;
};

// A behaviour's places in the engine's delayed calls, and the tidy-up of
// the calls they were given at. Two are kept inline (most behaviours have
// one call or none waiting), more on the heap.
class CallPlaces {
public:
    CallPlaces() = default;
    CallPlaces(const CallPlaces&) = delete;
    CallPlaces& operator=(const CallPlaces&) = delete;
    ~CallPlaces() {
        if (capacity_ > kInline) delete[] heap_;
    }
    const std::uint32_t* begin() const { return capacity_ > kInline ? heap_ : inline_; }
    const std::uint32_t* end() const { return begin() + size_; }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }
    void push_back(std::uint32_t place) {
        if (size_ == capacity_) Grow();
        (capacity_ > kInline ? heap_ : inline_)[size_++] = place;
    }
private:
    static constexpr std::uint32_t kInline = 2;
    void Grow() {
        auto* more = new std::uint32_t[std::size_t{capacity_} * 2];
        std::copy(begin(), end(), more);
        if (capacity_ > kInline) delete[] heap_;
        heap_ = more;
        capacity_ *= 2;
    }
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = kInline;
    union {
        std::uint32_t inline_[kInline];
        std::uint32_t* heap_;
    };

public:
    std::uint32_t tidyUp = 0;  // the engine's count of tidy-ups when these were given
};

// A component with life-cycle steps, an enabled flag, timed sequences and
// delayed calls. Override only the steps you need.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const { return live_; }

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Runs `routine` at once up to its first wait.
    Coroutine StartCoroutine(Routine routine);
    // Starts a registered method that returns a Routine, by name.
    Coroutine StartCoroutine(std::string_view methodName);
    void StopCoroutine(const Coroutine& c);
    void StopAllCoroutines();

    void Invoke(std::string_view method, float delay);
    void InvokeRepeating(std::string_view method, float delay, float period);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking(std::string_view method) const;

protected:
    Behaviour() { isBehaviour_ = true; }
    Behaviour(const Behaviour& o) : Component(o), enabled_(o.enabled_) { isBehaviour_ = true; }

private:
    friend class Engine;
    friend class GameObject;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // enable step ran and no disable step since
    bool tearingDown_ = false;  // its last disable and destroy steps are running
    bool destroyStep_ = true;   // its type replaces OnDestroy (or is not registered)
    bool startStep_ = true;     // its type replaces Start (or is not registered)
    // These and the flags above share the line after the base's with the
    // component's fields: a teardown's passes read nothing else of most
    // behaviours but the first line and the list of sequences.
    std::size_t slot_ = 0;
    static constexpr std::uint32_t kNoStepEntry = 0xffffffffu;
    std::uint32_t stepEntry_[3] = {kNoStepEntry, kNoStepEntry, kNoStepEntry};  // its places in the engine's step lists
    // Its entries in the engine's start queue not yet reached, and the place of
    // the last of them (enabled again before starting, it is queued again).
    std::uint32_t startsQueued_ = 0;
    std::uint32_t lastStartEntry_ = 0;
    // On the line after: what a teardown reads of each behaviour besides.
    SequenceList sequences_;   // its sequences in start order
    CallPlaces delayedCalls_;  // its places in the engine's delayed calls
};

class GameObject final : public Object {
    // First, on the line after the base's: what the engine's walks read of
    // every object.
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    bool active_ = true;
    bool destroyPending_ = false;
    bool tearingDown_ = false;  // being destroyed or unloaded, steps running: its place in the tree is fixed
    std::vector<std::unique_ptr<Component>> components_;

public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;
    static void* operator new(std::size_t size) { return TakeObjectMemory(size); }
    static void operator delete(void* p, std::size_t size) noexcept { GiveObjectMemory(p, size); }

    // A new object in the active scene (or under `parent`'s scene).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

    std::string tag = "Untagged";
    int layer = 0;

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool on);
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <class T> T* AddComponent();
    Component* AddComponent(std::string_view typeName);
    // Adds an already built component (the content loader and clones use this).
    Component* AttachComponent(std::unique_ptr<Component> c);
    // Same, for a component whose registered type (`type`, null when it has
    // none) the caller has already looked up.
    Component* AttachComponent(std::unique_ptr<Component> c, const TypeInfo* type);
    // Room for `n` components in all (the transform among them), for a loader
    // that knows how many come.
    void ReserveComponents(std::size_t n) { components_.reserve(n); }

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    // By registered type name, matching subclasses too ("NPC" finds a GhostNPC).
    Component* GetComponent(std::string_view typeName) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // First active object with this name (or path "A/B") in the loaded scenes.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    // Counts every change that can alter what a component search up the
    // tree finds (a component added, a parent changed), for caches of it.
    static std::uint64_t StructureVersion() { return structureVersion_; }
    // Counts every change of an object's own active flag; with the structure
    // version, tells whether a search of the active components may find more.
    static std::uint64_t ActivationVersion() { return activationVersion_; }

private:
    static inline std::uint64_t structureVersion_ = 1;
    static inline std::uint64_t activationVersion_ = 1;
    friend class Engine;
    friend class Scene;
    template <class Match> static GameObject* FirstObject(std::string GameObject::*field, Match&& match);
    static bool TaggedAndActive(const GameObject* go, std::string_view t) {
        return go->tag == t && go->activeInHierarchy() && !go->destroyPending_;
    }
    friend class Transform;
    explicit GameObject(std::string name);

    // The last answer of activeInHierarchy and the versions it was worked out under.
    struct ActiveSeen {
        std::uint64_t activation = 0, structure = 0;
        bool answer = false;
    };
    mutable ActiveSeen activeSeen_;
};

// `dynamic_cast<T*>(c)`, remembered for each concrete type: every object of
// one concrete type has its T part (or none) at the same place, so only the
// first cast of a type searches the type's bases.
template <class T> T* ComponentAs(Component* c);
template <class T> const T* ComponentAs(const Component* c) { return ComponentAs<T>(const_cast<Component*>(c)); }

// Finds objects of a type among active objects of the loaded scenes.
template <class T> T* FindObjectOfType(bool includeInactive = false);
template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);

void Destroy(GameObject* go, float delay = 0.0f);
void Destroy(Component* c, float delay = 0.0f);
void DestroyImmediate(GameObject* go);
// Keeps a root object (and its children) across scene loads.
void DontDestroyOnLoad(GameObject* go);
// A copy of `original` and its children with their components' values.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

// ---- templates ----

namespace detail {
// Where the T part of each concrete type seen lies, from its Component part.
template <class T> struct CastMemo {
    static constexpr std::ptrdiff_t kNone = std::numeric_limits<std::ptrdiff_t>::min();
    static inline const std::type_info* lastType = nullptr;
    static inline std::ptrdiff_t lastOffset = kNone;
    static inline std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
};
}  // namespace detail

template <class T> T* ComponentAs(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else if constexpr (std::is_same_v<std::remove_const_t<T>, Behaviour>) {
        return c && c->isBehaviour() ? static_cast<Behaviour*>(c) : nullptr;
    } else {
        if (!c) return nullptr;
        using Memo = detail::CastMemo<T>;
        const std::type_info* type = &typeid(*c);
        if (type != Memo::lastType) {
            const auto it = Memo::offsets.find(type);
            std::ptrdiff_t offset = Memo::kNone;
            if (it != Memo::offsets.end()) {
                offset = it->second;
            } else {
                if (T* t = dynamic_cast<T*>(c))
                    offset = static_cast<std::ptrdiff_t>(reinterpret_cast<std::uintptr_t>(t) -
                                                         reinterpret_cast<std::uintptr_t>(c));
                Memo::offsets.emplace(type, offset);
            }
            Memo::lastType = type;
            Memo::lastOffset = offset;
        }
        if (Memo::lastOffset == Memo::kNone) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(c) + static_cast<std::uintptr_t>(Memo::lastOffset));
    }
}

template <class T> T* GameObject::AddComponent() {
    return static_cast<T*>(AttachComponent(std::make_unique<T>()));
}

template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (!c->destroyPending_)
            if (auto* t = ComponentAs<T>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (!c->destroyPending_)
            if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
        if (auto* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_->children())
        for (T* t : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const { return gameObject_->GetComponentInParent<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

std::vector<GameObject*> AllSceneObjects();  // every object of the loaded scenes, creation order

template <class T> T* FindObjectOfType(bool includeInactive) {
    for (GameObject* go : AllSceneObjects())
        if (includeInactive || go->activeInHierarchy())
            if (auto* t = go->GetComponent<T>()) return t;
    return nullptr;
}

template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    for (GameObject* go : AllSceneObjects())
        if (includeInactive || go->activeInHierarchy())
            for (T* t : go->GetComponents<T>()) out.push_back(t);
    return out;
}

}  // namespace keld
