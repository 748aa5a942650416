#pragma once
// Base of everything the engine owns (scene objects, components, assets) and
// the weak handle through which the game refers to them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace keld {

class Object;

// Shared between an object and every handle to it. The engine clears
// `target` when the object is destroyed, so handles read null from then on.
struct ObjectToken {
    Object* target = nullptr;
};

class Object {
public:
    Object();
    Object(const Object& other);  // a copy is a new object with a fresh identity
    Object& operator=(const Object& other);
    virtual ~Object();

    std::string name;

    const std::shared_ptr<ObjectToken>& token() const { return token_; }
    std::uint64_t GetInstanceID() const { return id_; }
    // Cuts every handle loose from this object (done by the engine at destroy).
    void Invalidate() {
        token_->target = nullptr;
        ++cuts_;
    }
    bool IsAlive() const { return token_->target != nullptr; }
    // How many times an object has been cut loose from its handles, in the
    // whole program: while it stays the same, every handle seen alive still is.
    static std::uint64_t CutsSoFar() { return cuts_; }

private:
    static inline std::uint64_t cuts_ = 0;
    std::shared_ptr<ObjectToken> token_;
    std::uint64_t id_;
};

// A weak handle. Reads as null once the target is destroyed; never dangles.
template <class T>
class Ref {
public:
    using element_type = T;
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) {  // NOLINT: implicit, like assigning a reference in the editor
        if (p) {
            tok_ = static_cast<const Object*>(p)->token();
            ptr_ = p;
        }
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

    T* get() const { return (tok_ && tok_->target) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }  // NOLINT

    template <class U>
    bool operator==(const Ref<U>& o) const { return static_cast<const void*>(get()) == static_cast<const void*>(o.get()); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    void reset() { tok_.reset(); ptr_ = nullptr; }

private:
    std::shared_ptr<ObjectToken> tok_;
    T* ptr_ = nullptr;
};

// Memory for scene objects and components (their class operators new and
// delete): kept in slabs by size and reused.
void* TakeObjectMemory(std::size_t size);
void GiveObjectMemory(void* p, std::size_t size) noexcept;

// True when `o` is non-null and still alive (the engine's "if (obj)").
inline bool Alive(const Object* o) { return o && o->IsAlive(); }

}  // namespace keld
