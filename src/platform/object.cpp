#include "platform/object.h"

#include <cstddef>
#include <new>

namespace keld {
namespace {
std::uint64_t nextId() {
    static std::uint64_t id = 0;
    return ++id;
}

#if defined(__SANITIZE_ADDRESS__)
#define KELD_SLABS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELD_SLABS 0
#endif
#endif
#ifndef KELD_SLABS
#define KELD_SLABS 1
#endif

// Tokens come and go by the hundred thousand when a level loads or goes.
// They are cut from slabs of their own: made and dropped in a few steps, and
// the tokens of objects made together lie together. Each thread keeps its
// own list of free ones; a slab is never given back, so a token may end on
// another thread's list than the one it came from. (Under the address
// sanitizer every token is an allocation of its own, so that it watches them.)
template <std::size_t Size, std::size_t Align>
class TokenSlabs {
public:
    static void* Take() {
        Free*& head = Head();
        if (!head) Refill(head);
        Free* f = head;
        head = f->next;
        return f;
    }
    static void Give(void* p) {
        Free*& head = Head();
        auto* f = static_cast<Free*>(p);
        f->next = head;
        head = f;
    }

private:
    union alignas(Align) Free {
        Free* next;
        unsigned char bytes[Size];
    };
    static constexpr std::size_t kPerSlab = 4096;
    static Free*& Head() {
        thread_local Free* head = nullptr;
        return head;
    }
    static void Refill(Free*& head) {
        auto* slab = static_cast<Free*>(::operator new(sizeof(Free) * kPerSlab, std::align_val_t{alignof(Free)}));
        for (std::size_t i = kPerSlab; i-- > 0;) {
            slab[i].next = head;
            head = &slab[i];
        }
    }
};

template <class T>
struct TokenAllocator {
    using value_type = T;
    TokenAllocator() = default;
    template <class U>
    TokenAllocator(const TokenAllocator<U>&) {}  // NOLINT: rebinding
    T* allocate(std::size_t n) {
        if (n != 1) return std::allocator<T>().allocate(n);
        return static_cast<T*>(TokenSlabs<sizeof(T), alignof(T)>::Take());
    }
    void deallocate(T* p, std::size_t n) {
        if (n != 1) return std::allocator<T>().deallocate(p, n);
        TokenSlabs<sizeof(T), alignof(T)>::Give(p);
    }
    template <class U>
    bool operator==(const TokenAllocator<U>&) const { return true; }
};

// Scene objects and components are made and dropped by the ten thousand
// when a level loads or goes, and each pass of a teardown visits them all.
// Their memory is cut from slabs by size, in steps of a cache line: a free
// slot is reused for the next one of its size, freeing is a link in a list,
// every object begins on a line of its own, and the objects made together
// lie together. Like the tokens', the lists are per thread and slabs are
// never given back. Larger ones use the heap, and so does every one under
// the address sanitizer, so that it watches them.
#if KELD_SLABS
constexpr std::size_t kLine = 64;
constexpr std::size_t kSizeSteps = 16;  // slots up to 1 KiB
constexpr std::size_t kSlabBytes = std::size_t{64} << 10;

struct FreeSlot {
    FreeSlot* next;
};

FreeSlot*& FreeSlots(std::size_t step) {
    thread_local FreeSlot* heads[kSizeSteps] = {};
    return heads[step];
}

void RefillSlots(FreeSlot*& head, std::size_t slotBytes) {
    auto* slab = static_cast<unsigned char*>(::operator new(kSlabBytes, std::align_val_t{kLine}));
    // Linked from the top down, so that they are taken in address order.
    for (std::size_t at = kSlabBytes / slotBytes * slotBytes; at > 0;) {
        at -= slotBytes;
        auto* slot = reinterpret_cast<FreeSlot*>(slab + at);
        slot->next = head;
        head = slot;
    }
}
#endif
}  // namespace

void* TakeObjectMemory(std::size_t size) {
#if KELD_SLABS
    if (size > 0 && size <= kLine * kSizeSteps) {
        const std::size_t step = (size - 1) / kLine;
        FreeSlot*& head = FreeSlots(step);
        if (!head) RefillSlots(head, (step + 1) * kLine);
        FreeSlot* slot = head;
        head = slot->next;
        return slot;
    }
#endif
    return ::operator new(size);
}

void GiveObjectMemory(void* p, std::size_t size) noexcept {
    if (!p) return;
#if KELD_SLABS
    if (size > 0 && size <= kLine * kSizeSteps) {
        FreeSlot*& head = FreeSlots((size - 1) / kLine);
        auto* slot = static_cast<FreeSlot*>(p);
        slot->next = head;
        head = slot;
        return;
    }
#endif
    (void)size;
    ::operator delete(p);
}

namespace {
std::shared_ptr<ObjectToken> NewToken() {
#if KELD_SLABS
    return std::allocate_shared<ObjectToken>(TokenAllocator<ObjectToken>());
#else
    return std::make_shared<ObjectToken>();
#endif
}
}  // namespace

Object::Object() : token_(NewToken()), id_(nextId()) { token_->target = this; }
Object::Object(const Object& other) : name(other.name), token_(NewToken()), id_(nextId()) {
    token_->target = this;
}
Object& Object::operator=(const Object& other) {
    name = other.name;  // identity stays
    return *this;
}
Object::~Object() {
    token_->target = nullptr;
    ++cuts_;
}

}  // namespace keld
