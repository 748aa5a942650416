#include "platform/content.h"

#include "keld_paths.h"

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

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

// A JSON file read whole, or why it could not be.
struct JsonFileRead {
    std::optional<Json> json;
    std::string error;
};

JsonFileRead ReadJsonFile(const std::filesystem::path& file) {
    JsonFileRead read;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        read.error = file.string() + ": cannot be read";
        return read;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // Every fault of the parser (a syntax error, a number too large for a
    // double, ...) is reported against the file.
    try {
        read.json = Json::parse(ss.str());
    } catch (const Json::exception& e) {
        read.error = file.string() + ": malformed JSON: " + e.what();
    }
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

struct PendingFields {
    Component* component;
    const TypeInfo* type;
    const Json* fields;

    std::string where() const {
        return "object '" + PathOf(component->gameObject()->transform()) + "': component " + type->name;
    }
};

bool BuildObject(const Json& j, Transform* parent, std::size_t index, int depth, std::vector<PendingFields>& pending,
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
    if (!j.is_object()) {
        error = where() + ": an object must be a JSON object, got " + JsonKind(j);
        return false;
    }
    auto nameIt = j.find("name");
    if (nameIt == j.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
        error = where() + ": every object needs a \"name\" string";
        return false;
    }
    const std::string name = nameIt->get<std::string>();
    const auto here = [&] {
        return parent ? PathOf(parent) + "/" + name : name;
    };
    static const char* known[] = {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) {
            error = "object '" + here() + "': unknown key '" + it.key() + "'";
            return false;
        }
    }
    GameObject* go = GameObject::Create(name, parent);
    NoObjects none;
    std::string err;
    if (auto t = j.find("tag"); t != j.end()) {
        if (!t->is_string()) { error = "object '" + here() + "': \"tag\" must be a string"; return false; }
        go->tag = t->get<std::string>();
    }
    if (auto l = j.find("layer"); l != j.end()) {
        long long layer = 0;
        if (!l->is_number_integer() || !JsonIntegerIn(*l, 0, 31, layer, err)) {
            error = "object '" + here() + "': \"layer\" must be an int from 0 to 31";
            return false;
        }
        go->layer = static_cast<int>(layer);
    }
    if (auto a = j.find("active"); a != j.end()) {
        if (!a->is_boolean()) { error = "object '" + here() + "': \"active\" must be a bool"; return false; }
        go->SetActive(a->get<bool>());
    }
    if (auto p = j.find("position"); p != j.end() && !Codec<Vector3>::Read(go->transform()->localPosition, *p, none, err)) {
        error = "object '" + here() + "': position: " + err;
        return false;
    }
    if (auto r = j.find("rotation"); r != j.end() && !Codec<Quaternion>::Read(go->transform()->localRotation, *r, none, err)) {
        error = "object '" + here() + "': rotation: " + err;
        return false;
    }
    if (auto s = j.find("scale"); s != j.end() && !Codec<Vector3>::Read(go->transform()->localScale, *s, none, err)) {
        error = "object '" + here() + "': scale: " + err;
        return false;
    }
    if (auto cs = j.find("components"); cs != j.end()) {
        if (!cs->is_array()) { error = "object '" + here() + "': \"components\" must be a list"; return false; }
        for (const auto& c : *cs) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                error = "object '" + here() + "': every component needs a \"type\" string";
                return false;
            }
            const std::string type = c["type"].get<std::string>();
            const TypeInfo* info = TypeRegistry::Get().Find(type);
            if (!info || !info->isComponent) {
                error = "object '" + here() + "': unknown component type '" + type + "'";
                return false;
            }
            if (!info->create) {
                error = "object '" + here() + "': component type '" + type + "' is abstract";
                return false;
            }
            if (info->type == std::type_index(typeid(Transform))) {
                error = "object '" + here() + "': every object has its one Transform; set \"position\", "
                        "\"rotation\" and \"scale\" on the object instead";
                return false;
            }
            for (auto it = c.begin(); it != c.end(); ++it)
                if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields") {
                    error = "object '" + here() + "': component " + type + ": unknown key '" + it.key() +
                            "' (field values go under \"fields\")";
                    return false;
                }
            Component* comp = go->AttachComponent(info->create());
            if (auto e = c.find("enabled"); e != c.end()) {
                // Behaviours and colliders can start switched off.
                auto* b = dynamic_cast<Behaviour*>(comp);
                auto* col = dynamic_cast<Collider*>(comp);
                if (!e->is_boolean() || (!b && !col)) {
                    error = "object '" + here() + "': component " + type +
                            ": \"enabled\" must be a bool on a behaviour or a collider";
                    return false;
                }
                if (b) b->SetEnabled(e->get<bool>());
                else col->SetEnabled(e->get<bool>());
            }
            if (auto f = c.find("fields"); f != c.end()) {
                if (!f->is_object()) {
                    error = "object '" + here() + "': component " + type + ": \"fields\" must be an object";
                    return false;
                }
                pending.push_back({comp, info, &*f});
            }
        }
    }
    if (auto ch = j.find("children"); ch != j.end()) {
        if (!ch->is_array()) { error = "object '" + here() + "': \"children\" must be a list"; return false; }
        for (std::size_t i = 0; i < ch->size(); ++i)
            if (!BuildObject((*ch)[i], go->transform(), i, depth + 1, pending, error)) return false;
    }
    return true;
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
    engine.SetSceneSource([](const std::string& name, std::string& error) { return BuildScene(name, error); },
                          [](const std::string& name, std::string& error) {
                              SceneFileLookup found = FindSceneFile(name);
                              if (!found.file) error = std::move(found.error);
                              return found.file.has_value();
                          });
}

bool Content::HasScene(const std::string& name) { return FindSceneFile(name).file.has_value(); }

bool Content::BuildScene(const std::string& name, std::string& error) {
    SceneFileLookup found = FindSceneFile(name);
    if (!found.file) {
        error = std::move(found.error);
        return false;
    }
    JsonFileRead read = ReadJsonFile(*found.file);
    if (!read.json) {
        error = std::move(read.error);
        return false;
    }
    return BuildSceneFromJson(*read.json, found.file->string(), error);
}

bool Content::BuildSceneFromJson(const Json& scene, const std::string& label, std::string& error) {
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
        error = label + ": a scene is an object with an \"objects\" list";
        return false;
    }
    std::vector<PendingFields> pending;
    const Json& objects = scene["objects"];
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (!BuildObject(objects[i], nullptr, i, 1, pending, error)) {
            error = label + ": " + error;
            return false;
        }
    // Fields last, so that references may point at any object of the scene.
    SceneContext ctx(*Engine::Current().sceneForNewObjects());
    for (const auto& p : pending) {
        void* self = p.type->self(p.component);
        for (auto it = p.fields->begin(); it != p.fields->end(); ++it) {
            const FieldInfo* f = p.type->FindField(it.key());
            if (!f) {
                error = label + ": " + p.where() + ": unknown field '" + it.key() + "'";
                return false;
            }
            std::string err;
            if (!f->fromJson(self, it.value(), ctx, err)) {
                error = label + ": " + p.where() + ": field '" + it.key() + "': " + err;
                return false;
            }
        }
    }
    return true;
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
