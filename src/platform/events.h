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

// A look-up from (owner, member function) to a number, kept in one array:
// open addressing with linear probing, a power-of-two size at most half
// full, removal by shifting the run after the slot back. A look-up reads
// one slot (slots never straddle a cache line) and makes no allocation,
// where a node-based map reads a bucket and a node and allocates per pair.
class ListenerPairs {
public:
    // The number kept for the pair, or null.
    std::uint64_t* Find(const void* owner, const ListenerMethod& method);
    // The number kept for the pair, made `stamp` (not 0) if the pair is new;
    // second is whether it is. The pointer holds until the next change.
    std::pair<std::uint64_t*, bool> Insert(const void* owner, const ListenerMethod& method, std::uint64_t stamp);
    // Drops the pair whose number `Find` or `Insert` gave.
    void Erase(std::uint64_t* stamp);
    void Clear();
    // Empties it, with room for `pairs` pairs before it grows.
    void Reset(std::size_t pairs);
    // Whether the next new pair makes it grow.
    bool Full() const { return (count_ + 1) * 2 > slots_.size(); }
    std::size_t size() const { return count_; }

private:
    struct alignas(32) Slot {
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
// or call a listener); what only adding and removing need lives apart, one
// record per subscription that stays where it is while the subscription
// lives, found by the subscription's key (keys of reclaimed subscriptions
// are used again). The look-ups hold keys, not places, so reclaiming slots
// leaves them as they are; a record holds its entry's place, which
// reclaiming rewrites as it goes, and the key of the previous living copy
// of the same pair, so the look-up by pair holds only the last copy and a
// removal reads one record.
//
// Once a raise has found every owner alive, later raises read no owner's
// handle until an object is destroyed somewhere (the engine counts them);
// each asks instead, some listeners ahead, for the line of the owner where
// its class's own fields begin, which the call most likely reads.
template <class... Args>
class StaticEvent {
public:
    StaticEvent() = default;
    // A copy has the same subscriptions, each free listener with a copy of its function.
    StaticEvent(const StaticEvent& o)
        : entries_(o.entries_), keys_(o.keys_), records_(o.records_), freeKeys_(o.freeKeys_), byKey_(o.byKey_),
          byId_(o.byId_), retired_(o.retired_), stamp_(o.stamp_), nextId_(o.nextId_) {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (!entries_[i].token) entries_[i].target = records_[keys_[i]].fn.get();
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
        if (byKey_.Full()) RebuildPairs();
        const Key key = Append();
        Entry& e = entries_.back();
        Record& record = records_[key];
        e.target = owner;
        e.call = &kMemberCall<C>;
        std::memcpy(e.method.data(), &method, sizeof(method));
        if (owner) record.owner = static_cast<const Object*>(owner)->token();
        e.token = record.owner ? record.owner.get() : &NoOwner();
        record.last = 1;
        const auto [last, first] = byKey_.Insert(owner, e.method, key);
        if (!first) {
            const Key before = static_cast<Key>(*last);
            if (before != key && Current(before, owner, e.method)) {
                record.before = before;
                records_[before].last = 0;
            }
            *last = key;
        }
        if constexpr (std::is_base_of_v<Component, C>)
            if (owner) owner->SetLatestSubscription(key);
    }
    // Removes one copy (the last added) of that subscription.
    template <class C>
    void Remove(C* owner, void (C::*method)(Args...)) {
        MethodBytes bytes{};
        std::memcpy(bytes.data(), &method, sizeof(method));
        // Most owners remove what they added last, their only copy of the
        // pair: found through the key the owner keeps, it is retired with no
        // look-up, which keeps its spent key until that is next read.
        if constexpr (std::is_base_of_v<Component, C>) {
            if (owner) {
                const Key key = owner->latestSubscription();
                if (Current(key, owner, bytes) && records_[key].before == 0 &&
                    entries_[records_[key].place].token == static_cast<const Object*>(owner)->token().get()) {
                    Retire(records_[key].place);
                    Tidy();
                    return;
                }
            }
        }
        std::uint64_t* last = FindLast(owner, bytes);
        if (!last) return;
        const Record& record = records_[*last];
        HandBack(last, record.before);
        Retire(record.place);
        Tidy();
    }
    // A free listener (tests, the runner); removed by the returned id.
    int AddListener(std::function<void(Args...)> fn) {
        const Key key = Append();
        Entry& e = entries_.back();
        Record& record = records_[key];
        record.fn = std::make_unique<std::function<void(Args...)>>(std::move(fn));
        e.target = record.fn.get();
        e.call = &kFreeCall;
        const int id = ++nextId_;
        byId_[id] = key;
        return id;
    }
    void RemoveListener(int id) {
        const auto it = byId_.find(id);
        if (it == byId_.end()) return;
        const std::size_t index = records_[it->second].place;
        byId_.erase(it);
        Retire(index);
        Tidy();
    }

    void Invoke(Args... args) {
        const std::uint64_t began = ++stamp_;
        const std::size_t n = entries_.size();  // those added later are not in this raise
        const std::uint64_t cuts = Object::CutsSoFar();
        ++raising_;
        // The owners of the first `seenAlive_` entries were all seen alive,
        // and no object has been destroyed since: their handles need no
        // reading until a listener destroys one.
        std::size_t i = 0;
        if (cuts == seenAliveAt_) {
            for (const std::size_t trusted = std::min(seenAlive_, n); i < trusted;) {
                if (i + kAhead < n) AskAhead(entries_[i + kAhead]);
                // Read afresh each time: a listener that subscribes may move the list.
                const Entry& e = entries_[i++];
                if (e.removed < began) continue;
                e.call->call(e.target, e.method, args...);
                if (Object::CutsSoFar() != cuts) break;
            }
        }
        for (; i < n; ++i) {
            if (i + kAhead < n) {
                // The owners' handles lie apart in memory, each beside its owner.
                __builtin_prefetch(entries_[i + kAhead].token);
                AskAhead(entries_[i + kAhead]);
            }
            const Entry& e = entries_[i];
            if (e.removed < began) continue;
            if (e.token && !e.token->target) {
                if (e.removed == kLive) Forget(i);  // its owner is gone
                continue;
            }
            e.call->call(e.target, e.method, args...);
        }
        --raising_;
        if (Object::CutsSoFar() == cuts) {
            seenAliveAt_ = cuts;
            seenAlive_ = n;
        }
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
            keys_.clear();
            records_.clear();
            freeKeys_.clear();
            retired_ = 0;
            seenAlive_ = 0;
            return;
        }
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].removed == kLive) Retire(i);
    }

private:
    static constexpr std::uint64_t kLive = ~std::uint64_t{0};
    static constexpr std::size_t kAhead = 32;
    using MethodBytes = detail::ListenerMethod;
    using Key = std::uint32_t;  // a record's index; 0: none
    static constexpr Key kNoPlace = 0x7fffffff;  // a reclaimed record's
    // How to call a listener of one class, and where in its owner the call
    // most likely reads first: past what the class takes from the engine,
    // where its own fields begin.
    struct Call {
        void (*call)(void* target, MethodBytes method, Args... args);
        std::uint32_t ownFields;
    };

    // What a raise reads: 48 bytes.
    struct Entry {
        std::uint64_t removed = kLive;  // the stamp of the removal
        const ObjectToken* token = nullptr;  // the owner's; null for a free listener
        void* target = nullptr;  // the owner, or the free listener's function
        const Call* call = nullptr;
        MethodBytes method{};
    };
    // What keeps an entry's owner handle and function alive, the entry's
    // place, and the key of the previous living copy of the same pair: one
    // cache line.
    struct alignas(32) Record {
        std::shared_ptr<ObjectToken> owner;
        std::unique_ptr<std::function<void(Args...)>> fn;
        Key place : 31 = 0;
        Key last : 1 = 0;  // the last living copy of its pair: the look-up holds its key
        Key before = 0;

        Record() = default;
        Record(const Record& o) : owner(o.owner), place(o.place), last(o.last), before(o.before) {
            if (o.fn) fn = std::make_unique<std::function<void(Args...)>>(*o.fn);
        }
        Record(Record&&) noexcept = default;
        Record& operator=(const Record& o) { return *this = Record(o); }
        Record& operator=(Record&&) noexcept = default;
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
    template <class C>
    static constexpr std::uint32_t OwnFields() {
        std::size_t base = 0;
        if constexpr (std::is_base_of_v<Behaviour, C>) base = sizeof(Behaviour);
        else if constexpr (std::is_base_of_v<Component, C>) base = sizeof(Component);
        else if constexpr (std::is_base_of_v<Object, C>) base = sizeof(Object);
        return sizeof(C) > base ? static_cast<std::uint32_t>(base) : 0;
    }
    template <class C>
    static constexpr Call kMemberCall{&CallMember<C>, OwnFields<C>()};
    static constexpr Call kFreeCall{&CallFree, 0};  // it reads the function
    // Asks for what calling the listener of `e` will read first.
    static void AskAhead(const Entry& e) {
        __builtin_prefetch(
            reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(e.target) + e.call->ownFields), 1);
    }
    // The handle of an owner that was never there (a null owner): never called.
    static const ObjectToken& NoOwner() {
        static const ObjectToken none;
        return none;
    }
    static bool Living(const Entry& e) { return e.removed == kLive && (!e.token || e.token->target); }

    // Whether `key` (from the look-up or an owner) is the last living copy
    // of the pair: keys the look-up holds may be spent, and used again.
    bool Current(Key key, const void* owner, const MethodBytes& method) const {
        if (key >= records_.size() || !records_[key].last || records_[key].place >= entries_.size()) return false;
        const Entry& e = entries_[records_[key].place];
        return e.removed == kLive && e.target == owner && e.method == method;
    }
    // The look-up's place for the key of the pair's last living copy, or null.
    std::uint64_t* FindLast(const void* owner, const MethodBytes& method) {
        std::uint64_t* last = byKey_.Find(owner, method);
        return last && Current(static_cast<Key>(*last), owner, method) ? last : nullptr;
    }
    // The pair's last copy goes: its place in the look-up passes to the copy
    // before it, or the pair leaves the look-up when there is none.
    void HandBack(std::uint64_t* last, Key before) {
        if (before) {
            *last = before;
            records_[before].last = 1;
        } else {
            byKey_.Erase(last);
        }
    }
    // Makes the look-up anew from the living subscriptions, leaving out
    // spent keys, with room for as many pairs as the list has entries or
    // twice the pairs it has, whichever is more: it is remade only after
    // about half as many new pairs as there are entries.
    void RebuildPairs() {
        std::size_t pairs = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            pairs += entries_[i].removed == kLive && records_[keys_[i]].last ? 1 : 0;
        byKey_.Reset(std::max(entries_.size() + 1, 2 * pairs + 2));
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].removed == kLive && records_[keys_[i]].last)
                byKey_.Insert(entries_[i].target, entries_[i].method, keys_[i]);
    }

    // A new entry at the end of the list, with a record; its key.
    Key Append() {
        Key key;
        if (!freeKeys_.empty()) {
            key = freeKeys_.back();
            freeKeys_.pop_back();
        } else {
            if (records_.empty()) records_.emplace_back();  // key 0 stands for none
            key = static_cast<Key>(records_.size());
            records_.emplace_back();
        }
        records_[key].place = static_cast<Key>(entries_.size());
        entries_.emplace_back();
        keys_.push_back(key);
        return key;
    }
    void Retire(std::size_t index) {
        entries_[index].removed = ++stamp_;
        ++retired_;
    }
    // Drops the subscription at `index`, whose owner is gone, from the look-up and retires it.
    void Forget(std::size_t index) {
        const Entry& e = entries_[index];
        const Key key = keys_[index], before = records_[key].before;
        if (std::uint64_t* last = FindLast(e.target, e.method)) {
            if (*last == key) {
                HandBack(last, before);
            } else {
                // A later copy of the pair: unlink this one from the chain.
                for (Key at = static_cast<Key>(*last); at;) {
                    Record& later = records_[at];
                    if (later.before == key) {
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
        const std::size_t n = entries_.size();
        std::size_t w = 0;
        for (std::size_t r = 0; r < n; ++r) {
            // Letting an owner's handle go writes its count, which lies just
            // before the handle: ask for it some entries ahead.
            if (r + kAhead < n) {
                const Entry& ahead = entries_[r + kAhead];
                if (ahead.removed != kLive && ahead.token)
                    __builtin_prefetch(
                        reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(ahead.token) - sizeof(void*)), 1);
            }
            const Key key = keys_[r];
            Record& record = records_[key];
            if (entries_[r].removed != kLive) {
                record.owner.reset();
                record.fn.reset();
                record.place = kNoPlace;
                record.last = 0;
                record.before = 0;
                freeKeys_.push_back(key);
                continue;
            }
            if (w != r) {
                entries_[w] = entries_[r];
                keys_[w] = key;
                record.place = static_cast<Key>(w);
            }
            ++w;
        }
        entries_.resize(w);
        keys_.resize(w);
        retired_ = 0;
        seenAlive_ = 0;
    }

    std::vector<Entry> entries_;
    std::vector<Key> keys_;  // each entry's key, at the same index
    std::vector<Record> records_;  // by key
    std::vector<Key> freeKeys_;  // keys of reclaimed subscriptions
    detail::ListenerPairs byKey_;  // the key of the last living copy of each pair
    std::unordered_map<int, Key> byId_;
    std::size_t retired_ = 0;
    // The entries before `seenAlive_` had no owner gone when the count of
    // destroyed objects stood at `seenAliveAt_` (~0: never).
    std::size_t seenAlive_ = 0;
    std::uint64_t seenAliveAt_ = ~std::uint64_t{0};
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
