#include "platform/object.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

// Every slab is cut from a region of 2 MiB that starts on a multiple of its
// size, and asks the kernel to back it with huge pages where it can: a
// level's objects then sit in a few pages, and walking them all misses the
// address cache once in a region, not once in 4 KiB. Regions are per
// thread, like the lists of free slots, and never given back.
constexpr std::size_t kRegionBytes = std::size_t{2} << 20;

[[maybe_unused]] void* NewRegion() {
#if defined(__linux__)
    // Twice the size, so that an aligned region lies inside; the rest goes back.
    void* got = ::mmap(nullptr, 2 * kRegionBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (got == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(got);
    const std::uintptr_t aligned = (start + kRegionBytes - 1) & ~(std::uintptr_t{kRegionBytes} - 1);
    if (aligned > start) ::munmap(got, aligned - start);
    if (const std::uintptr_t tail = start + 2 * kRegionBytes - (aligned + kRegionBytes); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + kRegionBytes), tail);
    auto* region = reinterpret_cast<void*>(aligned);
#if defined(MADV_HUGEPAGE)
    ::madvise(region, kRegionBytes, MADV_HUGEPAGE);  // a hint: without it the pages are small
#endif
    return region;
#else
    return ::operator new(kRegionBytes, std::align_val_t{64});
#endif
}

// `bytes` (a multiple of 64, at most a region) from the thread's region.
// Slabs are a power of two in size, and so is the span of addresses a
// cache maps onto its sets: five lines between one slab and the next keep
// the first slots of all slabs from landing in the same sets.
constexpr std::size_t kSlabGap = 5 * 64;

[[maybe_unused]] void* SlabMemory(std::size_t bytes) {
    thread_local unsigned char* next = nullptr;
    thread_local std::size_t left = 0;
    if (left < bytes) {
        next = static_cast<unsigned char*>(NewRegion());
        left = kRegionBytes;
    }
    void* p = next;
    const std::size_t step = std::min(left, bytes + kSlabGap);
    next += step;
    left -= step;
    return p;
}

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
        static_assert(sizeof(Free) * kPerSlab % 64 == 0 && alignof(Free) <= 64);
        auto* slab = static_cast<Free*>(SlabMemory(sizeof(Free) * kPerSlab));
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
    auto* slab = static_cast<unsigned char*>(SlabMemory(kSlabBytes));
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
