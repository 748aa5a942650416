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
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>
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

    // Saves and loads keep the order of the scene's saved objects by name,
    // and the warnings of their shared tags, for as long as the objects'
    // names and entry counts stay as they were. This forgets them (tests
    // that compare with a save or load that starts from nothing).
    static void DropKept();

private:
    void LoadSceneFile();
    Routine HeadsetWatch();
};

namespace save_manager_detail {
// What a walk over a scene works out once per component type, by the type's
// identity. A scene has few types, so they sit in one small flat table,
// probed in order.
template <class Value>
class TypeMemo {
public:
    // The entry of `type`, and whether it was just made (value-initialised).
    std::pair<Value*, bool> Of(const std::type_info& type) {
        if ((count_ + 1) * 2 > slots_.size()) grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = slotOf(&type) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.type == &type) return {&slot.value, false};
            if (!slot.type) {
                slot.type = &type;
                ++count_;
                return {&slot.value, true};
            }
        }
    }

private:
    struct Slot {
        const std::type_info* type = nullptr;
        Value value{};
    };
    static std::size_t slotOf(const std::type_info* type) {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(type) >> 3) * 0x9E3779B97F4A7C15ull >> 32);
    }
    void grow() {
        std::vector<Slot> old(std::max<std::size_t>(16, slots_.size() * 2));
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (Slot& slot : old) {
            if (!slot.type) continue;
            std::size_t at = slotOf(slot.type) & mask;
            while (slots_[at].type) at = (at + 1) & mask;
            slots_[at] = std::move(slot);
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

// Appends the components of type T of `go` and of its children, depth first.
// Whether a component type is a T is asked once per type: a failed
// dynamic_cast compares type names, and most components of a scene are not.
template <class T>
void CollectInChildren(const GameObject& go, TypeMemo<bool>& isT, std::vector<T*>& found) {
    for (const auto& component : go.components()) {
        if (component->destroyPending()) continue;
        const Component& object = *component;
        const auto [isOne, added] = isT.Of(typeid(object));
        if (added) *isOne = dynamic_cast<T*>(component.get()) != nullptr;
        if (*isOne) found.push_back(dynamic_cast<T*>(component.get()));
    }
    for (Transform* child : go.transform()->children()) CollectInChildren(*child->gameObject(), isT, found);
}
}  // namespace save_manager_detail

template <class T>
std::vector<T*> KeldSaveManager::FindObjectsOfTypeAll() {
    std::vector<T*> found;
    save_manager_detail::TypeMemo<bool> isT;
    for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects())
        save_manager_detail::CollectInChildren(*root, isT, found);
    return found;
}

}  // namespace keld
