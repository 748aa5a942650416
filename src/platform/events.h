#pragma once
// Static events (multicast, shared by every instance of a class) and scene
// events (listeners bound in content by target, method name and argument).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/object.h"
#include "platform/registry.h"

namespace keld {

namespace detail {
// A member function's bytes, as a subscription keeps them.
using ListenerMethod = std::array<unsigned char, 16>;

// A look-up from (owner, member function) to a stamp, kept in one array:
// open addressing with linear probing, a power-of-two size at most half
// full, removal by shifting the run after the slot back. A look-up reads
// one slot and makes no allocation, where a node-based map reads a bucket
// and a node and allocates per pair.
class ListenerPairs {
public:
    // The stamp kept for the pair, or null.
    std::uint64_t* Find(const void* owner, const ListenerMethod& method);
    // The stamp kept for the pair, made `stamp` (not 0) if the pair is new;
    // second is whether it is. The pointer holds until the next change.
    std::pair<std::uint64_t*, bool> Insert(const void* owner, const ListenerMethod& method, std::uint64_t stamp);
    // Drops the pair whose stamp `Find` or `Insert` gave.
    void Erase(std::uint64_t* stamp);
    void Clear();
    std::size_t size() const { return count_; }

private:
    struct Slot {
        const void* owner = nullptr;
        ListenerMethod method{};
        std::uint64_t stamp = 0;  // 0: empty
    };
    std::size_t Home(const void* owner, const ListenerMethod& method) const;
    void Grow();
    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    unsigned shift_ = 64;  // 64 - log2(the number of slots)
};
}  // namespace detail

// Listeners are called in subscription order from a snapshot taken when the
// event is raised, so a listener may add or remove listeners while it runs.
// A listener whose owner has been destroyed is never called.
//
// The snapshot is never copied: every subscription carries the stamp of its
// removal, a raise calls those that were there when it began (it stops at
// the count it found) and not removed before it began. Removed subscriptions
// stay in place until no raise is running and they outnumber the living
// ones, so adding, removing (in any order) and raising each cost the same at
// any size.
//
// A raise walks one contiguous list of small entries (what it needs to skip
// or call a listener); what only adding and removing need lives beside it.
// Each subscription is known by the stamp of its adding, which never changes
// and grows along the list: the look-ups hold stamps, not places, so
// reclaiming slots leaves them as they are, and a stamp's place is found by
// a binary search. The copies of one pair are chained, each to the one added
// before it, so the look-up by pair holds only the last.
template <class... Args>
class StaticEvent {
public:
    StaticEvent() = default;
    // A copy has the same subscriptions, each free listener with a copy of its function.
    StaticEvent(const StaticEvent& o)
        : entries_(o.entries_), sides_(o.sides_), added_(o.added_), byKey_(o.byKey_), byId_(o.byId_),
          retired_(o.retired_), stamp_(o.stamp_), nextId_(o.nextId_) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (!entries_[i].token) entries_[i].target = sides_[i].fn.get();
    }
    StaticEvent& operator=(const StaticEvent& o) {
        if (this != &o) *this = StaticEvent(o);
        return *this;
    }
    StaticEvent(StaticEvent&&) noexcept = default;
    StaticEvent& operator=(StaticEvent&&) noexcept = default;

    // Subscribes a member function of a live object; duplicates are allowed.
    template <class C>
    void Add(C* owner, void (C::*method)(Args...)) {
        static_assert(sizeof(method) <= sizeof(MethodBytes));
        const std::size_t index = Append();
        Entry& e = entries_[index];
        Side& side = sides_[index];
        e.target = owner;
        e.call = &CallMember<C>;
        std::memcpy(e.method.data(), &method, sizeof(method));
        if (owner) side.owner = static_cast<const Object*>(owner)->token();
        e.token = side.owner ? side.owner.get() : &NoOwner();
        const auto [last, first] = byKey_.Insert(owner, e.method, added_[index]);
        if (!first) {
            side.before = *last;
            *last = added_[index];
        }
    }
    // Removes one copy (the last added) of that subscription.
    template <class C>
    void Remove(C* owner, void (C::*method)(Args...)) {
        MethodBytes bytes{};
        std::memcpy(bytes.data(), &method, sizeof(method));
        std::uint64_t* last = byKey_.Find(owner, bytes);
        if (!last) return;
        const std::size_t index = IndexOf(*last);
        if (const std::uint64_t before = sides_[index].before) *last = before;
        else byKey_.Erase(last);
        Retire(index);
        Tidy();
    }
    // A free listener (tests, the runner); removed by the returned id.
    int AddListener(std::function<void(Args...)> fn) {
        const std::size_t index = Append();
        Entry& e = entries_[index];
        Side& side = sides_[index];
        side.id = ++nextId_;
        side.fn = std::make_unique<std::function<void(Args...)>>(std::move(fn));
        e.target = side.fn.get();
        e.call = &CallFree;
        byId_[side.id] = added_[index];
        return side.id;
    }
    void RemoveListener(int id) {
        const auto it = byId_.find(id);
        if (it == byId_.end()) return;
        const std::size_t index = IndexOf(it->second);
        byId_.erase(it);
        Retire(index);
        Tidy();
    }

    void Invoke(Args... args) {
        const std::uint64_t began = ++stamp_;
        const std::size_t n = entries_.size();  // those added later are not in this raise
        ++raising_;
        for (std::size_t i = 0; i < n; ++i) {
            // The owners' handles lie apart in memory, each beside its owner:
            // ask for the one some listeners ahead while this one runs.
            if (i + kAhead < n) __builtin_prefetch(entries_[i + kAhead].token);
            // Read afresh each time: a listener that subscribes may move the list.
            const Entry& e = entries_[i];
            if (e.removed < began) continue;
            if (e.token && !e.token->target) {
                if (e.removed == kLive) Forget(i);  // its owner is gone
                continue;
            }
            e.call(e.target, e.method, args...);
        }
        --raising_;
        // Those added during the raise whose owners are already gone.
        for (std::size_t i = n; i < entries_.size(); ++i)
            if (entries_[i].removed == kLive && entries_[i].token && !entries_[i].token->target) Forget(i);
        Tidy();
    }
    bool HasListeners() const {
        for (const Entry& e : entries_)
            if (Living(e)) return true;
        return false;
    }
    // The living subscriptions (not removed, owner not destroyed).
    std::size_t Count() const {
        std::size_t n = 0;
        for (const Entry& e : entries_) n += Living(e) ? 1 : 0;
        return n;
    }
    void Clear() {
        byKey_.Clear();
        byId_.clear();
        if (raising_ == 0) {
            entries_.clear();
            sides_.clear();
            added_.clear();
            retired_ = 0;
            return;
        }
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].removed == kLive) Retire(i);
    }

private:
    static constexpr std::uint64_t kLive = ~std::uint64_t{0};
    static constexpr std::size_t kAhead = 32;
    using MethodBytes = detail::ListenerMethod;
    using Call = void (*)(void* target, MethodBytes method, Args... args);

    // What a raise reads: 48 bytes.
    struct Entry {
        std::uint64_t removed = kLive;  // the stamp of the removal
        const ObjectToken* token = nullptr;  // the owner's; null for a free listener
        void* target = nullptr;  // the owner, or the free listener's function
        Call call = nullptr;
        MethodBytes method{};
    };
    // What keeps an entry's owner handle and function alive, its id, and
    // the previous living copy of the same pair (the stamp of its adding; 0: none).
    struct Side {
        std::shared_ptr<ObjectToken> owner;
        std::unique_ptr<std::function<void(Args...)>> fn;
        std::uint64_t before = 0;
        int id = 0;

        Side() = default;
        Side(const Side& o) : owner(o.owner), before(o.before), id(o.id) {
            if (o.fn) fn = std::make_unique<std::function<void(Args...)>>(*o.fn);
        }
        Side(Side&&) noexcept = default;
        Side& operator=(const Side& o) { return *this = Side(o); }
        Side& operator=(Side&&) noexcept = default;
    };

    template <class C>
    static void CallMember(void* target, MethodBytes bytes, Args... args) {
        void (C::*method)(Args...);
        std::memcpy(&method, bytes.data(), sizeof(method));
        (static_cast<C*>(target)->*method)(args...);
    }
    static void CallFree(void* target, MethodBytes, Args... args) {
        (*static_cast<std::function<void(Args...)>*>(target))(args...);
    }
    // The handle of an owner that was never there (a null owner): never called.
    static const ObjectToken& NoOwner() {
        static const ObjectToken none;
        return none;
    }
    static bool Living(const Entry& e) { return e.removed == kLive && (!e.token || e.token->target); }

    std::size_t Append() {
        entries_.emplace_back();
        sides_.emplace_back();
        added_.push_back(++stamp_);
        return entries_.size() - 1;
    }
    // The place of the subscription added at stamp `added`, which is in the list.
    std::size_t IndexOf(std::uint64_t added) const {
        return static_cast<std::size_t>(std::lower_bound(added_.begin(), added_.end(), added) - added_.begin());
    }
    void Retire(std::size_t index) {
        entries_[index].removed = ++stamp_;
        ++retired_;
    }
    // Drops the subscription at `index` from the look-ups and retires it.
    void Forget(std::size_t index) {
        const Entry& e = entries_[index];
        const std::uint64_t added = added_[index], before = sides_[index].before;
        if (!e.token) {
            byId_.erase(sides_[index].id);
        } else if (std::uint64_t* last = byKey_.Find(e.target, e.method)) {
            if (*last == added) {
                if (before) *last = before;
                else byKey_.Erase(last);
            } else {
                // A later copy of the pair: unlink this one from the chain.
                for (std::uint64_t at = *last; at;) {
                    Side& later = sides_[IndexOf(at)];
                    if (later.before == added) {
                        later.before = before;
                        break;
                    }
                    at = later.before;
                }
            }
        }
        Retire(index);
    }
    // Drops the retired subscriptions once they are the greater part and no
    // raise is walking the list.
    void Tidy() {
        if (raising_ != 0 || retired_ * 2 <= entries_.size()) return;
        std::size_t w = 0;
        for (std::size_t r = 0; r < entries_.size(); ++r) {
            if (entries_[r].removed != kLive) continue;
            if (w != r) {
                entries_[w] = entries_[r];
                sides_[w] = std::move(sides_[r]);
                added_[w] = added_[r];
            }
            ++w;
        }
        entries_.resize(w);
        sides_.resize(w);
        added_.resize(w);
        retired_ = 0;
    }

    std::vector<Entry> entries_;
    std::vector<Side> sides_;  // one for each entry, at the same index
    std::vector<std::uint64_t> added_;  // each entry's stamp of adding, at the same index
    detail::ListenerPairs byKey_;  // the last living copy of each pair
    std::unordered_map<int, std::uint64_t> byId_;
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
