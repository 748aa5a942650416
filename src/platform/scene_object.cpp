/*
 * Implements the object tree: objects with their components, transforms that link parents and
 * children, and the calls that create, find, copy, move and destroy them. A scene owns its objects
 * in one flat list, while the tree is made of plain pointers between transforms, so a move has to
 * keep parent, child list, root list and owning scene in step. World matrices and active state are
 * worked out on demand and cached against stamps and version counters, so a change is not pushed
 * down the tree. Changes of active or enabled state are reported to the current Engine, which also
 * receives coroutines, timed calls and destroy requests.
 */
#include "platform/scene_object.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

// ---- Component ----

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }
// Returns a reference into the owning object, so the component must be attached; CompareTag
// answers false for a detached one instead.
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_ && gameObject_->tag == t; }
const TypeInfo* Component::typeInfo() const { return TypeRegistry::Get().Of(this); }
std::string Component::GetTypeName() const {
    const TypeInfo* t = typeInfo();
    return t ? t->name : std::string();
}

namespace {
std::string_view ObjectName(const Component& c) {
    return c.gameObject() ? std::string_view(c.gameObject()->name) : std::string_view("?");
}
}  // namespace

void Warn(const Component& c, std::string_view text) { Warn(ObjectName(c), text); }
void Warn(std::string_view type, const Component& c, std::string_view text) {
    std::string who(type);
    who += " on ";
    who += ObjectName(c);
    Warn(who, text);
}
void WarnOnce(const Component& c, std::string_view key, std::string_view text) {
    if (c.warnedOnce().First(key)) Warn(c, text);
}
void WarnOnce(const Component& c, std::string_view key, std::string_view component, std::string_view text) {
    WarnOnce(c.warnedOnce(), key, component, text);
}

// ---- Transform ----

namespace {
// Lists an object before its descendants, depth first. SetParent uses it to find everything that
// has to change scene together.
void CollectTree(GameObject* go, std::vector<GameObject*>& out) {
    out.push_back(go);
    for (Transform* c : go->transform()->children()) CollectTree(c->gameObject(), out);
}
}  // namespace

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// Dead children stay in the list until someone needs it clean; the flag makes the usual call cost
// one test. Code here that edits children_ by position calls this first, so that dead entries do
// not shift the indices.
void Transform::SweepChildren() const {
    if (!deadChildren_) return;
    deadChildren_ = false;
    std::erase_if(children_, [](const Transform* c) { return !c->IsAlive(); });
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<std::size_t>(index)];
}

// Walks down one name per path part, among direct children only. The first child with a matching
// name is taken and there is no going back: with two children "Arm", "Arm/Hand" gives null when
// only the second has a "Hand". A trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children())
            if (c->gameObject()->name == part) { next = c; break; }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    // An empty path never leaves this transform, and that counts as not found.
    return const_cast<Transform*>(cur == this ? nullptr : cur);
}

// A linear search among the parent's children, or among the scene's root objects when there is no
// parent. For a root, 0 also stands for not being in that list.
int Transform::GetSiblingIndex() const {
    if (parent_) {
        const auto& list = parent_->children();
        auto it = std::find(list.begin(), list.end(), this);
        return static_cast<int>(it - list.begin());
    }
    const auto& roots = gameObject()->scene()->GetRootGameObjects();
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (roots[i] == gameObject()) return static_cast<int>(i);
    return 0;
}

namespace {
template <class T>
void MoveTo(std::vector<T>& list, T item, int index) {
    // The index counts places after the item has been taken out, so it is clamped to the shortened
    // list. Moving A to 2 in A, B, C first leaves B, C and then gives B, C, A; any larger index
    // does the same, and a negative one puts A in front.
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    if (parent_) {
        // Swept first so that the index counts living siblings only.
        parent_->SweepChildren();
        MoveTo(parent_->children_, this, index);
    }
    else if (Scene* s = gameObject()->scene()) {
        s->Sweep();
        MoveTo(s->roots_, gameObject(), index);
    }  // roots have an order too
}

// MoveTo clamps this to the end of the list, so the number of siblings need not be known.
void Transform::SetAsLastSibling() { SetSiblingIndex(std::numeric_limits<int>::max()); }

// The walk starts at this transform, so it counts as its own child. SetParent relies on that to
// refuse an object as its own parent as well as a descendant.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

// Works in a fixed order: refuse bad moves, read the world values, unlink, link, hand over
// ownership if the scene changes, restore the world values, then report a change of active state.
// A refused move logs an error and leaves the tree as it was.
void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    if (p && p->IsChildOf(this)) {
        LogError("SetParent: '" + gameObject()->name + "' cannot become a child of its own descendant");
        return;
    }
    // The engine is taking that tree apart: it keeps its shape until it is gone.
    if (gameObject()->tearingDown_) {
        LogError("SetParent: '" + gameObject()->name + "' is being destroyed; it stays where it is");
        return;
    }
    if (p && p->gameObject()->tearingDown_) {
        LogError("SetParent: '" + gameObject()->name + "' cannot move under '" + p->gameObject()->name +
                 "', which is being destroyed");
        return;
    }
    // The world values and the active state are computed through the parent, so they have to be
    // read before parent_ changes.
    const Vector3 wp = position();
    const Quaternion wr = rotation();
    const Vector3 ws = lossyScale();
    const bool wasActive = gameObject()->activeInHierarchy();

    Scene* scene = gameObject()->scene();
    if (scene) scene->Sweep();
    if (parent_) {
        parent_->SweepChildren();
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
    } else if (scene) {
        auto& roots = scene->roots_;
        roots.erase(std::remove(roots.begin(), roots.end(), gameObject()), roots.end());
    }
    parent_ = p;
    // Makes the cached activeInHierarchy answers out of date, for this object and for everything
    // below it, before anything asks again.
    ++GameObject::structureVersion_;
    if (p) {
        p->children_.push_back(this);
        // An object lives in its parent's scene: moving under a persistent
        // object keeps it across loads, moving out of one lets it go.
        Scene* to = p->gameObject()->scene();
        if (scene && to && to != scene) {
            std::vector<GameObject*> tree;
            CollectTree(gameObject(), tree);
            for (auto& owned : scene->objects_)
                if (std::find(tree.begin(), tree.end(), owned.get()) != tree.end()) {
                    // Has to come before the move, which leaves the old slot null. Objects of the
                    // tree join the new scene in the order they had in the old one.
                    owned->scene_ = to;
                    to->objects_.push_back(std::move(owned));
                }
            // Takes out the slots emptied above; walks over objects_ such as FirstObject
            // dereference each entry without a null test.
            scene->objects_.erase(std::remove(scene->objects_.begin(), scene->objects_.end(), nullptr),
                                  scene->objects_.end());
            // From here on the new scene is the one whose building_ flag decides about the report
            // below.
            scene = to;
        }
    } else if (scene) {
        // Detaching keeps the object in its present scene, as the last root.
        scene->roots_.push_back(gameObject());
    }
    // The setters below convert through the new parent, which is already linked. Without this step
    // the local values stay as they are and the object may jump in the world.
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        if (p) {
            Vector3 ps = p->lossyScale();
            // World scale is the parent's times the local one, axis by axis, so dividing undoes
            // it: a world scale of 6 under a parent of 2 needs a local 3. An axis the parent
            // flattens to 0 cannot be restored and gets 0.
            localScale = Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localScale = ws;
        }
    }
    const bool nowActive = gameObject()->activeInHierarchy();
    // Reported only when the effective state flipped, for instance by moving an active object
    // under an inactive parent. Nothing is reported while the scene is being built.
    if (Engine::HasCurrent() && wasActive != nowActive && !(scene && scene->building_)) {
        if (nowActive) Engine::Current().OnObjectActivated(gameObject());
        else Engine::Current().OnObjectDeactivated(gameObject());
    }
}

// Gives a number that changes whenever the world placement may have changed. The local values are
// plain fields that others assign directly, so changes are found by comparing with the last values
// seen, up to the root on each call. If a parent goes from stamp 5 to 9, its child sees a
// different parentStamp and takes a new stamp itself, which makes its cached matrix, rotation and
// scale stale.
std::uint64_t Transform::WorldStamp() const {
    const std::uint64_t parentStamp = parent_ ? parent_->WorldStamp() : 0;
    WorldCache& w = world_;
    // Bit for bit, so that a changed sign of zero or a NaN counts as a change.
    if (w.stamp == 0 || w.parent != parent_ || w.parentStamp != parentStamp ||
        std::memcmp(&w.position, &localPosition, sizeof(Vector3)) != 0 ||
        std::memcmp(&w.rotation, &localRotation, sizeof(Quaternion)) != 0 ||
        std::memcmp(&w.scale, &localScale, sizeof(Vector3)) != 0) {
        w.position = localPosition;
        w.rotation = localRotation;
        w.scale = localScale;
        w.parent = parent_;
        w.parentStamp = parentStamp;
        w.stamp = ++lastStamp_;
    }
    return w.stamp;
}

glm::mat4 Transform::localToWorldMatrix() const {
    const std::uint64_t stamp = WorldStamp();
    // Matrix, rotation and scale each remember the stamp they were built for, so asking for one
    // does not build the others. The product applies scale first, then rotation, then translation.
    if (world_.matrixStamp != stamp) {
        glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                          glm::scale(glm::mat4(1.0f), localScale);
        world_.matrix = parent_ ? parent_->localToWorldMatrix() * local : local;
        world_.matrixStamp = stamp;
    }
    return world_.matrix;
}
// Inverted afresh on every call. The scale must be non-zero on each axis, here and in the
// ancestors, for an inverse to exist.
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
    return parent_ ? Vector3(parent_->localToWorldMatrix() * glm::vec4(localPosition, 1.0f)) : localPosition;
}
// The inverse of what position() does: the world point is taken back into the parent's space. A
// root's local position is its world position.
void Transform::SetPosition(const Vector3& p) {
    localPosition = parent_ ? Vector3(parent_->worldToLocalMatrix() * glm::vec4(p, 1.0f)) : p;
}
Quaternion Transform::rotation() const {
    if (!parent_) return localRotation;
    const std::uint64_t stamp = WorldStamp();
    if (world_.rotationStamp != stamp) {
        world_.worldRotation = parent_->rotation() * localRotation;
        world_.rotationStamp = stamp;
    }
    return world_.worldRotation;
}
void Transform::SetRotation(const Quaternion& q) {
    // Solves parent rotation * local = q for the local rotation; normalizing keeps rounding errors
    // from building up over repeated turns.
    localRotation = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}
Vector3 Transform::eulerAngles() const { return EulerAngles(rotation()); }
void Transform::SetEulerAngles(const Vector3& e) { SetRotation(Euler(e)); }
Vector3 Transform::localEulerAngles() const { return EulerAngles(localRotation); }
void Transform::SetLocalEulerAngles(const Vector3& e) { localRotation = Euler(e); }
// Multiplies scales axis by axis and ignores rotation, so it differs from the matrix when a turned
// child sits under an unevenly scaled parent. Under a parent scaled (2, 1, 1), a child of scale 1
// turned a quarter about z still reports (2, 1, 1), though it is its own y axis that gets
// stretched.
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale;
    const std::uint64_t stamp = WorldStamp();
    if (world_.scaleStamp != stamp) {
        world_.worldScale = parent_->lossyScale() * localScale;
        world_.scaleStamp = stamp;
    }
    return world_.worldScale;
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

// The local z axis is forward, x is right and y is up, turned by the world rotation but not
// scaled.
Vector3 Transform::forward() const { return rotation() * Vector3(0, 0, 1); }
Vector3 Transform::right() const { return rotation() * Vector3(1, 0, 0); }
Vector3 Transform::up() const { return rotation() * Vector3(0, 1, 0); }
void Transform::SetForward(const Vector3& f) { SetRotation(LookRotation(f, Vector3(0, 1, 0))); }

void Transform::Translate(const Vector3& d, Space space) {
    // In Self space the step is turned by the rotation but not scaled, so d keeps its length in
    // world units.
    SetPosition(position() + (space == Space::Self ? rotation() * d : d));
}
void Transform::Rotate(const Vector3& euler, Space space) {
    const Quaternion q = Euler(euler);
    // Multiplying on the right turns about the object's own axes; on the left of the world
    // rotation, as below, about the world's axes. The order is the whole difference between the
    // two spaces.
    if (space == Space::Self) localRotation = glm::normalize(localRotation * q);
    else SetRotation(q * rotation());
}
void Transform::Rotate(const Vector3& axis, float angle, Space space) {
    const Quaternion q = AngleAxis(angle, axis);
    if (space == Space::Self) localRotation = glm::normalize(localRotation * q);
    else SetRotation(q * rotation());
}
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion q = AngleAxis(angle, axis);
    // Turns the offset from the point and adds it back. With the point at x = 1 and the object at
    // x = 3, a half turn about y takes the offset from 2 to -2 and the object to x = -1.
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}
void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
    const Vector3 dir = target - position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation is
    // kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(LookRotation(dir, worldUp));
}
void Transform::LookAt(const Transform* target, const Vector3& worldUp) {
    if (target) LookAt(target->position(), worldUp);
}

// A point has w = 1, so translation applies. The Vector calls below use w = 0, which leaves
// rotation and scale, and the Direction calls use the rotation alone, so they keep the length.
Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(localToWorldMatrix() * glm::vec4(p, 1.0f)); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
Vector3 Transform::TransformDirection(const Vector3& d) const { return rotation() * d; }
Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(rotation()) * d; }
Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(localToWorldMatrix() * glm::vec4(v, 0.0f)); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
    return Vector3(worldToLocalMatrix() * glm::vec4(v, 0.0f));
}

// ---- Behaviour ----

void Behaviour::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Without an engine or an owning object only the flag changes.
    if (!Engine::HasCurrent() || !gameObject()) return;
    if (on) Engine::Current().OnBehaviourEnabled(this);
    else Engine::Current().OnBehaviourDisabled(this);
}

Coroutine Behaviour::StartCoroutine(Routine routine) { return Engine::Current().StartCoroutine(this, std::move(routine)); }

// Looks the method up by name in the type information, and starts it only if it is marked as
// returning a routine. Otherwise it logs an error and returns an empty handle.
Coroutine Behaviour::StartCoroutine(std::string_view methodName) {
    const TypeInfo* t = typeInfo();
    const MethodInfo* m = t ? t->FindMethod(methodName) : nullptr;
    if (!m || !m->returnsRoutine) {
        LogError("StartCoroutine: no sequence '" + std::string(methodName) + "' on " + GetTypeName());
        return {};
    }
    Component* self = this;
    // Registered methods take the pointer that self() gives, not the Component pointer;
    // RemapReferences does the same for fields.
    return StartCoroutine(m->routine(t->self(self), MethodArg{}));
}

void Behaviour::StopCoroutine(const Coroutine& c) { Engine::Current().StopCoroutine(c); }
void Behaviour::StopAllCoroutines() { Engine::Current().StopCoroutines(this); }
void Behaviour::Invoke(std::string_view method, float delay) {
    Engine::Current().Invoke(this, method, delay, 0.0f, false);
}
void Behaviour::InvokeRepeating(std::string_view method, float delay, float period) {
    Engine::Current().Invoke(this, method, delay, period, true);
}
void Behaviour::CancelInvoke() { Engine::Current().CancelInvoke(this, {}); }
void Behaviour::CancelInvoke(std::string_view method) { Engine::Current().CancelInvoke(this, method); }
bool Behaviour::IsInvoking(std::string_view method) const { return Engine::Current().IsInvoking(this, method); }

// ---- GameObject ----

GameObject::GameObject(std::string n) {
    name = std::move(n);
    // The transform is wired in by hand, because AttachComponent refuses transforms. It is the
    // first component and lives as long as the object, so the raw transform_ pointer stays valid.
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    t->name = name;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

// The scene owns the new object; the pointer returned is only borrowed. It is linked directly
// rather than through SetParent, since a new object has no old place to leave and no world values
// to keep. A given parent must belong to a scene.
GameObject* GameObject::Create(std::string n, Transform* parent) {
    Engine& e = Engine::Current();
    Scene* scene = parent ? parent->gameObject()->scene() : e.sceneForNewObjects();
    auto owned = std::unique_ptr<GameObject>(new GameObject(std::move(n)));
    GameObject* go = owned.get();
    go->scene_ = scene;
    scene->objects_.push_back(std::move(owned));
    if (parent) {
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
    } else {
        scene->roots_.push_back(go);
    }
    return go;
}

bool GameObject::activeInHierarchy() const {
    // Only an active flag or a parent can change the answer, and each such
    // change moves one of the two versions on.
    if (activeSeen_.activation == activationVersion_ && activeSeen_.structure == structureVersion_)
        return activeSeen_.answer;
    // Up to the first ancestor whose answer is still good: a walk down the
    // tree asks each parent before its children.
    bool active = active_;
    // Stops at the first inactive ancestor, since nothing above it can make the object active
    // again.
    for (const Transform* t = transform_->parent(); t && active; t = t->parent()) {
        const GameObject* up = t->gameObject();
        if (up->activeSeen_.activation == activationVersion_ && up->activeSeen_.structure == structureVersion_) {
            active = up->activeSeen_.answer;
            break;
        }
        active = up->active_;
    }
    // Only this object's answer is stored, not those of the ancestors passed on the way.
    activeSeen_ = {activationVersion_, structureVersion_, active};
    return active;
}

// Sets the object's own flag, but the engine hears of it only if the effective state flips.
// Switching on an object below an inactive parent is remembered and reported by nobody until that
// parent is switched on.
void GameObject::SetActive(bool on) {
    if (active_ == on) return;
    const bool wasActive = activeInHierarchy();
    active_ = on;
    // Has to move on before the next activeInHierarchy call, which would otherwise return the
    // answer just cached for wasActive.
    ++activationVersion_;
    const bool nowActive = activeInHierarchy();
    if (wasActive == nowActive || !scene_ || scene_->building_) return;
    if (nowActive) Engine::Current().OnObjectActivated(this);
    else Engine::Current().OnObjectDeactivated(this);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    if (!c) return nullptr;
    const TypeInfo* type = TypeRegistry::Get().Of(c.get());
    return AttachComponent(std::move(c), type);
}

// Takes ownership of the component. A second transform is refused: it is destroyed on return and
// the caller gets the object's existing one.
Component* GameObject::AttachComponent(std::unique_ptr<Component> c, const TypeInfo* type) {
    if (!c) return nullptr;
    if (ComponentAs<Transform>(c.get())) {
        LogError("An object has one transform; '" + name + "' keeps its own");
        return transform_;
    }
    Component* raw = c.get();
    // Owner, name and list entry are set before the engine is told, so the component is already in
    // place when the engine gets it.
    raw->gameObject_ = this;
    raw->name = name;
    components_.push_back(std::move(c));
    ++structureVersion_;
    if (auto* b = ComponentAs<Behaviour>(raw)) {
        // Without type information it is unknown which steps the behaviour replaces, so it is
        // marked as having all of them and none is skipped.
        b->physicsCallbacks_ = static_cast<unsigned char>(type ? type->physicsCallbacks : kAllPhysicsCallbacks);
        b->destroyStep_ = !type || type->replacesDestroy;
        b->startStep_ = !type || type->replacesStart;
        Engine& e = Engine::Current();
        e.Register(b, type);
        e.OnComponentAdded(b);
    }
    return raw;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    auto c = TypeRegistry::Get().Create(typeName);
    return c ? AttachComponent(std::move(c)) : nullptr;
}

Component* GameObject::GetComponent(std::string_view typeName) const { return FindComponentOfType(const_cast<GameObject*>(this), typeName); }

std::vector<GameObject*> AllSceneObjects() { return Engine::Current().AllObjects(); }

// The first object of the loaded scene, then of the persistent one, in
// creation order, for which `match` holds; the lists are walked in place.
// `match` reads the object's `field` (its name or tag) first: objects lie
// apart in memory, so that field is asked for some objects ahead.
template <class Match>
GameObject* GameObject::FirstObject(std::string GameObject::*field, Match&& match) {
    constexpr std::size_t kAhead = 16;
    Engine& engine = Engine::Current();
    for (Scene* s : {&engine.activeScene(), &engine.persistentScene()}) {
        s->Sweep();
        const auto& objects = s->objects_;
        // The size is read once, so `match` must not remove objects from the scene during the
        // walk.
        for (std::size_t i = 0, n = objects.size(); i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(&(objects[i + kAhead].get()->*field));
            if (match(objects[i].get())) return objects[i].get();
        }
    }
    return nullptr;
}

// A plain name matches an active object at any depth. With a slash, the first part must name an
// object without a parent and the rest is followed from there; if that fails, the next root of the
// same name is tried. So "Level/Door" does not find a "Level" that is itself someone's child.
GameObject* GameObject::Find(std::string_view path) {
    if (path.empty()) return nullptr;
    const auto slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    GameObject* found = nullptr;
    FirstObject(&GameObject::name, [&](GameObject* go) {
        if (go->name != first || go->destroyPending_) return false;
        if (slash != std::string_view::npos) {
            if (go->transform_->parent()) return false;
            Transform* t = go->transform_->Find(path.substr(slash + 1));
            if (t && t->gameObject()->activeInHierarchy()) found = t->gameObject();
        } else if (go->activeInHierarchy()) {
            found = go;
        }
        return found != nullptr;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view t) {
    return FirstObject(&GameObject::tag, [t](GameObject* go) { return TaggedAndActive(go, t); });
}

// Uses FirstObject as a plain walk over both scenes, so matches from the loaded scene come before
// those from the persistent one.
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view t) {
    std::vector<GameObject*> out;
    FirstObject(&GameObject::tag, [&](GameObject* go) {
        if (TaggedAndActive(go, t)) out.push_back(go);
        return false;  // every one
    });
    return out;
}

void Destroy(GameObject* go, float delay) {
    if (Alive(go)) Engine::Current().RequestDestroy(go, delay);
}
void Destroy(Component* c, float delay) {
    if (Alive(c)) Engine::Current().RequestDestroy(c, delay);
}
void DestroyImmediate(GameObject* go) {
    if (Alive(go)) Engine::Current().DestroyNow(go);
}
void DontDestroyOnLoad(GameObject* go) {
    if (Alive(go)) Engine::Current().MakePersistent(go);
}

namespace {
using CloneMap = std::unordered_map<const Object*, Object*>;

// Copies one object, then its children under the copy, and records in `made` which new part stands
// for which old one. References inside the copied components still point at the originals until
// RemapReferences has run.
GameObject* CloneTree(const GameObject* src, Transform* parent, bool isRoot, CloneMap& made) {
    GameObject* copy = GameObject::Create(src->name, parent);
    made[src] = copy;
    made[src->transform()] = copy->transform();
    copy->tag = src->tag;
    copy->layer = src->layer;
    copy->transform()->localPosition = src->transform()->localPosition;
    copy->transform()->localRotation = src->transform()->localRotation;
    copy->transform()->localScale = src->transform()->localScale;
    // The root copy stays inactive until every value is in place, so no step
    // runs on a half-made copy; children keep their own flags.
    copy->SetActive(isRoot ? false : src->activeSelf());
    for (const auto& c : src->components()) {
        // Create has already given the copy its transform, and its values were copied above.
        if (dynamic_cast<const Transform*>(c.get())) continue;
        const TypeInfo* info = TypeRegistry::Get().Of(c.get());
        // Such a component is left out and the rest is still copied. It gets no entry in `made`,
        // so references to it go on pointing at the original.
        if (!info || !info->clone) {
            LogError("Instantiate: component " + (info ? info->name : std::string("?")) + " on '" + src->name +
                     "' cannot be copied");
            continue;
        }
        made[c.get()] = copy->AttachComponent(info->clone(*c));
    }
    for (Transform* child : src->transform()->children())
        CloneTree(child->gameObject(), copy->transform(), false, made);
    return copy;
}

// References from the copy into the original tree now point at the copy's parts.
void RemapReferences(const CloneMap& made) {
    // Pointers to anything outside the copied tree are not in the map and stay as they are, so the
    // copy shares those objects with the original.
    const std::function<Object*(Object*)> map = [&made](Object* o) -> Object* {
        auto it = made.find(o);
        return it == made.end() ? o : it->second;
    };
    for (const auto& [original, copy] : made) {
        auto* comp = dynamic_cast<Component*>(copy);
        // Transforms need no remapping: Create linked the copies to each other.
        if (!comp || dynamic_cast<Transform*>(comp)) continue;
        const TypeInfo* info = TypeRegistry::Get().Of(comp);
        if (!info) continue;
        for (const FieldInfo* f : info->AllFields())
            if (f->remap) f->remap(info->self(comp), map);
    }
}

GameObject* CloneWhole(const GameObject* original, Transform* parent) {
    CloneMap made;
    GameObject* copy = CloneTree(original, parent, true, made);
    // Runs only once the whole tree is copied, because a component may refer to an object that
    // comes later in the walk.
    RemapReferences(made);
    return copy;
}
}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!Alive(original)) {
        LogError("Instantiate: the original is null");
        return nullptr;
    }
    GameObject* copy = CloneWhole(original, parent);
    // Comes last, so activation sees finished values and references. It takes the original's own
    // flag, not its effective state: a copy of an active object under an inactive parent becomes
    // active when placed elsewhere.
    copy->SetActive(original->activeSelf());
    return copy;
}

GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    if (!Alive(original)) {
        LogError("Instantiate: the original is null");
        return nullptr;
    }
    GameObject* copy = CloneWhole(original, parent);
    // Both are world values even under a parent, and are set before activation so that the first
    // steps see the final place. The local scale stays the original's.
    copy->transform()->SetPosition(position);
    copy->transform()->SetRotation(rotation);
    copy->SetActive(original->activeSelf());
    return copy;
}

}  // namespace keld
