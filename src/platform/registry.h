#pragma once
// The type registry: every component type and content record by name, with
// its public fields (read and written by name) and its methods callable by
// name with no argument or one. Content loading, delayed calls, tween
// callbacks, animation events, scene events and the save manager all go
// through it. Registration is one short declaration beside each class:
//
//   KELD_REGISTER(Chest, Behaviour)
//       .Field("isOpen", &Chest::isOpen)
//       .Method("Open", &Chest::Open);
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/log.h"
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

using Json = nlohmann::json;

// One argument of a call by name.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Ref<Object>, Vector3>;
enum class ArgKind { None, Bool, Int, Float, String, Object, Vector3 };

// Resolves references while content is read, and collects what went wrong.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // An object by path from the scene root ("VRMain/Camera"); null if none.
    virtual GameObject* FindObject(std::string_view path) = 0;
};

struct FieldInfo {
    std::string name;
    std::string typeText;  // "System.Boolean", "System.Single", "System.Int32", "System.String", or a type name
    // Sets the field from a content value; false with `error` set on a bad value.
    std::function<bool(void* self, const Json& value, LoadContext& ctx, std::string& error)> fromJson;
    // Text form of bool/float/int/string fields ("True"/"False", C-locale numbers); empty for others.
    std::function<std::optional<std::string>(const void* self)> getText;
    // Parses the text form back; false when the text does not fit the field's type.
    std::function<bool(void* self, std::string_view text)> setText;
    // For reference fields: points each reference through `map` (copies of a
    // tree refer to their own parts, not to the original's).
    std::function<void(void* self, const std::function<Object*(Object*)>& map)> remap;
};

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(void* self, Behaviour* owner, const MethodArg& arg)> call;
    bool returnsRoutine = false;
    std::function<Routine(void* self, const MethodArg& arg)> routine;
};

enum FrameStepBits : unsigned {
    kFixedStepBit = 1,
    kFrameStepBit = 2,
    kAfterFrameStepBit = 4,
    kAllFrameSteps = kFixedStepBit | kFrameStepBit | kAfterFrameStepBit,
};

// The physics callbacks a behaviour type may replace (PhysicsCallbackBits).
enum PhysicsCallbackBits : unsigned {
    kTriggerEnterBit = 1,
    kTriggerExitBit = 2,
    kTriggerStayBit = 4,
    kCollisionEnterBit = 8,
    kAllPhysicsCallbacks = kTriggerEnterBit | kTriggerExitBit | kTriggerStayBit | kCollisionEnterBit,
};

// Whether C, or a class between it and Behaviour, replaces a step of that
// signature. A replacement out of reach (declared private) counts as one.
#define KELD_REPLACES(C, Step, ...)                                                       \
    [] {                                                                                 \
        if constexpr (requires { &C::Step; })                                            \
            return !std::is_same_v<decltype(&C::Step), void (::keld::Behaviour::*)(__VA_ARGS__)>; \
        else                                                                             \
            return true;                                                                 \
    }()
#define KELD_REPLACES_STEP(C, Step) KELD_REPLACES(C, Step)

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::optional<std::type_index> baseType;
    bool isComponent = false;
    std::function<std::unique_ptr<Component>()> create;       // null for abstract types
    std::function<std::unique_ptr<Component>(const Component&)> clone;  // null when not copyable
    std::function<void*(Component*)> self;                    // component to its own type
    std::function<bool(const Component*)> isInstance;        // exact type or a subclass
    std::function<std::shared_ptr<void>()> createRecord;     // records and assets
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // The frame steps a behaviour type replaces (FrameStepBits); the engine
    // calls only those. Unregistered types get every step.
    unsigned frameSteps = kAllFrameSteps;
    // The physics callbacks it replaces (PhysicsCallbackBits); the physics
    // delivers only those. Unregistered types get every one.
    unsigned physicsCallbacks = kAllPhysicsCallbacks;
    // Whether it replaces the destroy step; a teardown calls only those that
    // do. Unregistered types are called.
    bool replacesDestroy = true;
    // Whether it replaces the start step; the first frame calls only those
    // that do. Unregistered types are called.
    bool replacesStart = true;

    const TypeInfo* base() const;
    // Own fields first, then the base's; null when unknown.
    const FieldInfo* FindField(std::string_view n) const;
    const MethodInfo* FindMethod(std::string_view n) const;
    std::vector<const FieldInfo*> AllFields() const;
    bool IsA(const TypeInfo* other) const;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();
    TypeInfo& Add(std::string name, std::type_index type);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const TypeInfo* Of(const Component* c) const;
    std::vector<const TypeInfo*> All() const;

    // Creates a component by type name; null (and a log line) when unknown or abstract.
    std::unique_ptr<Component> Create(std::string_view typeName) const;

    // Fields by name on a component: text get/set, logging unknown names.
    static std::optional<std::string> GetFieldText(const Component* c, std::string_view field);
    static bool SetFieldText(Component* c, std::string_view field, std::string_view text);
    static const FieldInfo* FindField(const Component* c, std::string_view field);
    // Calls a method by name; logs and returns false when there is none or
    // the argument does not fit.
    static bool Call(Component* c, std::string_view method, const MethodArg& arg = {});
    static bool HasMethod(const Component* c, std::string_view method);

private:
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// ---- value codecs: content values <-> C++ field types ----

std::string FloatToText(float v);                  // C locale, shortest round-trip form
std::optional<float> TextToFloat(std::string_view);  // accepts '.' or ','
std::optional<int> TextToInt(std::string_view);
std::string JsonKind(const Json& j);

template <class T, class = void>
struct Codec;  // specialised below

template <class T> inline constexpr bool kIsRef = false;
template <class T> inline constexpr bool kIsRef<Ref<T>> = true;

// The plain readers, out of line so that a header reads content values
// without the whole JSON library.
bool ReadBool(bool& v, const Json& j, std::string& err);
bool ReadInt(int& v, const Json& j, std::string& err);
bool ReadFloat(float& v, const Json& j, std::string& err);
bool ReadString(std::string& v, const Json& j, std::string& err);
// An enum's integer, from `lo` to `hi` (the range of its underlying type).
bool ReadEnumValue(long long& v, long long lo, long long hi, const Json& j, std::string& err);
// Content numbers that must fit their field: an integer `j` from `lo` to
// `hi` into `out`, a number `j` into a finite float; false with `err` set
// when it is out of range (never wrapped or turned into infinity).
bool JsonIntegerIn(const Json& j, long long lo, long long hi, long long& out, std::string& err);
bool JsonToFloat(const Json& j, float& out, std::string& err);
// Calls `item` with each value of a list (its index and value); false with
// `err` set when the value is not a list or an item fails ("item i: ...").
bool ReadListItems(const Json& j, std::string& err,
                   const std::function<void(std::size_t count)>& reserve,
                   const std::function<bool(std::size_t index, const Json& item, std::string& err)>& item);

template <> struct Codec<bool> {
    static constexpr const char* text = "System.Boolean";
    static bool Read(bool& v, const Json& j, LoadContext&, std::string& err) { return ReadBool(v, j, err); }
    static std::string ToText(bool v) { return v ? "True" : "False"; }
    static bool FromText(bool& v, std::string_view t) { v = (t == "True"); return true; }
};
template <> struct Codec<int> {
    static constexpr const char* text = "System.Int32";
    static bool Read(int& v, const Json& j, LoadContext&, std::string& err) { return ReadInt(v, j, err); }
    static std::string ToText(int v) { return std::to_string(v); }
    static bool FromText(int& v, std::string_view t) {
        auto r = TextToInt(t);
        if (r) v = *r;
        return r.has_value();
    }
};
template <> struct Codec<float> {
    static constexpr const char* text = "System.Single";
    static bool Read(float& v, const Json& j, LoadContext&, std::string& err) { return ReadFloat(v, j, err); }
    static std::string ToText(float v) { return FloatToText(v); }
    static bool FromText(float& v, std::string_view t) {
        auto r = TextToFloat(t);
        if (r) v = *r;
        return r.has_value();
    }
};
template <> struct Codec<std::string> {
    static constexpr const char* text = "System.String";
    static bool Read(std::string& v, const Json& j, LoadContext&, std::string& err) { return ReadString(v, j, err); }
    static std::string ToText(const std::string& v) { return v; }
    static bool FromText(std::string& v, std::string_view t) { v = std::string(t); return true; }
};

bool ReadFloats(const Json& j, float* out, int n, std::string& err);

template <glm::length_t N> struct Codec<glm::vec<N, float, glm::defaultp>> {
    static constexpr const char* text = N == 2 ? "Vector2" : N == 3 ? "Vector3" : "Vector4";
    static bool Read(glm::vec<N, float, glm::defaultp>& v, const Json& j, LoadContext&, std::string& err) {
        return ReadFloats(j, &v[0], N, err);
    }
};
template <> struct Codec<Quaternion> {
    static constexpr const char* text = "Quaternion";
    // [x, y, z] Euler degrees, or [x, y, z, w].
    static bool Read(Quaternion& q, const Json& j, LoadContext&, std::string& err);
};
template <> struct Codec<Color> {
    static constexpr const char* text = "Color";
    // [r, g, b], [r, g, b, a] or "#RRGGBB[AA]".
    static bool Read(Color& c, const Json& j, LoadContext&, std::string& err);
};

template <class E> struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* text = "Enum";
    static bool Read(E& v, const Json& j, LoadContext&, std::string& err) {
        using U = std::underlying_type_t<E>;
        constexpr long long lo = static_cast<long long>(std::numeric_limits<U>::min());
        constexpr long long hi =
            std::numeric_limits<U>::max() > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                ? std::numeric_limits<long long>::max()
                : static_cast<long long>(std::numeric_limits<U>::max());
        long long n = 0;
        if (!ReadEnumValue(n, lo, hi, j, err)) return false;
        v = static_cast<E>(static_cast<U>(n));
        return true;
    }
};

// References: an object path ("VRMain/Camera"), or for a component
// "path:TypeName" (else the first component of the field's type); null for none.
// `object` is null, with the `error` set, when the value names no object;
// `component` is the type name after the colon, empty for none.
struct ObjectRef {
    GameObject* object = nullptr;
    std::string component;
    std::string error;
};
[[nodiscard]] ObjectRef ResolveObjectRef(const Json& j, LoadContext& ctx);
Component* FindComponentOfType(GameObject* go, std::string_view typeName);

// A reference value read: `object` is null for a null value; `ok` is false
// (with the error set) when the value names nothing. `text` is the value as written.
struct RefTarget {
    bool ok = false;
    GameObject* object = nullptr;
    std::string component;
    std::string text;
};
RefTarget ReadRefTarget(const Json& j, LoadContext& ctx, std::string& err);

template <class T> struct Codec<Ref<T>> {
    static constexpr const char* text = "Reference";
    static bool Read(Ref<T>& v, const Json& j, LoadContext& ctx, std::string& err) {
        RefTarget target = ReadRefTarget(j, ctx, err);
        if (!target.ok) return false;
        GameObject* go = target.object;
        const std::string& comp = target.component;
        if (!go) { v = nullptr; return true; }
        if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
            v = go;
            return true;
        } else {
            T* found = nullptr;
            if (!comp.empty()) found = dynamic_cast<T*>(FindComponentOfType(go, comp));
            else found = go->GetComponent<T>();
            if (!found) { err = "object '" + target.text + "' has no component of the field's type"; return false; }
            v = found;
            return true;
        }
    }
};

template <class T> struct Codec<std::vector<T>> {
    static constexpr const char* text = "List";
    static bool Read(std::vector<T>& v, const Json& j, LoadContext& ctx, std::string& err) {
        std::vector<T> out;
        const bool ok = ReadListItems(
            j, err, [&out](std::size_t count) { out.reserve(count); },
            [&out, &ctx](std::size_t, const Json& value, std::string& itemErr) {
                T item{};
                if (!Codec<T>::Read(item, value, ctx, itemErr)) return false;
                out.push_back(std::move(item));
                return true;
            });
        if (ok) v = std::move(out);
        return ok;
    }
};

// Records and assets registered with RegisterRecord<T>: a JSON object of fields.
bool ReadRecordFields(const TypeInfo& info, void* self, const Json& j, LoadContext& ctx, std::string& err);

template <class T> struct Codec<T, std::enable_if_t<std::is_class_v<T> && std::is_default_constructible_v<T> &&
                                                    std::is_same_v<decltype(T::kRecord), const bool>>> {
    static constexpr const char* text = "Record";
    static bool Read(T& v, const Json& j, LoadContext& ctx, std::string& err) {
        const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(typeid(T)));
        if (!info) { err = "record type not registered"; return false; }
        return ReadRecordFields(*info, &v, j, ctx, err);
    }
};

// Assets shared by name: a string loads content/resources/<name>.json; an
// object is an asset written in place. A load by name gives the asset, or
// null and why it could not be read.
struct AssetLoad {
    std::shared_ptr<void> asset;
    std::string error;
};
[[nodiscard]] AssetLoad LoadAssetByName(std::type_index type, std::string_view name);
// How an asset value is written: null (none), a name (`name` set) or in place.
enum class AssetForm { None, Name, InPlace };
struct AssetWritten {
    AssetForm form = AssetForm::None;
    std::string name;
};
AssetWritten AssetFormOf(const Json& j);

template <class T> struct Codec<std::shared_ptr<T>> {
    static constexpr const char* text = "Asset";
    static bool Read(std::shared_ptr<T>& v, const Json& j, LoadContext& ctx, std::string& err) {
        const AssetWritten written = AssetFormOf(j);
        if (written.form == AssetForm::None) { v.reset(); return true; }
        if (written.form == AssetForm::Name) {
            AssetLoad load = LoadAssetByName(std::type_index(typeid(T)), written.name);
            if (!load.asset) {
                err = std::move(load.error);
                return false;
            }
            v = std::static_pointer_cast<T>(std::move(load.asset));
            return true;
        }
        auto made = std::make_shared<T>();
        if (!Codec<T>::Read(*made, j, ctx, err)) return false;
        v = made;
        return true;
    }
};

template <class T> concept HasText = requires(T& v, std::string_view t) { Codec<T>::FromText(v, t); };

// Reference fields that a copy of a tree re-points at its own parts.
template <class T> struct RefField : std::false_type {};
template <class U> struct RefField<Ref<U>> : std::true_type {
    static void Remap(Ref<U>& r, const std::function<Object*(Object*)>& map) {
        Object* o = r.get();
        if (!o) return;
        Object* n = map(o);
        if (n && n != o)
            if (auto* typed = dynamic_cast<U*>(n)) r = typed;
    }
};
template <class U> struct RefField<std::vector<Ref<U>>> : std::true_type {
    static void Remap(std::vector<Ref<U>>& list, const std::function<Object*(Object*)>& map) {
        for (auto& r : list) RefField<Ref<U>>::Remap(r, map);
    }
};

// ---- registration ----

template <class C, class Base>
class TypeBuilder {
public:
    explicit TypeBuilder(const char* name) : info_(TypeRegistry::Get().Add(name, typeid(C))) {
        if constexpr (!std::is_same_v<Base, void>) info_.baseType = std::type_index(typeid(Base));
        if constexpr (std::is_base_of_v<Component, C>) {
            info_.isComponent = true;
            if constexpr (!std::is_abstract_v<C> && std::is_default_constructible_v<C>)
                info_.create = [] { return std::unique_ptr<Component>(new C()); };
            if constexpr (!std::is_abstract_v<C> && std::is_copy_constructible_v<C>)
                info_.clone = [](const Component& c) {
                    return std::unique_ptr<Component>(new C(static_cast<const C&>(c)));
                };
            // The untyped self of a component is its Component part, so that each
            // level of a class hierarchy finds its own fields whatever the layout.
            info_.self = [](Component* c) -> void* { return c; };
            info_.isInstance = [](const Component* c) { return dynamic_cast<const C*>(c) != nullptr; };
            if constexpr (std::is_base_of_v<Behaviour, C>)
                info_.frameSteps = (KELD_REPLACES_STEP(C, FixedUpdate) ? kFixedStepBit : 0u) |
                                   (KELD_REPLACES_STEP(C, Update) ? kFrameStepBit : 0u) |
                                   (KELD_REPLACES_STEP(C, LateUpdate) ? kAfterFrameStepBit : 0u);
            if constexpr (std::is_base_of_v<Behaviour, C>)
                info_.physicsCallbacks =
                    (KELD_REPLACES(C, OnTriggerEnter, Collider*) ? kTriggerEnterBit : 0u) |
                    (KELD_REPLACES(C, OnTriggerExit, Collider*) ? kTriggerExitBit : 0u) |
                    (KELD_REPLACES(C, OnTriggerStay, Collider*) ? kTriggerStayBit : 0u) |
                    (KELD_REPLACES(C, OnCollisionEnter, const Collision&) ? kCollisionEnterBit : 0u);
            if constexpr (std::is_base_of_v<Behaviour, C>) info_.replacesDestroy = KELD_REPLACES_STEP(C, OnDestroy);
            if constexpr (std::is_base_of_v<Behaviour, C>) info_.replacesStart = KELD_REPLACES_STEP(C, Start);
        } else if constexpr (std::is_default_constructible_v<C>) {
            info_.createRecord = [] { return std::static_pointer_cast<void>(std::make_shared<C>()); };
        }
    }

    template <class T>
    TypeBuilder& Field(const char* name, T C::*member) {
        return FieldAt<T>(name, [member](auto& self) -> auto& { return self.*member; });
    }
    // A field of a value the component holds, registered under its own name
    // as if the component held it directly:
    //   .Field("timer", &Chest::budget, &PressBudget::timer)
    template <class Part, class T>
    TypeBuilder& Field(const char* name, Part C::*part, T Part::*member) {
        return FieldAt<T>(name, [part, member](auto& self) -> auto& { return (self.*part).*member; });
    }

    template <class R>
    TypeBuilder& Method(const char* name, R (C::*fn)()) {
        MethodInfo m;
        m.name = name;
        m.arg = ArgKind::None;
        SetCall(m, [fn](C* c, const MethodArg&) { return (c->*fn)(); });
        info_.methods.push_back(std::move(m));
        return *this;
    }
    template <class R, class A>
    TypeBuilder& Method(const char* name, R (C::*fn)(A)) {
        using Plain = std::remove_cvref_t<A>;
        MethodInfo m;
        m.name = name;
        m.arg = KindOf<Plain>();
        SetCall(m, [fn](C* c, const MethodArg& a) { return (c->*fn)(Convert<Plain>(a)); });
        info_.methods.push_back(std::move(m));
        return *this;
    }

private:
    // `at` gives the field's place in a component (const or not).
    template <class T, class At>
    TypeBuilder& FieldAt(const char* name, At at) {
        FieldInfo f;
        f.name = name;
        f.typeText = Codec<T>::text;
        f.fromJson = [at](void* self, const Json& j, LoadContext& ctx, std::string& err) {
            return Codec<T>::Read(at(*Self(self)), j, ctx, err);
        };
        if constexpr (HasText<T>) {
            f.getText = [at](const void* self) -> std::optional<std::string> {
                return Codec<T>::ToText(at(*Self(self)));
            };
            f.setText = [at](void* self, std::string_view t) { return Codec<T>::FromText(at(*Self(self)), t); };
        }
        if constexpr (RefField<T>::value)
            f.remap = [at](void* self, const std::function<Object*(Object*)>& map) {
                RefField<T>::Remap(at(*Self(self)), map);
            };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    static C* Self(void* p) {
        if constexpr (std::is_base_of_v<Component, C>) return static_cast<C*>(static_cast<Component*>(p));
        else return static_cast<C*>(p);
    }
    static const C* Self(const void* p) {
        if constexpr (std::is_base_of_v<Component, C>) return static_cast<const C*>(static_cast<const Component*>(p));
        else return static_cast<const C*>(p);
    }

    template <class F>
    void SetCall(MethodInfo& m, F f) {
        using R = decltype(f(static_cast<C*>(nullptr), MethodArg{}));
        if constexpr (std::is_same_v<R, Routine>) {
            m.returnsRoutine = true;
            m.routine = [f](void* self, const MethodArg& a) { return f(Self(self), a); };
            m.call = [f](void* self, Behaviour* owner, const MethodArg& a) {
                if (owner) owner->StartCoroutine(f(Self(self), a));
            };
        } else {
            m.call = [f](void* self, Behaviour*, const MethodArg& a) { f(Self(self), a); };
        }
    }
    template <class A> static constexpr ArgKind KindOf() {
        if constexpr (std::is_same_v<A, bool>) return ArgKind::Bool;
        else if constexpr (std::is_same_v<A, int>) return ArgKind::Int;
        else if constexpr (std::is_same_v<A, float>) return ArgKind::Float;
        else if constexpr (std::is_same_v<A, std::string> || std::is_same_v<A, std::string_view>) return ArgKind::String;
        else if constexpr (std::is_same_v<A, Vector3>) return ArgKind::Vector3;
        else return ArgKind::Object;
    }
    template <class A> static A Convert(const MethodArg& a) {
        if constexpr (std::is_same_v<A, bool>) {
            if (auto* b = std::get_if<bool>(&a)) return *b;
            if (auto* i = std::get_if<int>(&a)) return *i != 0;
            return false;
        } else if constexpr (std::is_same_v<A, int>) {
            if (auto* i = std::get_if<int>(&a)) return *i;
            if (auto* f = std::get_if<float>(&a)) {
                // Toward zero, held to the int range (a float past it has no int value; NaN gives 0).
                if (!(*f == *f)) return 0;
                if (*f >= 2147483648.0f) return std::numeric_limits<int>::max();
                if (*f <= -2147483648.0f) return std::numeric_limits<int>::min();
                return static_cast<int>(*f);
            }
            if (auto* b = std::get_if<bool>(&a)) return *b ? 1 : 0;
            return 0;
        } else if constexpr (std::is_same_v<A, float>) {
            if (auto* f = std::get_if<float>(&a)) return *f;
            if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
            return 0.0f;
        } else if constexpr (std::is_same_v<A, std::string> || std::is_same_v<A, std::string_view>) {
            if (auto* s = std::get_if<std::string>(&a)) return A(*s);
            return A();
        } else if constexpr (std::is_same_v<A, Vector3>) {
            if (auto* v = std::get_if<Vector3>(&a)) return *v;
            return Vector3(0.0f);
        } else if constexpr (std::is_pointer_v<A>) {
            using P = std::remove_pointer_t<A>;
            if (auto* r = std::get_if<Ref<Object>>(&a)) {
                Object* o = r->get();
                if constexpr (std::is_same_v<P, GameObject>) return dynamic_cast<GameObject*>(o);
                else {
                    if (auto* t = dynamic_cast<P*>(o)) return t;
                    if (auto* go = dynamic_cast<GameObject*>(o)) return go->GetComponent<P>();
                }
            }
            return nullptr;
        } else {
            return A{};
        }
    }

    TypeInfo& info_;
};
#undef KELD_REPLACES_STEP

template <class C, class Base>
TypeBuilder<C, Base>& Register(const char* name) {
    static TypeBuilder<C, Base>* builder = new TypeBuilder<C, Base>(name);  // lives as long as the registry
    return *builder;
}

#define KELD_CONCAT_INNER(a, b) a##b
#define KELD_CONCAT(a, b) KELD_CONCAT_INNER(a, b)
// Registers a component or record type `T` deriving from `Base` (void for none).
#define KELD_REGISTER(T, Base) \
    [[maybe_unused]] static auto& KELD_CONCAT(keld_registered_, __COUNTER__) = ::keld::Register<T, Base>(#T)

// Marks a plain struct as a content record (lists of records in content).
#define KELD_RECORD static constexpr bool kRecord = true

}  // namespace keld
