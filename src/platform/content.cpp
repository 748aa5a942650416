#include "platform/content.h"

#include "keld_paths.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/json_tree.h"
#include "platform/log.h"
#include "platform/physics.h"

#ifndef KELD_CONTENT_DIR
#define KELD_CONTENT_DIR "content"
#endif

namespace keld {
namespace {

std::filesystem::path& rootOverride() {
    static std::filesystem::path p;
    return p;
}

std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& assetCache() {
    static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> c;
    return c;
}

// Names of scenes and assets stay inside their folder.
bool SafeName(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return false;
    if (name.front() == '/') return false;
    std::string_view rest = name;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") return false;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return true;
}

// A file read whole into one buffer, or why it could not be.
struct FileRead {
    std::optional<std::string> text;
    std::string error;
};

FileRead ReadWholeFile(const std::filesystem::path& file) {
    FileRead read;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        read.error = file.string() + ": cannot be read";
        return read;
    }
    std::string text;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (!ec && size > 0) {
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), static_cast<std::streamsize>(size));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // Whatever the file gained since its size was taken.
    char chunk[65536];
    while (in) {
        in.read(chunk, sizeof chunk);
        text.append(chunk, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        read.error = file.string() + ": cannot be read";
        return read;
    }
    read.text = std::move(text);
    return read;
}

// A JSON file read whole, or why it could not be.
struct JsonFileRead {
    std::optional<Json> json;
    std::string error;
};

JsonFileRead ReadJsonFile(const std::filesystem::path& file) {
    JsonFileRead read;
    FileRead raw = ReadWholeFile(file);
    if (!raw.text) {
        read.error = std::move(raw.error);
        return read;
    }
    // Every fault of the parser (a syntax error, a number too large for a
    // double, ...) is reported against the file.
    try {
        read.json = Json::parse(*raw.text);
    } catch (const Json::exception& e) {
        read.error = file.string() + ": malformed JSON: " + e.what();
    }
    return read;
}

// A scene file read into documents, or why it could not be: the whole file,
// or for a large file in the usual form, lists of its root objects in order.
struct SceneFileRead {
    std::vector<JsonTree> trees;
    bool rootLists = false;
    std::string error;
};

// A file from this size on is read in parts side by side.
constexpr std::size_t kReadInPartsFrom = std::size_t{1} << 20;

std::size_t PartsFor(std::size_t size) {
    const std::size_t threads = std::max(1u, std::thread::hardware_concurrency());
    return std::min({threads, std::size_t{8}, size / (kReadInPartsFrom / 2)});
}

SceneFileRead ReadSceneFile(const std::filesystem::path& file) {
    SceneFileRead read;
    FileRead raw = ReadWholeFile(file);
    if (!raw.text) {
        read.error = std::move(raw.error);
        return read;
    }
    if (raw.text->size() >= (std::size_t{1} << 31)) {
        read.error = file.string() + ": is too large to read (2 GB or more)";
        return read;
    }
    if (raw.text->size() >= kReadInPartsFrom) {
        read.trees = JsonTree::ParseListInPieces(*raw.text, "objects", PartsFor(raw.text->size()));
        read.rootLists = !read.trees.empty();
        if (read.rootLists) return read;
    }
    std::string problem;
    try {
        JsonTreeRead parsed = JsonTree::Parse(std::move(*raw.text));
        if (parsed.tree) read.trees.push_back(std::move(*parsed.tree));
        else problem = std::move(parsed.error);
    } catch (const Json::exception& e) {
        problem = e.what();
    }
    if (read.trees.empty()) read.error = file.string() + ": malformed JSON: " + problem;
    return read;
}

// The path of `t`'s object from its scene root ("Room/Chest/Lid"), built only
// when an error names it.
std::string PathOf(const Transform* t) {
    std::vector<const std::string*> names;
    for (; t; t = t->parent()) names.push_back(&t->gameObject()->name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += **it;
    }
    return path;
}

class NoObjects : public LoadContext {
public:
    GameObject* FindObject(std::string_view) override { return nullptr; }
};

class SceneContext : public LoadContext {
public:
    // The scene's roots by name, each name in root order: while fields are
    // read no object comes or goes.
    explicit SceneContext(Scene& s) {
        for (GameObject* r : s.GetRootGameObjects()) roots_[r->name].push_back(r);
    }
    GameObject* FindObject(std::string_view path) override {
        const auto slash = path.find('/');
        const auto it = roots_.find(path.substr(0, slash));
        if (it == roots_.end()) return nullptr;
        for (GameObject* r : it->second) {
            if (slash == std::string_view::npos) return r;
            if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
        }
        return nullptr;
    }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::unordered_map<std::string, std::vector<GameObject*>, NameHash, std::equal_to<>> roots_;
};

using Value = JsonTree::Value;

// What a build has learnt of a component type: found by name once, and its
// fields by name as they come (in the same order, object after object).
struct TypeEntry {
    // A field, and a value kept for it: the values of a field mostly have
    // one form, so each is written over the one before it in place.
    struct Slot {
        std::string_view key;
        const FieldInfo* field;
        Json value;
        // A plain value (a number, a string, a vector, ...) reads nothing but
        // itself and writes nothing but its field, so it may be read at once,
        // while the component is at hand.
        bool early;

        const Json& Holding(const Value& v) {
            if (!Overwrite(value, v)) value = v.ToJson();
            return value;
        }
    };
    const TypeInfo* info = nullptr;
    // The entry the registry gives for the type made (the one a lookup by
    // the made component's own type finds).
    const TypeInfo* made = nullptr;
    std::vector<Slot> fields;

    Slot* Field(std::string_view key, std::size_t at) {
        if (at < fields.size() && fields[at].key == key) return &fields[at];
        for (Slot& slot : fields)
            if (slot.key == key) return &slot;
        const FieldInfo* f = info->FindField(key);
        if (!f) return nullptr;
        fields.push_back(Slot{key, f, Json(), PlainValue(f->typeText)});
        return &fields.back();
    }

private:
    static bool PlainValue(std::string_view typeText) {
        for (std::string_view plain : {"System.Boolean", "System.Int32", "System.Single", "System.String", "Vector2",
                                       "Vector3", "Vector4", "Quaternion", "Color", "Enum"})
            if (typeText == plain) return true;
        return false;
    }
    // Writes a scalar, or a list of scalars of the same length, into `j`
    // without allocating; false when `j` has another form.
    static bool Overwrite(Json& j, const Value& v) {
        using Kind = JsonTree::Kind;
        switch (v.kind()) {
            case Kind::Bool:
                if (!j.is_boolean()) return false;
                j.get_ref<Json::boolean_t&>() = v.Bool();
                return true;
            case Kind::Integer:
                if (!j.is_number_integer() || j.is_number_unsigned()) return false;
                j.get_ref<Json::number_integer_t&>() = v.Integer();
                return true;
            case Kind::Unsigned:
                if (!j.is_number_unsigned()) return false;
                j.get_ref<Json::number_unsigned_t&>() = v.Unsigned();
                return true;
            case Kind::Float:
                if (!j.is_number_float()) return false;
                j.get_ref<Json::number_float_t&>() = v.Number();
                return true;
            case Kind::String:
                if (!j.is_string()) return false;
                j.get_ref<Json::string_t&>().assign(v.String());
                return true;
            case Kind::List: {
                if (!j.is_array() || j.size() != v.size()) return false;
                for (std::size_t i = 0; i < v.size(); ++i) {
                    const Value item = v.Item(i);
                    if (item.IsList() || item.IsObject() || !Overwrite(j[i], item)) return false;
                }
                return true;
            }
            default: return false;
        }
    }
};

struct PendingFields {
    Component* component;
    TypeEntry* type;
    Value fields;

    std::string where() const {
        return "object '" + PathOf(component->gameObject()->transform()) + "': component " + type->info->name;
    }
};

struct SceneBuild {
    // Every component's fields, in the order they come. Plain values are
    // read as their component is made, up to the first that fails (or is
    // unknown); from that component on, everything waits for the end, so
    // the fault reported is the one a reading of all fields at the end meets.
    std::vector<PendingFields> pending;
    static constexpr std::size_t kAllEarly = std::numeric_limits<std::size_t>::max();
    std::size_t earlyUntil = kAllEarly;  // the first component whose plain values wait too
    // Keys point into the document, which outlives the build.
    std::unordered_map<std::string_view, TypeEntry> types;

    TypeEntry* Type(std::string_view name) {
        auto it = types.find(name);
        if (it == types.end()) {
            const TypeInfo* info = TypeRegistry::Get().Find(name);
            const TypeInfo* made = info ? TypeRegistry::Get().Find(info->type) : nullptr;
            it = types.emplace(name, TypeEntry{info, made, {}}).first;
        }
        return &it->second;
    }
};

// A float of a list of numbers, as the value readers convert it; false when
// it does not fit (the readers then give the message).
bool QuickFloat(const Value& v, float& out) {
    if (!v.IsNumber()) return false;
    const double d = v.Number();
    if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
    out = static_cast<float>(d);
    return true;
}

bool QuickFloats(const Value& v, float* out, std::size_t n) {
    if (!v.IsList() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!QuickFloat(v.Item(i), out[i])) return false;
    return true;
}

// A position, rotation or scale: a list of numbers at once, any other form
// (and every fault) through the value readers.
template <class T>
bool ReadPlacement(T& out, const Value& v, std::string& err) {
    if constexpr (std::is_same_v<T, Quaternion>) {
        float q[4];
        if (v.size() == 4 && QuickFloats(v, q, 4)) {
            out = glm::normalize(Quaternion(q[3], q[0], q[1], q[2]));
            return true;
        }
        if (v.size() == 3 && QuickFloats(v, q, 3)) {
            out = Euler(q[0], q[1], q[2]);
            return true;
        }
    } else {
        if (QuickFloats(v, &out[0], 3)) return true;
    }
    NoObjects none;
    return Codec<T>::Read(out, v.ToJson(), none, err);
}

std::string KindOf(const Value& v) { return JsonKind(v.ToJson()); }

// The keys an object and a component may have.
enum class ObjectKey { kName, kTag, kLayer, kActive, kPosition, kRotation, kScale, kComponents, kChildren };
constexpr std::string_view kObjectKeys[] = {"name",     "tag",   "layer",      "active",  "position",
                                            "rotation", "scale", "components", "children"};
enum class ComponentKey { kType, kEnabled, kFields };
constexpr std::string_view kComponentKeys[] = {"type", "enabled", "fields"};

// The members of an object sorted onto the keys it may have, with the first
// key (in key order) that is none of them.
template <const auto& Names>
struct Keys {
    static constexpr std::size_t kCount = std::size(Names);
    std::optional<Value> values[kCount];
    std::optional<std::string_view> unknown;

    Keys() = default;
    explicit Keys(const Value& object) {
        for (std::size_t k = 0; k < object.size(); ++k) {
            const std::string_view key = object.Key(k);
            std::size_t at = 0;
            while (at < kCount && Names[at] != key) ++at;
            if (at < kCount) values[at] = object.Member(k);
            else if (!unknown) unknown = key;
        }
    }
    template <class E>
    const std::optional<Value>& Get(E key) const { return values[static_cast<std::size_t>(key)]; }
};

void ReadPlainValues(SceneBuild& build, std::size_t at) {
    const PendingFields& p = build.pending[at];
    void* self = p.type->info->self(p.component);
    NoObjects none;
    for (std::size_t k = 0; k < p.fields.size(); ++k) {
        TypeEntry::Slot* f = p.type->Field(p.fields.Key(k), k);
        std::string err;
        if (!f || (f->early && !f->field->fromJson(self, f->Holding(p.fields.Member(k)), none, err))) {
            build.earlyUntil = at;
            return;
        }
    }
}

bool BuildObject(const Value& j, Transform* parent, std::size_t index, int depth, SceneBuild& build,
                 std::string& error) {
    // Before the object has a name, say where it sits.
    const auto where = [&] {
        return parent ? "child " + std::to_string(index) + " of '" + PathOf(parent) + "'"
                      : "root object " + std::to_string(index);
    };
    if (depth > Content::kMaxObjectDepth) {
        error = where() + ": objects nest deeper than " + std::to_string(Content::kMaxObjectDepth) + " levels";
        return false;
    }
    if (!j.IsObject()) {
        error = where() + ": an object must be a JSON object, got " + KindOf(j);
        return false;
    }
    // One pass over the members (in key order, so the first unknown key
    // is the one reported).
    Keys<kObjectKeys> keys(j);
    const auto& nameIt = keys.Get(ObjectKey::kName);
    if (!nameIt || !nameIt->IsString() || nameIt->String().empty()) {
        error = where() + ": every object needs a \"name\" string";
        return false;
    }
    const std::string_view name = nameIt->String();
    const auto here = [&] {
        return parent ? PathOf(parent) + "/" + std::string(name) : std::string(name);
    };
    if (keys.unknown) {
        error = "object '" + here() + "': unknown key '" + std::string(*keys.unknown) + "'";
        return false;
    }
    GameObject* go = GameObject::Create(std::string(name), parent);
    std::string err;
    if (const auto& t = keys.Get(ObjectKey::kTag)) {
        if (!t->IsString()) { error = "object '" + here() + "': \"tag\" must be a string"; return false; }
        go->tag = std::string(t->String());
    }
    if (const auto& l = keys.Get(ObjectKey::kLayer)) {
        long long layer = 0;
        if (!l->IsInteger() || !JsonIntegerIn(l->ToJson(), 0, 31, layer, err)) {
            error = "object '" + here() + "': \"layer\" must be an int from 0 to 31";
            return false;
        }
        go->layer = static_cast<int>(layer);
    }
    if (const auto& a = keys.Get(ObjectKey::kActive)) {
        if (!a->IsBool()) { error = "object '" + here() + "': \"active\" must be a bool"; return false; }
        go->SetActive(a->Bool());
    }
    if (const auto& p = keys.Get(ObjectKey::kPosition); p && !ReadPlacement(go->transform()->localPosition, *p, err)) {
        error = "object '" + here() + "': position: " + err;
        return false;
    }
    if (const auto& r = keys.Get(ObjectKey::kRotation); r && !ReadPlacement(go->transform()->localRotation, *r, err)) {
        error = "object '" + here() + "': rotation: " + err;
        return false;
    }
    if (const auto& s = keys.Get(ObjectKey::kScale); s && !ReadPlacement(go->transform()->localScale, *s, err)) {
        error = "object '" + here() + "': scale: " + err;
        return false;
    }
    if (const auto& cs = keys.Get(ObjectKey::kComponents)) {
        if (!cs->IsList()) { error = "object '" + here() + "': \"components\" must be a list"; return false; }
        go->ReserveComponents(1 + cs->size());
        for (std::size_t ci = 0; ci < cs->size(); ++ci) {
            const Value c = cs->Item(ci);
            const Keys<kComponentKeys> ckeys = c.IsObject() ? Keys<kComponentKeys>(c) : Keys<kComponentKeys>();
            const auto& typeValue = ckeys.Get(ComponentKey::kType);
            if (!typeValue || !typeValue->IsString()) {
                error = "object '" + here() + "': every component needs a \"type\" string";
                return false;
            }
            const std::string_view type = typeValue->String();
            TypeEntry* entry = build.Type(type);
            const TypeInfo* info = entry->info;
            if (!info || !info->isComponent) {
                error = "object '" + here() + "': unknown component type '" + std::string(type) + "'";
                return false;
            }
            if (!info->create) {
                error = "object '" + here() + "': component type '" + std::string(type) + "' is abstract";
                return false;
            }
            if (info->type == std::type_index(typeid(Transform))) {
                error = "object '" + here() + "': every object has its one Transform; set \"position\", "
                        "\"rotation\" and \"scale\" on the object instead";
                return false;
            }
            if (ckeys.unknown) {
                error = "object '" + here() + "': component " + std::string(type) + ": unknown key '" +
                        std::string(*ckeys.unknown) + "' (field values go under \"fields\")";
                return false;
            }
            Component* comp = go->AttachComponent(info->create(), entry->made);
            if (const auto& e = ckeys.Get(ComponentKey::kEnabled)) {
                // Behaviours and colliders can start switched off.
                auto* b = dynamic_cast<Behaviour*>(comp);
                auto* col = dynamic_cast<Collider*>(comp);
                if (!e->IsBool() || (!b && !col)) {
                    error = "object '" + here() + "': component " + std::string(type) +
                            ": \"enabled\" must be a bool on a behaviour or a collider";
                    return false;
                }
                if (b) b->SetEnabled(e->Bool());
                else col->SetEnabled(e->Bool());
            }
            if (const auto& f = ckeys.Get(ComponentKey::kFields)) {
                if (!f->IsObject()) {
                    error = "object '" + here() + "': component " + std::string(type) + ": \"fields\" must be an object";
                    return false;
                }
                build.pending.push_back({comp, entry, *f});
                if (build.earlyUntil == SceneBuild::kAllEarly) ReadPlainValues(build, build.pending.size() - 1);
            }
        }
    }
    if (const auto& ch = keys.Get(ObjectKey::kChildren)) {
        if (!ch->IsList()) { error = "object '" + here() + "': \"children\" must be a list"; return false; }
        go->transform()->ReserveChildren(ch->size());
        for (std::size_t i = 0; i < ch->size(); ++i)
            if (!BuildObject(ch->Item(i), go->transform(), i, depth + 1, build, error)) return false;
    }
    return true;
}

bool BuildRoots(const std::vector<Value>& roots, const std::string& label, std::string& error) {
    SceneBuild build;
    for (std::size_t i = 0; i < roots.size(); ++i)
        if (!BuildObject(roots[i], nullptr, i, 1, build, error)) {
            error = label + ": " + error;
            return false;
        }
    // Fields last, so that references may point at any object of the scene.
    SceneContext ctx(*Engine::Current().sceneForNewObjects());
    // The components were made long before and lie apart: the memory of the
    // ones a few places ahead is asked for while the current one is read.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0, n = build.pending.size(); i < n; ++i) {
        if (i + kAhead < n) {
            const char* ahead = reinterpret_cast<const char*>(build.pending[i + kAhead].component);
            for (int line = 0; line < 4; ++line) __builtin_prefetch(ahead + 64 * line, 1);
        }
        const PendingFields& p = build.pending[i];
        const bool plainRead = i < build.earlyUntil;
        void* self = p.type->info->self(p.component);
        for (std::size_t k = 0; k < p.fields.size(); ++k) {
            const std::string_view key = p.fields.Key(k);
            TypeEntry::Slot* f = p.type->Field(key, k);
            if (!f) {
                error = label + ": " + p.where() + ": unknown field '" + std::string(key) + "'";
                return false;
            }
            if (plainRead && f->early) continue;
            std::string err;
            if (!f->field->fromJson(self, f->Holding(p.fields.Member(k)), ctx, err)) {
                error = label + ": " + p.where() + ": field '" + std::string(key) + "': " + err;
                return false;
            }
        }
    }
    return true;
}

std::vector<Value> ItemsOf(const Value& list) {
    std::vector<Value> items;
    items.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) items.push_back(list.Item(i));
    return items;
}

// The recursive builders keep one first error for the whole scene.
Outcome BuildAll(const std::vector<Value>& roots, const std::string& label) {
    std::string error;
    if (!BuildRoots(roots, label, error)) return Outcome::Failed(std::move(error));
    return Outcome::Done();
}

Outcome BuildSceneFrom(const Value& scene, const std::string& label) {
    const auto objects = scene.IsObject() ? scene.Find("objects") : std::nullopt;
    if (!objects || !objects->IsList())
        return Outcome::Failed(label + ": a scene is an object with an \"objects\" list");
    return BuildAll(ItemsOf(*objects), label);
}

}  // namespace

void Content::SetRoot(const std::filesystem::path& dir) { rootOverride() = dir; }

std::filesystem::path Content::Root() {
    if (!rootOverride().empty()) return rootOverride();
    if (const char* env = std::getenv("KELD_CONTENT_DIR"); env && *env) return env;
    return KELD_CONTENT_DIR;
}

namespace {
// Where a scene's file is, or why there is none.
struct SceneFileLookup {
    std::optional<std::filesystem::path> file;
    std::string error;
};

SceneFileLookup FindSceneFile(const std::string& name) {
    SceneFileLookup found;
    if (!SafeName(name)) {
        found.error = "'" + name + "' is not a valid scene name";
        return found;
    }
    std::filesystem::path file = Content::Root() / "scenes" / (name + ".json");
    if (!std::filesystem::is_regular_file(file)) {
        found.error = "there is no scene of that name (" + file.string() + ")";
        return found;
    }
    found.file = std::move(file);
    return found;
}
}  // namespace

void Content::Install(Engine& engine) {
    engine.SetSceneSource([](const std::string& name) { return BuildScene(name); },
                          [](const std::string& name) {
                              SceneFileLookup found = FindSceneFile(name);
                              return found.file ? Outcome::Done() : Outcome::Failed(std::move(found.error));
                          });
}

bool Content::HasScene(const std::string& name) { return FindSceneFile(name).file.has_value(); }

Outcome Content::BuildScene(const std::string& name) {
    SceneFileLookup found = FindSceneFile(name);
    if (!found.file) return Outcome::Failed(std::move(found.error));
    SceneFileRead read = ReadSceneFile(*found.file);
    if (read.trees.empty()) return Outcome::Failed(std::move(read.error));
    if (!read.rootLists) return BuildSceneFrom(read.trees.front().root(), found.file->string());
    std::vector<Value> roots;
    for (const JsonTree& part : read.trees) {
        const std::vector<Value> items = ItemsOf(part.root());
        roots.insert(roots.end(), items.begin(), items.end());
    }
    return BuildAll(roots, found.file->string());
}

Outcome Content::BuildSceneFromJson(const Json& scene, const std::string& label) {
    const JsonTree tree = JsonTree::FromJson(scene);
    return BuildSceneFrom(tree.root(), label);
}

AssetLoad LoadAssetByName(std::type_index type, std::string_view name) {
    AssetLoad load;
    auto key = std::make_pair(type, std::string(name));
    if (auto it = assetCache().find(key); it != assetCache().end()) {
        load.asset = it->second;
        return load;
    }
    const TypeInfo* info = TypeRegistry::Get().Find(type);
    if (!info || !info->createRecord) {
        load.error = "asset type is not registered";
        return load;
    }
    if (!SafeName(name)) {
        load.error = "'" + std::string(name) + "' is not a valid asset name";
        return load;
    }
    const auto file = Content::Root() / "resources" / (std::string(name) + ".json");
    if (!std::filesystem::is_regular_file(file)) {
        load.error = "no asset '" + std::string(name) + "' (" + file.string() + ")";
        return load;
    }
    JsonFileRead read = ReadJsonFile(file);
    if (!read.json) {
        load.error = std::move(read.error);
        return load;
    }
    const Json& j = *read.json;
    const Json* fields = &j;
    if (j.is_object() && j.contains("type")) {
        if (!j["type"].is_string() || j["type"].get<std::string>() != info->name) {
            load.error = file.string() + ": holds a " + j["type"].dump() + ", not a " + info->name;
            return load;
        }
        if (!j.contains("fields")) {
            load.error = file.string() + ": field values go under \"fields\"";
            return load;
        }
        fields = &j["fields"];
    }
    auto asset = info->createRecord();
    NoObjects none;
    std::string inner;
    if (!ReadRecordFields(*info, asset.get(), *fields, none, inner)) {
        load.error = file.string() + ": " + inner;
        return load;
    }
    assetCache()[key] = asset;
    load.asset = std::move(asset);
    return load;
}

void Resources::AddAsset(std::type_index type, std::string_view name, std::shared_ptr<void> asset) {
    assetCache()[std::make_pair(type, std::string(name))] = std::move(asset);
}

void Resources::ClearCache() { assetCache().clear(); }

}  // namespace keld
