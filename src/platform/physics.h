#pragma once
// The physics stand-in: sphere, box and capsule colliders, ray and sphere
// casts, trigger and collision callbacks, rigid bodies and navigation agents.
//
// Colliders and rigid bodies are plain components; the world finds them
// itself (each registers when it is made), so there is nothing to switch on.
// A collider takes part while it is enabled and its object is active in the
// hierarchy. Shapes follow the transform at every query and every fixed step:
// the centre goes through the transform, sizes scale with the lossy scale
// (a sphere by its largest axis, a capsule's radius by the larger of its two
// cross axes), rotation turns boxes and capsules.
//
// Queries (Raycast, SphereCast) never hit a collider that the ray or the
// swept sphere starts inside of, like a mainstream engine. Results are
// nearest first; equal distances keep the order in which colliders were made.
//
// Triggers, at every fixed step (after the behaviours' fixed steps):
// - a pair of colliders is watched when at least one is a trigger (no rigid
//   body is needed, so a trigger volume that overlaps static scenery reports
//   it at the first step); colliders on the same object, or sharing one
//   rigid body, never pair;
// - enter when the shapes start to overlap (touching counts) and exit when
//   they stop, whatever the reason: one moved or grew, was switched off, or
//   its object was deactivated; stay for every step in between;
// - each callback reaches every behaviour, enabled or not, on the collider's
//   object and (when different) on its rigid body's object, with the other
//   collider as the argument. Behaviours on an object that is no longer
//   active get nothing;
// - a pair whose collider was destroyed is dropped without an exit: there is
//   no collider left to hand over.
// Exits of a step go out before its enters, then the stays, each in the order
// in which the colliders were made.
//
// Collisions: two solid (non-trigger) colliders, at least one on a moving
// (non-kinematic) rigid body, get OnCollisionEnter once when they first touch.
// The contact is kept while they stay within 0.01 units of each other, so a
// body resting on the ground reports one enter. There is no real solver: a
// moving body is pushed out along the contact normal and loses the velocity
// that points into the other collider (no bounce, no friction).
//
// Rigid bodies integrate at every fixed step (semi-implicit Euler): forces
// and accelerations added since the last step, impulses and velocity changes,
// gravity when `useGravity`, then `drag` as a factor (1 - drag * dt). Angular
// velocity is in radians per second; a torque turns by torque / mass (a unit
// inertia per unit of mass). Kinematic bodies move only by MovePosition.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

class Collider;
class Rigidbody;

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};

    Ray() = default;
    // The direction is normalised (zero stays zero).
    Ray(const Vector3& o, const Vector3& d) : origin(o), direction(Normalized(d)) {}
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{0.0f};
    Vector3 normal{0.0f};
    float distance = 0.0f;

    Transform* transform() const;
    Rigidbody* rigidbody() const;
};

// What one side of a collision is told about the other side.
struct Collision {
    Collider* collider = nullptr;     // the other collider
    Rigidbody* rigidbody = nullptr;   // the other collider's rigid body, if any
    Vector3 point{0.0f};              // a point of the contact, on the other collider
    Vector3 relativeVelocity{0.0f};   // the other side's velocity minus this side's, before the contact

    // The other side's rigid body object when it has one, else its collider's object.
    GameObject* gameObject() const;
    Transform* transform() const;
};

// An axis-aligned box in world space.
struct Bounds {
    Vector3 center{0.0f};
    Vector3 extents{0.0f};  // half the size

    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    Vector3 size() const { return extents * 2.0f; }
    bool Contains(const Vector3& p) const;
    bool Intersects(const Bounds& o) const;
};

// A collider's shape in world space: a capsule (a sphere when both ends meet)
// or an oriented box.
struct ColliderShape {
    enum class Kind { Capsule, Box };
    Kind kind = Kind::Capsule;
    // Capsule: the segment from a to b, swept by radius.
    Vector3 a{0.0f}, b{0.0f};
    float radius = 0.0f;
    // Box: centre, unit axes, half extents along them.
    Vector3 center{0.0f};
    Vector3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vector3 half{0.0f};
};

class Collider : public Component {
public:
    ~Collider() override = default;

    bool isTrigger = false;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on) { enabled_ = on; }
    // Enabled and on an object that is active in the hierarchy.
    bool isActive() const;
    // The rigid body on this object or the nearest ancestor, or null.
    Rigidbody* attachedRigidbody() const;
    // The callbacks (PhysicsCallbackBits) that behaviours on this collider's
    // object or its rigid body's object take, or may have taken: a behaviour
    // destroyed since can leave its bits until the objects change.
    unsigned receiverCallbacks() const;

    virtual ColliderShape WorldShape() const = 0;
    Bounds bounds() const;
    // The point of the collider nearest to `p` (p itself when inside).
    Vector3 ClosestPoint(const Vector3& p) const;
    // This collider alone, whether enabled or not.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

protected:
    Collider();
    Collider(const Collider& o);

    // The shape `make` gives, kept while the transform's world stamp and the
    // collider's own values (`key`) stay the same.
    using ShapeKey = std::array<float, 8>;
    template <class Make>
    ColliderShape CachedShape(const ShapeKey& key, Make&& make) const {
        const std::uint64_t stamp = transform()->WorldStamp();
        if (shapeStamp_ != stamp || std::memcmp(shapeKey_.data(), key.data(), sizeof(ShapeKey)) != 0) {
            shape_ = make();
            shapeStamp_ = stamp;
            shapeKey_ = key;
        }
        return shape_;
    }

private:
    friend struct PhysicsRegistration;
    mutable ColliderShape shape_;
    mutable ShapeKey shapeKey_{};
    mutable std::uint64_t shapeStamp_ = 0;
    bool enabled_ = true;
    // The last answer of attachedRigidbody, good while the tree keeps its
    // structure version and the body is not waiting to be destroyed.
    mutable Ref<Rigidbody> body_;
    mutable std::uint64_t bodyVersion_ = 0;
    mutable bool bodyFound_ = false;
    // The last answer of receiverCallbacks, good while the structure version stays.
    mutable std::uint64_t receiversVersion_ = 0;
    mutable unsigned receivers_ = 0;
};

class SphereCollider : public Collider {
public:
    Vector3 center{0.0f};
    float radius = 0.5f;
    ColliderShape WorldShape() const override;

private:
    ColliderShape MakeShape() const;
};

class BoxCollider : public Collider {
public:
    Vector3 center{0.0f};
    Vector3 size{1.0f};
    ColliderShape WorldShape() const override;

private:
    ColliderShape MakeShape() const;
};

class CapsuleCollider : public Collider {
public:
    Vector3 center{0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // axis of the height: 0 X, 1 Y, 2 Z
    ColliderShape WorldShape() const override;

private:
    ColliderShape MakeShape() const;
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
public:
    Rigidbody();
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override = default;

    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    Vector3 velocity{0.0f};
    Vector3 angularVelocity{0.0f};  // radians per second

    // Taken into account at the next fixed step.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // A push away from `position` that falls off linearly to nothing at
    // `radius` (no fall-off when radius is 0); `upwardsModifier` lowers the
    // explosion's centre for the direction only.
    void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);
    // Puts the body at `p` at the next fixed step (kinematic or not).
    void MovePosition(const Vector3& p);
    Vector3 position() const;

private:
    friend class PhysicsWorld;
    // Sums since the last fixed step, by mode: of forces for the velocity,
    // of torques for the angular velocity.
    struct Pushes {
        Vector3 force{0.0f}, acceleration{0.0f}, impulse{0.0f}, velocityChange{0.0f};
        void Add(const Vector3& v, ForceMode mode);
        // `v` after a step of `dt` of a body of mass `m`.
        Vector3 Applied(const Vector3& v, float m, float dt) const {
            return v + (force / m + acceleration) * dt + impulse / m + velocityChange;
        }
    };
    Pushes linear_, angular_;
    std::optional<Vector3> movePosition_;
};

// A force (and torque) applied to the rigid body on the same object at every
// fixed step while enabled; the relative ones in the body's own axes.
class ConstantForce : public Behaviour {
public:
    Vector3 force{0.0f};
    Vector3 relativeForce{0.0f};
    Vector3 torque{0.0f};
    Vector3 relativeTorque{0.0f};
};

struct Physics {
    static constexpr int IgnoreRaycastLayer = 2;
    static constexpr int AllLayers = ~0;
    // Every layer but layer 2, the default of every cast.
    static constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);

    // The nearest hit within maxDistance among active colliders whose
    // object's layer is in layerMask; triggers only when hitTriggers.
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers, bool hitTriggers = true);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        bool hitTriggers = true);
    // Every hit, nearest first.
    static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Mathf::Infinity,
                                              int layerMask = DefaultRaycastLayers, bool hitTriggers = true);
    // A sphere of `radius` swept along the ray: the first collider it touches.
    // hit.distance is how far the sphere's centre travelled.
    static bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                           int layerMask = DefaultRaycastLayers, bool hitTriggers = true);
    // Every active collider that overlaps (or touches) the sphere.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask = AllLayers,
                                                bool hitTriggers = true);
};

// The engine's physics: keeps every collider and rigid body by weak handle,
// integrates and delivers trigger and collision callbacks at each fixed step.
class PhysicsWorld : public EngineSystem {
public:
    static PhysicsWorld& Get();

    Vector3 gravity{0.0f, -9.81f, 0.0f};

    void FixedStep(float dt) override;

    void Track(Collider* c);
    void Track(Rigidbody* rb);

    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask, bool hitTriggers);
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers);
    bool SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, int layerMask,
                    bool hitTriggers);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask, bool hitTriggers);

private:
    struct Pair {
        Ref<Collider> a, b;  // a was made before b
    };
    using Key = std::pair<std::uint64_t, std::uint64_t>;

    std::vector<Collider*> ActiveColliders();
    bool CheckRay(const Ray& ray, float& maxDistance, const char* what);
    void Integrate(Rigidbody* rb, float dt);
    void Step(float dt);

    std::vector<Ref<Collider>> colliders_;
    std::vector<Ref<Rigidbody>> bodies_;
    // Pairs sorted by key (a sorted list: a step builds it anew).
    struct PairList {
        std::vector<std::pair<Key, Pair>> items;
        bool count(const Key& k) const {
            const auto it = std::lower_bound(items.begin(), items.end(), k,
                                             [](const auto& item, const Key& key) { return item.first < key; });
            return it != items.end() && it->first == k;
        }
    };
    PairList triggers_;
    PairList contacts_;
    WarnedOnce warned_;
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

// A navigation agent without a mesh: it walks in a straight line toward its
// destination at `speed`, every frame after the frame steps (the engine's
// tween phase), and turns toward where it walks at `angularSpeed` degrees per
// second while `updateRotation`. The remaining distance is the straight-line
// distance, known at once (nothing is ever pending); it reads exactly 0 once
// the agent has arrived with `stoppingDistance` 0. The path stays until
// ResetPath or Warp, so `hasPath` remains true after arrival.
class NavMeshAgent : public Behaviour {
public:
    float speed = 3.5f;
    float angularSpeed = 120.0f;
    float stoppingDistance = 0.0f;
    bool isStopped = false;
    bool updateRotation = true;

    bool SetDestination(const Vector3& target);
    Vector3 destination() const { return hasPath_ ? destination_ : transform()->position(); }
    // Straight-line distance to the destination; 0 without a path.
    float remainingDistance() const;
    // The next corner of the path: without a mesh, the destination itself
    // (the agent's own position without a path).
    Vector3 steeringTarget() const { return destination(); }
    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }
    NavMeshPathStatus pathStatus() const { return NavMeshPathStatus::PathComplete; }
    Vector3 velocity() const { return velocity_; }
    // Puts the agent at `p` at once and clears its path.
    bool Warp(const Vector3& p);
    void ResetPath();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Navigation;
    void Advance(float dt);

    Vector3 destination_{0.0f};
    Vector3 velocity_{0.0f};
    bool hasPath_ = false;
};

// Moves the enabled navigation agents once a frame.
class Navigation : public EngineSystem {
public:
    void AdvanceTweens(float dt) override;
    void Add(NavMeshAgent* a);
    void Remove(NavMeshAgent* a);

private:
    std::vector<Ref<NavMeshAgent>> agents_;
};

}  // namespace keld
