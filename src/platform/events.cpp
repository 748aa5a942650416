/*
 * A hash table from (owner, method bytes) pairs to nonzero stamps, and scene events whose
 * listeners are found by name. The table probes linearly over a power-of-two number of slots;
 * inserting keeps it at most half full, so a probe is bound to reach an empty slot. A scene event
 * is read from JSON into entries, each with a target object, a method name and perhaps a fixed
 * argument. Invoking it walks the entries in order, picks a component for each and calls the
 * method through the type registry.
 */
#include "platform/events.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace keld {

namespace detail {
namespace {
// Two methods' bytes compared as two words.
bool SameMethod(const ListenerMethod& a, const ListenerMethod& b) {
    // Copying into words avoids reading the bytes through a pointer of another type; the OR is
    // zero when both halves match.
    std::uint64_t x[2], y[2];
    std::memcpy(x, a.data(), 16);
    std::memcpy(y, b.data(), 16);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}
}  // namespace

// Takes the top bits of the hash as the slot index: with 16 slots shift_ is 60, which leaves 4
// bits. Call it with slots allocated, since a cleared table has shift_ at 64, too wide a shift for
// a 64-bit value.
std::size_t ListenerPairs::Home(const void* owner, const ListenerMethod& method) const {
    std::uint64_t a = 0, b = 0;
    std::memcpy(&a, method.data(), 8);
    std::memcpy(&b, method.data() + 8, 8);
    std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(owner));
    h = (h ^ (a * 0xff51afd7ed558ccdull) ^ (b * 0xc4ceb9fe1a85ec53ull)) * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>((h ^ (h >> 29)) * 0x9e3779b97f4a7c15ull >> shift_);
}

std::uint64_t* ListenerPairs::Find(const void* owner, const ListenerMethod& method) {
    // Also covers a table with no slots, where the mask and the shift in Home would be unusable.
    if (count_ == 0) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(owner, method);; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.stamp == 0) return nullptr;
        if (s.owner == owner && SameMethod(s.method, method)) return &s.stamp;
    }
}

// For a pair already present, returns its existing stamp, unchanged, and false. The stamp passed
// in must not be 0, which marks an empty slot. Growing moves the slots, so stamp pointers obtained
// earlier do not outlive an insert that grows.
std::pair<std::uint64_t*, bool> ListenerPairs::Insert(const void* owner, const ListenerMethod& method,
                                                      std::uint64_t stamp) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Home(owner, method);; i = (i + 1) & mask) {
        Slot& s = slots_[i];
        if (s.stamp == 0) {
            s.owner = owner;
            s.method = method;
            s.stamp = stamp;
            ++count_;
            return {&s.stamp, true};
        }
        if (s.owner == owner && SameMethod(s.method, method)) return {&s.stamp, false};
    }
}

// Takes a pointer got from Find or Insert, not null, and steps back from the stamp to its slot.
// Other stamp pointers may refer to a different pair afterwards, as slots shift.
void ListenerPairs::Erase(std::uint64_t* stamp) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = static_cast<std::size_t>(
        reinterpret_cast<Slot*>(reinterpret_cast<unsigned char*>(stamp) - offsetof(Slot, stamp)) - slots_.data());
    // Every later slot of the run that may sit in the hole (its home is not
    // between the hole and it) moves back, so that no look-up meets a gap
    // before its pair.
    for (std::size_t at = (hole + 1) & mask; slots_[at].stamp != 0; at = (at + 1) & mask) {
        const std::size_t home = Home(slots_[at].owner, slots_[at].method);
        // The second form is for a run that wraps past the end. With 16 slots, the hole at 14 and
        // a pair at 1, homes 15, 0 and 1 stay, while home 14 moves into the hole.
        const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (stays) continue;
        slots_[hole] = slots_[at];
        hole = at;
    }
    slots_[hole] = Slot{};
    --count_;
}

void ListenerPairs::Clear() {
    slots_.clear();
    count_ = 0;
    shift_ = 64;
}

// Drops all pairs and makes room for `pairs` inserts without growing: 20 pairs ask for 40 slots,
// rounded up to 64, with shift_ at 58.
void ListenerPairs::Reset(std::size_t pairs) {
    const std::size_t size = std::bit_ceil(std::max<std::size_t>(16, pairs * 2));
    slots_.assign(size, Slot{});
    shift_ = static_cast<unsigned>(64 - std::countr_zero(size));
    count_ = 0;
}

void ListenerPairs::Grow() {
    std::vector<Slot> old = std::move(slots_);
    const std::size_t size = old.empty() ? 16 : old.size() * 2;
    slots_.assign(size, Slot{});
    shift_ = static_cast<unsigned>(64 - std::countr_zero(size));
    // Insert counts each pair again. It cannot grow in turn, as the old pairs fill at most a
    // quarter of the doubled table.
    count_ = 0;
    for (const Slot& s : old)
        if (s.stamp != 0) Insert(s.owner, s.method, s.stamp);
}

}  // namespace detail

void SceneEvent::Invoke(const MethodArg& dynamicArg) const {
    for (const auto& e : entries) {
        Object* o = e.target.get();
        if (!o) continue;
        // An argument stored with the listener wins over the one the caller passes.
        const MethodArg& arg = std::holds_alternative<std::monostate>(e.argument) ? dynamicArg : e.argument;
        Component* target = dynamic_cast<Component*>(o);
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            target = nullptr;
            if (!e.component.empty()) {
                target = FindComponentOfType(go, e.component);
            } else {
                // With no component named, the first one in the object's list that has the method
                // gets the call.
                for (const auto& c : go->components())
                    if (TypeRegistry::HasMethod(c.get(), e.method)) {
                        target = c.get();
                        break;
                    }
            }
            // One listener that cannot be matched is logged and skipped; the rest still run.
            if (!target) {
                LogWarning("Scene event: no component on '" + go->name + "' has a method '" + e.method + "'");
                continue;
            }
        }
        if (target) TypeRegistry::Call(target, e.method, arg);
    }
}

bool Codec<SceneEvent>::Read(SceneEvent& v, const Json& j, LoadContext& ctx, std::string& err) {
    if (!j.is_array()) {
        err = "expected a list of listeners, got " + JsonKind(j);
        return false;
    }
    // Filled aside and moved into `v` at the end, so a failed read leaves `v` as it was.
    SceneEvent out;
    for (const auto& item : j) {
        if (!item.is_object() || !item.contains("target") || !item.contains("method") || !item["method"].is_string()) {
            err = "a listener needs \"target\" and \"method\"";
            return false;
        }
        SceneEventEntry e;
        ObjectRef target = ResolveObjectRef(item["target"], ctx);
        if (!target.object) {
            err = std::move(target.error);
            return false;
        }
        e.target = target.object;
        // The target's component and method stay as names here and are looked up at each Invoke,
        // so a wrong name does not fail the read.
        std::string comp = std::move(target.component);
        if (auto c = item.find("component"); c != item.end()) {
            if (!c->is_string()) {
                err = "a listener's \"component\" must be a string";
                return false;
            }
            // An explicit "component" replaces the type given in the target path, even when it is
            // an empty string.
            comp = c->get<std::string>();
        }
        e.component = comp;
        e.method = item["method"].get<std::string>();
        if (auto a = item.find("argument"); a != item.end()) {
            long long whole = 0;
            float number = 0.0f;
            if (a->is_boolean()) e.argument = a->get<bool>();
            else if (a->is_number_integer()) {
                // Integers are tested before other numbers because is_number accepts both: 3
                // becomes an int, 3.0 a float. A value outside int, such as 3000000000, fails the
                // read instead of being narrowed.
                if (!JsonIntegerIn(*a, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), whole, err)) {
                    err = "a listener's argument: " + err;
                    return false;
                }
                e.argument = static_cast<int>(whole);
            } else if (a->is_number()) {
                if (!JsonToFloat(*a, number, err)) {
                    err = "a listener's argument: " + err;
                    return false;
                }
                e.argument = number;
            } else if (a->is_string()) e.argument = a->get<std::string>();
            else if (a->is_object() && a->size() == 1 && a->contains("object")) {
                // {"object": "Path"}: a scene object passed to the method (`"Path:Type"`: its component).
                ObjectRef argRef = ResolveObjectRef((*a)["object"], ctx);
                if (!argRef.object) {
                    err = std::move(argRef.error);
                    return false;
                }
                Object* arg = argRef.object;
                if (!argRef.component.empty()) {
                    // Unlike the target's component, this one is resolved now, so it must already
                    // be on the object when the event is read.
                    arg = FindComponentOfType(argRef.object, argRef.component);
                    if (!arg) {
                        err = "a listener's argument: object '" + (*a)["object"].get<std::string>() +
                              "' has no component of that type";
                        return false;
                    }
                }
                e.argument = Ref<Object>(arg);
            } else {
                err = "a listener's argument must be a bool, number, string or {\"object\": path}";
                return false;
            }
        }
        out.entries.push_back(std::move(e));
    }
    v = std::move(out);
    return true;
}

}  // namespace keld
