#pragma once
// The save manager of a level scene. It writes the scene's save file
// ("<scene>.txt") on request and when the application quits or pauses or the
// headset is taken off, and reads it back in its wake step, before any
// component of the scene starts: the fields that scene objects list in
// their KeldSavedItem, the characters' conversation progress, the bag, the
// quests and the quest-book map. Then it raises OnKeldLoaded.
//
// The file holds "UsingNewSaveMethod" first, then, object by object in name
// order, N + "SceneObjectName", N + "ObjectsToSaveCount", the four texts of
// each entry (N + i + "variableName", "variableType", "variableValue",
// "variableScript"), and the character, bag, quest and map blocks, each
// behind its marker tag (N + "hasNPC", "hasInventory", "hasQuests",
// "hasMap"); a character saved inside a give or take step also has
// N + "npcItemsDoneInStep", how many of that step's items it has handled.
// Files written before "UsingNewSaveMethod" existed are read in
// their own, older layout.
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/engine.h"
#include "frame/layer_hooks.h"
#include "platform/events.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

// A component whose saved fields have to take effect at once, also while its
// object is inactive (no wake, enable or load announcement reaches it then,
// for instance under the closed bag). The save manager calls it once every
// field of the file is applied, before OnKeldLoaded.
class AppliesSavedFields {
public:
    virtual ~AppliesSavedFields() = default;
    virtual void ApplySavedFields() = 0;
};

class KeldSaveManager : public SceneSaver {
public:
    // The load announcement's listeners take no arguments and return nothing.
    using OnKeldLoadedAction = void();
    // Raised once after a save file has been applied; not raised when the
    // scene has no file.
    static StaticEvent<> OnKeldLoaded;
    // The scene's manager, set at the very end of its wake step (and
    // registered there as the scene's saver).
    static Ref<KeldSaveManager> instance;

    // Every component of type T under the root objects of the active scene,
    // inactive ones included, root by root in scene order.
    template <class T>
    static std::vector<T*> FindObjectsOfTypeAll();

    void Awake() override;
    void OnApplicationQuit() override;
    void OnApplicationPause(bool pause) override;

    // Writes the active scene's file. It uses no state of the manager.
    void Save() override;
    // The same. The file on disk changes only when the whole save succeeds;
    // false (logged) when nothing was written. Without `flushToDisk` the new
    // file is not synced to the disk before it replaces the old one (still
    // whole after a crash of the program, not after a power cut).
    [[nodiscard]] bool Save(bool flushToDisk) override;

private:
    void LoadSceneFile();
    Routine HeadsetWatch();
};

namespace save_manager_detail {
// Appends the components of type T of `go` and of its children, depth first.
// Whether a component type is a T is asked once per type: a failed
// dynamic_cast compares type names, and most components of a scene are not.
template <class T>
void CollectInChildren(const GameObject& go, std::unordered_map<const std::type_info*, bool>& isT,
                       std::vector<T*>& found) {
    for (const auto& component : go.components()) {
        if (component->destroyPending()) continue;
        const Component& object = *component;
        const auto [at, added] = isT.try_emplace(&typeid(object), false);
        if (added) at->second = dynamic_cast<T*>(component.get()) != nullptr;
        if (at->second) found.push_back(dynamic_cast<T*>(component.get()));
    }
    for (Transform* child : go.transform()->children()) CollectInChildren(*child->gameObject(), isT, found);
}
}  // namespace save_manager_detail

template <class T>
std::vector<T*> KeldSaveManager::FindObjectsOfTypeAll() {
    std::vector<T*> found;
    std::unordered_map<const std::type_info*, bool> isT;
    for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
        save_manager_detail::CollectInChildren(*root, isT, found);
    return found;
}

}  // namespace keld
