#pragma once
// Static events (multicast, shared by every instance of a class) and scene
// events (listeners bound in content by target, method name and argument).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/registry.h"

namespace keld {

// Listeners are called in subscription order from a snapshot taken when the
// event is raised, so a listener may add or remove listeners while it runs.
// A listener whose owner has been destroyed is never called.
//
// The snapshot is never copied: every subscription carries the stamp of its
// adding and of its removal, and a raise calls those added before it began
// and not removed before it began. Removed subscriptions stay in place until
// no raise is running and they outnumber the living ones, so adding,
// removing (in any order) and raising each cost the same at any size.
template <class... Args>
class StaticEvent {
public:
    // Subscribes a member function of a live object; duplicates are allowed.
    template <class C>
    void Add(C* owner, void (C::*method)(Args...)) {
        Listener& l = Append();
        l.owner = Ref<Object>(static_cast<Object*>(owner));
        l.hasOwner = true;
        l.key = KeyOf(owner, method);
        l.fn = [owner, method](Args... args) { (owner->*method)(args...); };
        byKey_[l.key].push_back(listeners_.size() - 1);
    }
    // Removes one copy (the last added) of that subscription.
    template <class C>
    void Remove(C* owner, void (C::*method)(Args...)) {
        const auto it = byKey_.find(KeyOf(owner, method));
        if (it == byKey_.end()) return;
        const std::size_t index = it->second.back();
        it->second.pop_back();
        if (it->second.empty()) byKey_.erase(it);
        Retire(listeners_[index]);
    }
    // A free listener (tests, the runner); removed by the returned id.
    int AddListener(std::function<void(Args...)> fn) {
        Listener& l = Append();
        l.id = ++nextId_;
        l.fn = std::move(fn);
        byId_[l.id] = listeners_.size() - 1;
        return l.id;
    }
    void RemoveListener(int id) {
        const auto it = byId_.find(id);
        if (it == byId_.end()) return;
        const std::size_t index = it->second;
        byId_.erase(it);
        Retire(listeners_[index]);
    }

    void Invoke(Args... args) {
        const std::uint64_t began = ++stamp_;
        const std::size_t n = listeners_.size();  // those added later are not in this raise
        ++raising_;
        for (std::size_t i = 0; i < n; ++i) {
            Listener& l = listeners_[i];  // a deque: adding during the call moves nothing
            if (l.removed < began) continue;
            if (l.hasOwner && !l.owner) continue;
            l.fn(args...);
        }
        --raising_;
        // Forget listeners whose owners are gone.
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            Listener& l = listeners_[i];
            if (l.removed == kLive && l.hasOwner && !l.owner) Forget(i);
        }
        Tidy();
    }
    bool HasListeners() const {
        for (const auto& l : listeners_)
            if (l.removed == kLive && (!l.hasOwner || l.owner)) return true;
        return false;
    }
    std::size_t Count() const { return listeners_.size() - retired_; }
    void Clear() {
        byKey_.clear();
        byId_.clear();
        if (raising_ == 0) {
            listeners_.clear();
            retired_ = 0;
            return;
        }
        for (auto& l : listeners_)
            if (l.removed == kLive) Retire(l);
    }

private:
    static constexpr std::uint64_t kLive = ~std::uint64_t{0};
    using Key = std::pair<const void*, std::array<unsigned char, 16>>;
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            std::size_t h = std::hash<const void*>()(k.first);
            for (unsigned char b : k.second) h = h * 131u + b;
            return h;
        }
    };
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
        std::uint64_t removed = kLive;  // the stamp of the removal
        std::function<void(Args...)> fn;
    };

    Listener& Append() {
        ++stamp_;
        return listeners_.emplace_back();
    }
    void Retire(Listener& l) {
        l.removed = ++stamp_;
        ++retired_;
        Tidy();
    }
    // Drops the subscription at `index` from the look-ups and retires it.
    void Forget(std::size_t index) {
        Listener& l = listeners_[index];
        if (l.id) {
            byId_.erase(l.id);
        } else if (auto it = byKey_.find(l.key); it != byKey_.end()) {
            auto& list = it->second;
            list.erase(std::find(list.begin(), list.end(), index));
            if (list.empty()) byKey_.erase(it);
        }
        l.removed = ++stamp_;
        ++retired_;
    }
    // Drops the retired subscriptions once they are the greater part and no
    // raise is walking the list.
    void Tidy() {
        if (raising_ != 0 || retired_ * 2 <= listeners_.size()) return;
        std::size_t w = 0;
        for (std::size_t r = 0; r < listeners_.size(); ++r) {
            if (listeners_[r].removed != kLive) continue;
            if (w != r) listeners_[w] = std::move(listeners_[r]);
            ++w;
        }
        listeners_.resize(w);
        retired_ = 0;
        byKey_.clear();
        byId_.clear();
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            if (listeners_[i].id) byId_[listeners_[i].id] = i;
            else byKey_[listeners_[i].key].push_back(i);
        }
    }

    std::deque<Listener> listeners_;
    std::unordered_map<Key, std::vector<std::size_t>, KeyHash> byKey_;  // living copies, in adding order
    std::unordered_map<int, std::size_t> byId_;
    std::size_t retired_ = 0;
    std::uint64_t stamp_ = 0;
    int raising_ = 0;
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
