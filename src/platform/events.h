#pragma once
// Static events (multicast, shared by every instance of a class) and scene
// events (listeners bound in content by target, method name and argument).
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/object.h"
#include "platform/registry.h"

namespace keld {

// Listeners are called in subscription order from a snapshot taken when the
// event is raised, so a listener may add or remove listeners while it runs.
// A listener whose owner has been destroyed is never called.
template <class... Args>
class StaticEvent {
public:
    // Subscribes a member function of a live object; duplicates are allowed.
    template <class C>
    void Add(C* owner, void (C::*method)(Args...)) {
        Listener l;
        l.owner = Ref<Object>(static_cast<Object*>(owner));
        l.hasOwner = true;
        l.key = KeyOf(owner, method);
        l.fn = [owner, method](Args... args) { (owner->*method)(args...); };
        listeners_.push_back(std::move(l));
    }
    // Removes one copy (the last added) of that subscription.
    template <class C>
    void Remove(C* owner, void (C::*method)(Args...)) {
        const Key k = KeyOf(owner, method);
        for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
            if (it->key == k) {
                listeners_.erase(std::next(it).base());
                return;
            }
    }
    // A free listener (tests, the runner); removed by the returned id.
    int AddListener(std::function<void(Args...)> fn) {
        Listener l;
        l.id = ++nextId_;
        l.fn = std::move(fn);
        listeners_.push_back(std::move(l));
        return l.id;
    }
    void RemoveListener(int id) {
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; }),
                         listeners_.end());
    }

    void Invoke(Args... args) {
        std::vector<Listener> snapshot = listeners_;
        for (auto& l : snapshot) {
            if (l.hasOwner && !l.owner) continue;
            l.fn(args...);
        }
        // Forget listeners whose owners are gone.
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return l.hasOwner && !l.owner; }),
                         listeners_.end());
    }
    bool HasListeners() const {
        for (const auto& l : listeners_)
            if (!l.hasOwner || l.owner) return true;
        return false;
    }
    std::size_t Count() const { return listeners_.size(); }
    void Clear() { listeners_.clear(); }

private:
    using Key = std::pair<const void*, std::array<unsigned char, 16>>;
    template <class M>
    static Key KeyOf(const void* owner, M method) {
        std::array<unsigned char, 16> bytes{};
        static_assert(sizeof(M) <= 16);
        std::memcpy(bytes.data(), &method, sizeof(M));
        return {owner, bytes};
    }
    struct Listener {
        Ref<Object> owner;
        bool hasOwner = false;
        Key key{};
        int id = 0;
        std::function<void(Args...)> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 0;
};

// One listener bound in content: a target object or component, a method by
// name, and an optional fixed argument. Without a fixed argument the value
// passed to Invoke (if any) is handed on.
struct SceneEventEntry {
    Ref<Object> target;
    std::string component;  // type name on the target object; empty: first with the method
    std::string method;
    MethodArg argument;
};

class SceneEvent {
public:
    std::vector<SceneEventEntry> entries;

    // Number of listeners the scene binds.
    int GetPersistentEventCount() const { return static_cast<int>(entries.size()); }
    void Invoke(const MethodArg& dynamicArg = {}) const;
    void AddListener(Object* target, std::string method, MethodArg arg = {}) {
        entries.push_back({Ref<Object>(target), {}, std::move(method), std::move(arg)});
    }
};

template <> struct Codec<SceneEvent> {
    static constexpr const char* text = "SceneEvent";
    // [{"target": "path", "component": "Type", "method": "Name", "argument": value}, ...]
    static bool Read(SceneEvent& v, const Json& j, LoadContext& ctx, std::string& err);
};

}  // namespace keld
