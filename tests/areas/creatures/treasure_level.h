/*
 * Builds a scene in code and lets a test act on its bag and quest book. Load registers Build as
 * the scene's builder, loads the scene and steps one frame; after that the member pointers refer
 * to its objects. Give, Hold, Count and Called all work through those shared pointers, so Load has
 * to come before them.
 */
#pragma once
// A small level for the treasure puzzles: the rig "VRMain" (tagged "Player",
// with a body sphere that trigger volumes see, its hub, fade and camera), a
// bag with one entry per item, the quest book's manager and "EventSystem".
// A test adds its own puzzle objects in `extra`, before the scene's wake.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/game_controller.h"
#include "frame/vr_camera_fade.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/render_settings.h"
#include "platform/ui.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"
#include "support/bag_parts.h"
#include "support/engine_fixture.h"

namespace keld::test {

class TreasureLevel : public EngineTest {
protected:
    void Load(const std::vector<std::string>& items, const std::function<void()>& extra) {
        // The list and the function are captured by value, so the builder does not depend on
        // Load's arguments staying alive. The fixture itself is captured as a plain pointer and
        // must outlive the scene.
        engine->AddScene("Quarnel", [this, items, extra] { Build(items, extra); });
        engine->LoadScene("Quarnel");
        Frame();
    }

    static AudioClipRef Clip(const std::string& name, float length) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        clip->length = length;
        return clip;
    }
    static Transform* At(const char* name, Vector3 position, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->SetPosition(position);
        return go->transform();
    }
    bool Called(const std::string& trigger) const {
        for (const std::string& t : quests->calledTriggers)
            if (t == trigger) return true;
        return false;
    }
    // There are three answers: -1 when the bag has no entry of that name, 0 when the entry exists
    // but is not owned, whatever number it stores, and otherwise the stored number. A test that
    // expects 0 therefore also proves that the item is listed.
    int Count(const std::string& item) const {
        for (const InventoryItem& e : inv->inventoryItems)
            if (e.itemSceneObjectName == item) return e.hasItem ? e.numberOfItems : 0;
        return -1;
    }
    void Give(const std::string& item) { inv->AddItem(item, 1, false); }
    // Given and taken into the hand from the bag.
    void Hold(const std::string& item) {
        Give(item);
        // The icons come from the names given to Load. For a name that is not in the map, at()
        // throws instead of selecting a null icon.
        inv->SelectedItem(icons.at(item));
    }

    GameObject* rig = nullptr;
    GameObject* cam = nullptr;
    GameController* hub = nullptr;
    VRCameraFade* fade = nullptr;
    InventoryController* inv = nullptr;
    QuestManager* quests = nullptr;
    GameObject* eventSystem = nullptr;
    std::map<std::string, GameObject*> icons;

private:
    // The order follows what each part needs: the rig and camera are parents for the rest, the hub
    // exists before WireBag takes it, and the bag before AddQuestBook. Every run assigns the
    // pointers anew.
    void Build(const std::vector<std::string>& items, const std::function<void()>& extra) {
        rig = GameObject::Create("VRMain");
        rig->tag = "Player";
        auto* body = rig->AddComponent<SphereCollider>();
        body->isTrigger = true;
        body->radius = 0.25f;
        cam = GameObject::Create("Camera", rig->transform());
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform()->localPosition = Vector3(0.0f, 1.6f, 0.0f);
        fade = rig->AddComponent<VRCameraFade>();
        fade->m_FadeImage = GameObject::Create("FadeImage", cam->transform())->AddComponent<Image>();
        hub = rig->AddComponent<GameController>();
        hub->camFade = fade;
        hub->messageText = GameObject::Create("MessageText", cam->transform())->AddComponent<TextMesh>();

        GameObject* invObject = GameObject::Create("Inventory", rig->transform());
        inv = invObject->AddComponent<InventoryController>();
        GameObject* bag = GameObject::Create("Bag", invObject->transform());
        GameObject* layout = GameObject::Create("InventoryLayout", bag->transform());
        for (const std::string& name : items) AddShownIcon(inv, layout->transform(), name, icons);
        GameObject* gaze = GameObject::Create("GazeHolder", cam->transform());
        WireBag(inv, bag, GameObject::Create("CarriedBag", rig->transform()), gaze, hub);

        quests = AddQuestBook(inv);

        eventSystem = GameObject::Create("EventSystem");
        hub->eventSystem = eventSystem->AddComponent<EventSystem>();
        // Runs last so that the test's objects can refer to the rig, hub, bag and quests. An empty
        // function is skipped, because calling one would throw.
        if (extra) extra();
    }
};

}  // namespace keld::test
