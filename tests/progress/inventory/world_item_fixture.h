#pragma once
// A level scene for pickups, on a clock of 0.025 s frames (one flight step
// per frame):
//
//   VRMain ("Player", at the origin)
//     [0] Camera ("MainCamera", turned 90 degrees: it looks along +X)
//     [1] Inventory (InventoryController, AudioSource) > BagAnchor
//     [2] CarriedBag (the bag's carried object)
//   HintPanel (HintObject) > Title, Description, Single
//   QuestBook (QuestManager: "Gather wood" completes with one "PieceOfWood")
//   EventSystem (EventSystem, scripted pointer, physics raycaster)
//
// Items are made by MakeItem: Holder_<name> > <name>, with a box collider and
// an audio source, lying on the Z axis at the given distance from the player.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/events.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/render_settings.h"
#include "platform/ui.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/world_item.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"
#include "support/engine_fixture.h"
#include "support/scripted_pointer.h"

namespace keld::test {

class WorldItemFixture : public EngineTest {
protected:
    static constexpr float kDt = 0.025f;

    // Bag entries by index: what `inventoryItemNumber` points at.
    struct EntryText {
        const char* key;
        const char* title;
        const char* description;
    };
    static inline const std::vector<EntryText> kEntries = {
        {"Coins", "Coins", "Shiny."},
        {"PieceOfWood", "Piece of Wood", "Dry wood. enter Floats. enter Burns."},
        {"AncientCoins", "Ancient Coins", "Old money."},
        {"TornPaper", "Torn Paper", "A scrap."},
        {"Key", "Key", "Opens things."},
        {"MetalRope", "Metal Rope", "Strong."},
        {"Sand", "Sand", "Grainy."},
        {"TwoStones", "Two Stones", "Flint."},
        {"EmptyBottle", "Bottle", "Empty."},
        {"Wrench", "Wrench", "Turns bolts."},
        {"TolviteScroll", "Tolvite Scroll", "Runes."},
        {"MagicLamp", "Magic Lamp", "Glows."},
        {"OrbMagnet", "Orb Magnet", "Pulls orbs."},
    };
    static int EntryOf(const std::string& key) {
        for (std::size_t i = 0; i < kEntries.size(); ++i)
            if (key == kEntries[i].key) return static_cast<int>(i);
        ADD_FAILURE() << "no entry " << key;
        return 0;
    }

    void SetUp() override {
        EngineTest::SetUp();
        BuildScene();
    }

    void BuildScene(bool withBagOnChild1 = true) {
        inv = nullptr;  // a rebuild drops the last scene's objects
        quests = nullptr;
        engine->BeginScene("Level");
        rig = GameObject::Create("VRMain");
        rig->tag = "Player";
        cam = GameObject::Create("Camera", rig->transform());
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform()->localRotation = Euler(0.0f, 90.0f, 0.0f);
        invObject = GameObject::Create(withBagOnChild1 ? "Inventory" : "Hands", rig->transform());
        invObject->transform()->localPosition = Vector3(0.0f, 1.0f, 0.0f);
        GameObject::Create("BagAnchor", invObject->transform());
        carried = GameObject::Create("CarriedBag", rig->transform());
        carried->transform()->localPosition = Vector3(-1.0f, 1.5f, 0.5f);
        if (withBagOnChild1) {
            invObject->AddComponent<AudioSource>();
            inv = invObject->AddComponent<InventoryController>();
            for (const EntryText& e : kEntries) {
                InventoryItem item;
                item.itemName = e.title;
                item.itemDescription = e.description;
                item.itemSceneObjectName = e.key;
                inv->inventoryItems.push_back(item);
            }
            inv->localMenuObjects = {carried};
        }

        GameObject* panel = GameObject::Create("HintPanel");
        hint = panel->AddComponent<HintObject>();
        title = GameObject::Create("Title", panel->transform())->AddComponent<Text>();
        description = GameObject::Create("Description", panel->transform())->AddComponent<Text>();
        single = GameObject::Create("Single", panel->transform())->AddComponent<Text>();
        hint->hintSingleMessage = single;
        hint->inventory = inv;

        if (inv) {
            GameObject* book = GameObject::Create("QuestBook");
            quests = book->AddComponent<QuestManager>();
            quests->quests = std::make_shared<Quests>();
            QuestRequiredObjects wood;
            wood.questName = "Gather wood";
            wood.finishItems = {QuestRequiredItem{"PieceOfWood", 1}};
            quests->quests->questsInfo.push_back(wood);
            quests->inventory = inv;
        }

        GameObject* es = GameObject::Create("EventSystem");
        es->AddComponent<EventSystem>();
        pointer = es->AddComponent<ScriptedPointerModule>();
        es->AddComponent<PhysicsRaycaster>();
        engine->EndScene();
        Frame(kDt);  // start steps
    }

    // An item lying at (0, 0, distance) under its holder. `configure` runs
    // before the item is first enabled, the way a load restores fields.
    template <class T>
    T* MakeItem(const std::string& name, const std::string& entryKey, float distance,
                const std::function<void(T&)>& configure = {}) {
        GameObject* holderObject = GameObject::Create("Holder_" + name);
        holderObject->SetActive(false);
        holderObject->transform()->SetPosition(Vector3(0.0f, 0.0f, distance));
        GameObject* go = GameObject::Create(name, holderObject->transform());
        go->AddComponent<BoxCollider>();
        go->AddComponent<AudioSource>();
        T* item = go->AddComponent<T>();
        item->inventoryItemNumber = EntryOf(entryKey);
        if (configure) configure(*item);
        holderObject->SetActive(true);
        Frame(kDt);  // the item starts
        return item;
    }

    static GameObject* Holder(const WorldItem* item) { return item->transform()->parent()->gameObject(); }

    void Aim(const Component* target) {
        pointer->PointAt(rig->transform()->position(), target->transform()->position());
        Frame(kDt);
    }
    void AimAway() {
        pointer->PointAt(rig->transform()->position(), Vector3(0.0f, 100.0f, 0.0f));
        Frame(kDt);
    }
    // A trigger press on whatever the pointer rests on; the frame it lands in.
    void Press() {
        pointer->Press();
        pointer->Release();
        Frame(kDt);
    }
    // The pointer comes to rest on the item and presses once.
    void AimAndPress(const Component* target) {
        Aim(target);
        Press();
    }
    // Frames until the flight of 123 steps has surely ended.
    void FinishFlight() {
        for (int i = 0; i < 130; ++i) Frame(kDt);
    }

    int Count(const std::string& key) const {
        for (const auto& e : inv->inventoryItems)
            if (e.itemSceneObjectName == key) return e.hasItem ? e.numberOfItems : 0;
        return -1;
    }

    GameObject* rig = nullptr;
    GameObject* cam = nullptr;
    GameObject* invObject = nullptr;
    GameObject* carried = nullptr;
    InventoryController* inv = nullptr;
    HintObject* hint = nullptr;
    Text* title = nullptr;
    Text* description = nullptr;
    Text* single = nullptr;
    QuestManager* quests = nullptr;
    ScriptedPointerModule* pointer = nullptr;
};

}  // namespace keld::test
