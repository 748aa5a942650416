/*
 * Holds the table of registered types and converts content values and text to and from C++ values.
 * A component is handled by finding the TypeInfo of its dynamic type, then searching that type and
 * its bases for a field or method, whose stored function is called with an untyped pointer. The
 * JSON readers share one contract: false plus a message in `err`, to which list and record readers
 * add the item or field on the way out. The registry is one shared object without a lock, filled
 * by the registration declarations, so a lookup finds just what has been registered by then.
 */
#include "platform/registry.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace keld {

// ---- TypeInfo ----

const TypeInfo* TypeInfo::base() const { return baseType ? TypeRegistry::Get().Find(*baseType) : nullptr; }

// The result points into the type's `fields` vector, so registering more fields on that type can
// invalidate it.
const FieldInfo* TypeInfo::FindField(std::string_view n) const {
    // base() looks the parent up by type index at each step; a parent that is not registered ends
    // the walk without an error.
    for (const TypeInfo* t = this; t; t = t->base())
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}

// Matches by name alone: of two methods registered under one name on the same type, the first is
// found, and a derived type's method hides its base's.
const MethodInfo* TypeInfo::FindMethod(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (const auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}

// Unlike FindField, this does not hide anything: a name registered on both a type and its base
// appears twice, the derived one first.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    for (const TypeInfo* t = this; t; t = t->base())
        for (const auto& f : t->fields) out.push_back(&f);
    return out;
}

// Comparing addresses is enough because entries are heap objects that stay in the registry. A type
// is its own IsA, and a null `other` gives false.
bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t == other) return true;
    return false;
}

// ---- TypeRegistry ----

TypeRegistry& TypeRegistry::Get() {
    // Built on first use, so registrations that run during static initialization find it in any
    // file order, and not destroyed, so static destructors can still look types up.
    static TypeRegistry* r = new TypeRegistry();  // lives for the whole program
    return *r;
}

// The returned reference stays valid as the map grows, because the entry is a separate heap
// object; TypeBuilder keeps it to add fields and methods later.
TypeInfo& TypeRegistry::Add(std::string name, std::type_index type) {
    auto it = byName_.find(name);
    if (it != byName_.end()) {
        // Two classes under one name would share (and garble) one entry.
        if (it->second->type != type)
            std::fprintf(stderr, "keld: type name '%s' is registered by two different classes\n", name.c_str());
        return *it->second;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    TypeInfo& ref = *info;
    // byType_ borrows the pointer that byName_ owns, so it is taken before `info` is moved away. A
    // class registered again under a second name gets a second entry, and lookups by type then
    // find the newer one.
    byType_[type] = info.get();
    byName_[std::move(name)] = std::move(info);
    return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    // std::less<> on the map allows the search by string_view without building a std::string.
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Of(const Component* c) const {
    if (!c) return nullptr;
    // typeid on the dereferenced pointer gives the dynamic type, and the match is exact: an
    // unregistered subclass of a registered class gives null, not its base's entry.
    return Find(std::type_index(typeid(*c)));
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
    std::vector<const TypeInfo*> out;
    // byName_ is a sorted map, so the list comes out in name order.
    for (const auto& [n, t] : byName_) out.push_back(t.get());
    return out;
}

std::unique_ptr<Component> TypeRegistry::Create(std::string_view typeName) const {
    const TypeInfo* t = Find(typeName);
    // Content records share this table, so a record's name is found but refused here as not being
    // a component.
    if (!t || !t->isComponent) {
        LogError("Unknown component type '" + std::string(typeName) + "'");
        return nullptr;
    }
    if (!t->create) {
        LogError("Component type '" + std::string(typeName) + "' is abstract and cannot be created");
        return nullptr;
    }
    return t->create();
}

namespace {
// Must accept the same pairs that TypeBuilder's Convert can turn into a value; a kind let through
// here but not handled there would reach the method as a default. A float is refused for a bool,
// and a string is not parsed into a number.
bool ArgumentFits(ArgKind kind, const MethodArg& a) {
    if (kind == ArgKind::None || std::holds_alternative<std::monostate>(a)) return true;
    switch (kind) {
        case ArgKind::Bool: return std::holds_alternative<bool>(a) || std::holds_alternative<int>(a);
        case ArgKind::Int:
            return std::holds_alternative<int>(a) || std::holds_alternative<float>(a) || std::holds_alternative<bool>(a);
        case ArgKind::Float: return std::holds_alternative<float>(a) || std::holds_alternative<int>(a);
        case ArgKind::String: return std::holds_alternative<std::string>(a);
        // Any object reference passes; whether it is of the parameter's class is settled in
        // Convert, which gives the method null when it is not.
        case ArgKind::Object: return std::holds_alternative<Ref<Object>>(a);
        case ArgKind::Vector3: return std::holds_alternative<Vector3>(a);
        default: return true;
    }
}

std::string KindText(ArgKind kind) {
    switch (kind) {
        case ArgKind::Bool: return "a bool";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "an object";
        case ArgKind::Vector3: return "a vector";
        default: return "nothing";
    }
}

std::string ArgText(const MethodArg& a) {
    if (std::holds_alternative<bool>(a)) return KindText(ArgKind::Bool);
    if (std::holds_alternative<int>(a)) return KindText(ArgKind::Int);
    if (std::holds_alternative<float>(a)) return KindText(ArgKind::Float);
    if (std::holds_alternative<std::string>(a)) return KindText(ArgKind::String);
    if (std::holds_alternative<Ref<Object>>(a)) return KindText(ArgKind::Object);
    if (std::holds_alternative<Vector3>(a)) return KindText(ArgKind::Vector3);
    return KindText(ArgKind::None);
}

// "True"/"False" in any case, around spaces; what a saved or typed flag reads as.
std::optional<bool> TextToBool(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    // Just `t` is lowered, so `word` must be given in lower case. The cast to unsigned char is
    // needed because std::tolower is undefined for negative values.
    auto same = [t](std::string_view word) {
        if (t.size() != word.size()) return false;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(t[i])) != word[i]) return false;
        return true;
    };
    if (same("true")) return true;
    if (same("false")) return false;
    // Kept apart from false, so that SetFieldText can refuse text such as "yes" and leave the
    // field as it was.
    return std::nullopt;
}
}  // namespace

// A quiet query: null for an unknown field, a null component or an unregistered type, with no log
// line.
const FieldInfo* TypeRegistry::FindField(const Component* c, std::string_view field) {
    const TypeInfo* t = Get().Of(c);
    return t ? t->FindField(field) : nullptr;
}

std::optional<std::string> TypeRegistry::GetFieldText(const Component* c, std::string_view field) {
    const TypeInfo* t = Get().Of(c);
    const FieldInfo* f = t ? t->FindField(field) : nullptr;
    if (!f) {
        LogWarning("No field '" + std::string(field) + "' on " + (t ? t->name : std::string("an unregistered type")));
        return std::nullopt;
    }
    // Vectors, references, lists and records have no text form; that gives an empty result without
    // a warning, unlike an unknown name.
    if (!f->getText) return std::nullopt;
    // The field may come from a base of `t`. That works because `self` gives the Component address
    // for every component type, and the field's own accessor casts from there. The const_cast is
    // for `self`'s signature; getText takes the pointer as const.
    return f->getText(t->self(const_cast<Component*>(c)));
}

bool TypeRegistry::SetFieldText(Component* c, std::string_view field, std::string_view text) {
    const TypeInfo* t = Get().Of(c);
    const FieldInfo* f = t ? t->FindField(field) : nullptr;
    if (!f) {
        LogWarning("No field '" + std::string(field) + "' on " + (t ? t->name : std::string("an unregistered type")));
        return false;
    }
    if (!f->setText) return false;
    // The bool codec takes exactly "True" as true and anything else as false, without failing.
    // Normalizing first makes " TRUE " set true and turns "yes" into a false return instead of a
    // stored false.
    if (f->typeText == "System.Boolean") {
        const auto b = TextToBool(text);
        return b && f->setText(t->self(c), *b ? "True" : "False");
    }
    return f->setText(t->self(c), text);
}

bool TypeRegistry::HasMethod(const Component* c, std::string_view method) {
    const TypeInfo* t = Get().Of(c);
    return t && t->FindMethod(method);
}

bool TypeRegistry::Call(Component* c, std::string_view method, const MethodArg& arg) {
    // A null or destroyed target is refused before its type is looked up, and without a log line.
    if (!c || !c->IsAlive()) return false;
    const TypeInfo* t = Get().Of(c);
    const MethodInfo* m = t ? t->FindMethod(method) : nullptr;
    if (!m) {
        LogWarning("Trying to call method " + (t ? t->name : std::string("?")) + "." + std::string(method) +
                   " couldn't be called: there is no such method");
        return false;
    }
    // No argument gives the parameter its default value; an argument to a
    // method without a parameter is ignored; numbers convert between kinds.
    if (!ArgumentFits(m->arg, arg)) {
        LogWarning("Method " + t->name + "." + std::string(method) + " couldn't be called: it takes " +
                   KindText(m->arg) + ", not " + ArgText(arg));
        return false;
    }
    // The owner is used by methods that return a Routine: the call starts it as a coroutine on
    // that behaviour. Other methods ignore it, and what they return is dropped, so true means the
    // call was made, not that it succeeded.
    m->call(t->self(c), dynamic_cast<Behaviour*>(c), arg);
    return true;
}

// ---- text forms ----

std::string FloatToText(float v) {
    // to_chars would write "nan" and "inf"; these are the spellings that TextToFloat compares
    // against.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // The shortest text that reads back as the same float, 0.1f giving "0.1"; it is far shorter
    // than the buffer, so the error code needs no check.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::optional<float> TextToFloat(std::string_view t) {
    std::string s(t);
    // The comma is a decimal mark, not a thousands separator: "1,5" reads as 1.5 and "1,000" as 1,
    // while "1,000.5" has two points and is refused.
    for (char& ch : s)
        if (ch == ',') ch = '.';
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(s.begin());
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    if (s == "NaN") return std::nanf("");
    if (s == "Infinity") return INFINITY;
    if (s == "-Infinity") return -INFINITY;
    // from_chars does not accept a leading plus sign.
    if (!s.empty() && s.front() == '+') s.erase(s.begin());
    float v = 0.0f;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used, so "12px" fails although 12 was parsed. A value outside the
    // float range fails through `ec`.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<int> TextToInt(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // "12.0" stops at the point and is refused, and "3000000000" fails as out of range; neither is
    // rounded or clamped.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size() || t.empty()) return std::nullopt;
    return v;
}

// The phrases complete "expected ..., got ...". The JSON spelling decides between the number
// kinds: 3 is "an int", 3.0 is "a number".
std::string JsonKind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an int";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "something else";
    }
}

bool ReadBool(bool& v, const Json& j, std::string& err) {
    // Strict on purpose of type: 0, 1 and "true" are refused, and `v` is left alone on failure.
    if (!j.is_boolean()) { err = "expected a bool, got " + JsonKind(j); return false; }
    v = j.get<bool>();
    return true;
}

bool ReadInt(int& v, const Json& j, std::string& err) {
    // 3.0 is refused even though it is whole, because the library stores it as a float. The value
    // is then range-checked in 64 bits before it is narrowed to int.
    if (!j.is_number_integer()) { err = "expected an int, got " + JsonKind(j); return false; }
    long long n = 0;
    if (!JsonIntegerIn(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n, err)) return false;
    v = static_cast<int>(n);
    return true;
}

bool ReadFloat(float& v, const Json& j, std::string& err) {
    if (!j.is_number()) { err = "expected a number, got " + JsonKind(j); return false; }
    return JsonToFloat(j, v, err);
}

bool ReadString(std::string& v, const Json& j, std::string& err) {
    if (!j.is_string()) { err = "expected a string, got " + JsonKind(j); return false; }
    v = j.get<std::string>();
    return true;
}

// The limits are those of the underlying type, so a number that matches no enumerator still
// passes.
bool ReadEnumValue(long long& v, long long lo, long long hi, const Json& j, std::string& err) {
    if (!j.is_number_integer()) { err = "expected an int for an enum, got " + JsonKind(j); return false; }
    return JsonIntegerIn(j, lo, hi, v, err);
}

bool JsonIntegerIn(const Json& j, long long lo, long long hi, long long& out, std::string& err) {
    bool inRange = false;
    // Tested first because is_number_integer() is true for unsigned values as well; reading a
    // value above the int64 range as signed would wrap it to a negative number.
    if (j.is_number_unsigned()) {
        const auto u = j.get<std::uint64_t>();
        // `hi >= 0` must come before the cast, which would turn -1 into the largest uint64 and let
        // everything through. Once u <= hi holds, u also fits a long long, so comparing it with
        // `lo` cannot wrap. For an int field, 3000000000 stops at u <= 2147483647.
        inRange = hi >= 0 && u <= static_cast<std::uint64_t>(hi) && static_cast<long long>(u) >= lo;
        if (inRange) out = static_cast<long long>(u);
    } else if (j.is_number_integer()) {
        const auto i = j.get<std::int64_t>();
        inRange = i >= lo && i <= hi;
        if (inRange) out = i;
    }
    if (!inRange) err = "expected an int from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " + j.dump();
    return inRange;
}

bool JsonToFloat(const Json& j, float& out, std::string& err) {
    // get<double>() throws on a string or a list, so the callers test is_number() first.
    const double d = j.get<double>();
    // Checked as a double, since converting a value beyond the float range is undefined: 1e39 is
    // refused here. Written as a negated <= so that NaN, for which comparisons are false, is
    // refused too.
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        err = j.dump() + " is out of range for a float";
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// `reserve` runs once before the items, and reading stops at the first item that fails. Items
// already handed over are not taken back, which is why the vector codec collects into a local list
// and moves it to the field at the end.
bool ReadListItems(const Json& j, std::string& err, const std::function<void(std::size_t count)>& reserve,
                   const std::function<bool(std::size_t index, const Json& item, std::string& err)>& item) {
    if (!j.is_array()) { err = "expected a list, got " + JsonKind(j); return false; }
    reserve(j.size());
    // Prefixes build up through nested lists, as in "item 2: item 0: expected an int, got a
    // string".
    for (std::size_t i = 0; i < j.size(); ++i)
        if (!item(i, j[i], err)) { err = "item " + std::to_string(i) + ": " + err; return false; }
    return true;
}

RefTarget ReadRefTarget(const Json& j, LoadContext& ctx, std::string& err) {
    RefTarget target;
    // Null is a valid value meaning no reference: ok with no object, which the codec stores as
    // null. A path that finds nothing is an error instead.
    if (j.is_null()) {
        target.ok = true;
        return target;
    }
    ObjectRef ref = ResolveObjectRef(j, ctx);
    target.object = ref.object;
    target.component = std::move(ref.component);
    if (!target.object) {
        err = std::move(ref.error);
        return target;
    }
    target.ok = true;
    // get<std::string>() cannot throw here, because ResolveObjectRef finds an object for string
    // values alone.
    target.text = j.get<std::string>();
    return target;
}

AssetWritten AssetFormOf(const Json& j) {
    if (j.is_null()) return {AssetForm::None, {}};
    if (j.is_string()) return {AssetForm::Name, j.get<std::string>()};
    // Numbers, lists and bools land here as well; the record codec then rejects them with
    // "expected an object for ...".
    return {AssetForm::InPlace, {}};
}

// `n` may be at most 4, the number of keys in the object form, and `out` needs room for n floats.
// Values are written as they are read, so after a failure at the third number the first two have
// already been replaced.
bool ReadFloats(const Json& j, float* out, int n, std::string& err) {
    if (j.is_array()) {
        if (static_cast<int>(j.size()) != n) {
            err = "expected a list of " + std::to_string(n) + " numbers, got " + std::to_string(j.size());
            return false;
        }
        for (int i = 0; i < n; ++i) {
            if (!j[static_cast<std::size_t>(i)].is_number()) {
                err = "expected numbers, got " + JsonKind(j[static_cast<std::size_t>(i)]);
                return false;
            }
            if (!JsonToFloat(j[static_cast<std::size_t>(i)], out[i], err)) return false;
        }
        return true;
    }
    if (j.is_object()) {
        static const char* keys[] = {"x", "y", "z", "w"};
        for (int i = 0; i < n; ++i) {
            // Keys beyond the first n are not looked at, so an extra "z" in a Vector2 passes,
            // whereas the list form requires the exact length.
            auto it = j.find(keys[i]);
            if (it == j.end() || !it->is_number()) {
                err = std::string("expected a number for '") + keys[i] + "'";
                return false;
            }
            if (!JsonToFloat(*it, out[i], err)) return false;
        }
        return true;
    }
    err = "expected a list of " + std::to_string(n) + " numbers, got " + JsonKind(j);
    return false;
}

bool Codec<Quaternion>::Read(Quaternion& q, const Json& j, LoadContext&, std::string& err) {
    if (j.is_array() && j.size() == 4) {
        float v[4];
        if (!ReadFloats(j, v, 4, err)) return false;
        // Content order is x, y, z, w but the constructor takes w first. Normalizing lets content
        // give any length: [0, 0, 0, 2] becomes the identity rotation.
        q = glm::normalize(Quaternion(v[3], v[0], v[1], v[2]));
        return true;
    }
    float e[3];
    // Everything but a list of four comes here, so the object form with x, y and z is read as
    // Euler degrees.
    if (!ReadFloats(j, e, 3, err)) return false;
    q = Euler(e[0], e[1], e[2]);
    return true;
}

bool Codec<Color>::Read(Color& c, const Json& j, LoadContext&, std::string& err) {
    if (j.is_string()) {
        const std::string text = j.get<std::string>();
        if (!TryParseHtmlColor(text, c)) {
            // Appended piece by piece: g++ 12 at -O3 warns falsely (-Wrestrict) on "'" + text.
            err = "'";
            err += text;
            err += "' is not a colour";
            return false;
        }
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Alpha starts at 1, so [1, 0, 0] is opaque red. The size test above keeps the count
        // within this array.
        float v[4] = {0, 0, 0, 1};
        if (!ReadFloats(j, v, static_cast<int>(j.size()), err)) return false;
        c = Color{v[0], v[1], v[2], v[3]};
        return true;
    }
    err = "expected a colour ([r, g, b, a] or \"#RRGGBBAA\"), got " + JsonKind(j);
    return false;
}

ObjectRef ResolveObjectRef(const Json& j, LoadContext& ctx) {
    ObjectRef ref;
    if (!j.is_string()) {
        ref.error = "expected a reference (an object path), got " + JsonKind(j);
        return ref;
    }
    std::string path = j.get<std::string>();
    // Splits at the last colon: "VRMain/Camera:Light" gives the object "VRMain/Camera" and the
    // type "Light", and "A:B:Light" keeps "A:B" as the path. The type is cut out before `path` is
    // shortened, since both come from the same string.
    if (auto colon = path.rfind(':'); colon != std::string::npos) {
        ref.component = path.substr(colon + 1);
        path = path.substr(0, colon);
    }
    // Only the object is looked up here; the type name is passed on as written, and the reference
    // codec reports it if no such component is found.
    ref.object = ctx.FindObject(path);
    if (!ref.object) ref.error = "reference to nothing: no object '" + path + "'";
    return ref;
}

// Gives the first component, in the object's order, that is of the type or derived from it.
// Unregistered components are skipped, and an unknown type name gives null without a log line.
Component* FindComponentOfType(GameObject* go, std::string_view typeName) {
    if (!go) return nullptr;
    const TypeInfo* wanted = TypeRegistry::Get().Find(typeName);
    if (!wanted) return nullptr;
    for (const auto& c : go->components()) {
        const TypeInfo* t = TypeRegistry::Get().Of(c.get());
        if (t && t->IsA(wanted)) return c.get();
    }
    return nullptr;
}

// Fields that the JSON does not mention keep the value they had, so a record's own initializers
// act as its defaults. Reading stops at the first error, with the fields set before it left
// changed.
bool ReadRecordFields(const TypeInfo& info, void* self, const Json& j, LoadContext& ctx, std::string& err) {
    if (!j.is_object()) {
        err = "expected an object for " + info.name + ", got " + JsonKind(j);
        return false;
    }
    // nlohmann::json keeps object keys sorted by default, so fields are set in key order, not in
    // the order the content lists them.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const FieldInfo* f = info.FindField(it.key());
        // An unknown key is an error, which catches misspelled names that would otherwise leave a
        // default in place unnoticed.
        if (!f) {
            err = "unknown field '" + it.key() + "' of " + info.name;
            return false;
        }
        std::string inner;
        // The field's message goes to its own string so that the path can be put before it, as in
        // "field 'items': item 2: field 'count': expected an int, got a string".
        if (!f->fromJson(self, it.value(), ctx, inner)) {
            err = "field '" + it.key() + "': " + inner;
            return false;
        }
    }
    return true;
}

// The engine's own component types.
KELD_REGISTER(Component, void);
// The base is stored as a type index and looked up when needed, so a derived class in another file
// may register before this line runs.
KELD_REGISTER(Transform, Component);
// With this entry a lookup for "Behaviour" in FindComponentOfType matches registered behaviours
// through their base chain.
KELD_REGISTER(Behaviour, Component);

}  // namespace keld
