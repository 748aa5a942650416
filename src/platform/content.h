#pragma once
// Scenes and assets read from JSON files under the content folder:
//   content/scenes/<Name>.json     a scene, loaded by name
//   content/resources/<Name>.json  an asset (a registered record), loaded by name
// The format is written up in docs/content.md.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/engine.h"
#include "platform/registry.h"

namespace keld {

class Content {
public:
    // Objects nest at most this many levels deep (a root object is level 1);
    // a scene nested deeper is refused.
    static constexpr int kMaxObjectDepth = 100;

    // The content folder: set here, else $KELD_CONTENT_DIR, else the source tree's content/.
    static void SetRoot(const std::filesystem::path& dir);
    static std::filesystem::path Root();
    // Makes the engine load scenes that are not made in code from content files.
    static void Install(Engine& engine);
    // Builds the objects of a scene file into the scene being loaded.
    static Outcome BuildScene(const std::string& name);
    // Same, from JSON already read; `label` names the source in errors.
    static Outcome BuildSceneFromJson(const Json& scene, const std::string& label);
    // True when content/scenes/<name>.json exists.
    static bool HasScene(const std::string& name);
};

struct Resources {
    // The asset of type T named `name`, read once and shared; null (and a log line) when missing or bad.
    template <class T>
    static std::shared_ptr<T> Load(std::string_view name) {
        AssetLoad load = LoadAssetByName(std::type_index(typeid(T)), name);
        if (!load.asset) {
            LogError("Resources.Load(\"" + std::string(name) + "\"): " + load.error);
            return nullptr;
        }
        return std::static_pointer_cast<T>(std::move(load.asset));
    }
    // Registers an asset made in code under a name (tests).
    template <class T>
    static void Add(std::string_view name, std::shared_ptr<T> asset) {
        AddAsset(std::type_index(typeid(T)), name, std::static_pointer_cast<void>(std::move(asset)));
    }
    static void AddAsset(std::type_index type, std::string_view name, std::shared_ptr<void> asset);
    static void ClearCache();
};

}  // namespace keld
