#pragma once
// The fountain area of a level, made in code as a scene that reloads by name:
//
//   VRMain ("Player", GameController)   at the origin unless a test moves it
//     Camera ("MainCamera") > MessageText
//     Inventory (InventoryController, KeldSavedItem) > Bag > InventoryLayout > icons
//     CarriedBag
//   HintPanel (HintObject) > Title, Description, Single
//   QuestBook (QuestManager, KeldSavedItem)
//   Fountain (WaterFountain, BoxCollider, AudioSource)        at (0, 0, 30)
//   KeyHolder > Key (ChestKey, BoxCollider), KeyLOD            at (30, 0, 0)
//   Chest (Chest, BoxCollider, Animator, AudioSource, KeldSavedItem)  at (-30, 0, 0)
//     ChestCopy (Animator, ChestLODController), inactive
//   Stones (HotRocks, BoxCollider, AudioSource) > Steam, SteamBurst    at (0, 0, -30)
//   SaveManager (KeldSaveManager)
//
// Each object lies 30 units from the others, so the player is within reach
// of one at a time. Pointer events go straight to an object, as the event
// system sends them to whatever the pointer ray hits.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "areas/creatures/chest.h"
#include "areas/creatures/chest_key.h"
#include "areas/creatures/chest_lod_controller.h"
#include "areas/creatures/hot_rocks.h"
#include "areas/creatures/water_fountain.h"
#include "frame/game_controller.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/render.h"
#include "platform/render_settings.h"  // Camera
#include "platform/ui.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/world_item_lod_controller.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"
#include "progress/save/keld_saved_item.h"
#include "support/bag_parts.h"
#include "support/engine_fixture.h"

namespace keld::test {

// Authored set-up of the area, read each time the scene is made.
struct FountainArea {
    bool needsKey = true;
    bool hasItem = true;
    bool fragmentTaken = false;
    bool isCooled = false;
    float unlockSeconds = 2.0f;
    Color cooledColor{0.2f, 0.4f, 0.6f, 1.0f};
    std::function<void()> extra = nullptr;  // more objects, before the wake steps
};

class FountainAreaTest : public EngineTest {
protected:
    static inline const std::vector<std::string> kItems = {"Coins",       "PieceOfWood", "WetWood", "EmptyBottle",
                                                           "WaterBottle", "Key",         "OrbMagnet"};
    static constexpr int kKeyEntry = 5;
    static inline const Vector3 kFountainAt{0.0f, 0.0f, 30.0f};
    static inline const Vector3 kKeyAt{30.0f, 0.0f, 0.0f};
    static inline const Vector3 kChestAt{-30.0f, 0.0f, 0.0f};
    static inline const Vector3 kStonesAt{0.0f, 0.0f, -30.0f};

    void SetUp() override {
        EngineTest::SetUp();
        keyMat = std::make_shared<Material>();
        keyMat->name = "KeyGlow";
        stonesMat = std::make_shared<Material>();
        stonesMat->name = "Volcano";
    }

    // Registers the scene and loads it; Load() again makes it anew from the save file.
    void Load(const FountainArea& area = {}) {
        area_ = area;
        engine->AddScene("Quarnel", [this] { Build(); });
        engine->LoadScene("Quarnel");
        Frame();  // start steps
    }

    // ---- the player ----

    // Puts the player `distance` units from `target`, along the world X axis.
    void PlayerAt(const Vector3& target, float distance) {
        rig->transform()->SetPosition(target + Vector3(distance, 0.0f, 0.0f));
    }
    // Takes the item's icon into the hand, from the open bag.
    void Hold(const std::string& item) { inv->SelectedItem(Icon(item)); }
    void Give(const std::string& item, int count = 1) { inv->AddItem(item, count, false); }
    int Count(const std::string& item) const {
        for (const InventoryItem& e : inv->inventoryItems)
            if (e.itemSceneObjectName == item) return e.hasItem ? e.numberOfItems : 0;
        return -1;
    }

    // One pointer event, as the event system sends it to the object hit.
    static void Send(GameObject* go, EventTriggerType kind) {
        PointerEventData data;
        ExecuteEvents::Execute(go, data, kind);
    }
    // The pointer comes onto the object and presses on it.
    static void PointAndPress(GameObject* go) {
        Send(go, EventTriggerType::PointerEnter);
        Send(go, EventTriggerType::PointerDown);
    }

    // ---- what the player sees ----

    std::string Message() const { return hub->messageText->text; }
    std::string Hint() const {
        if (hint->transform()->localScale == kZero) return "";
        return title->text + "|" + description->text + "|" + single->text;
    }
    const std::vector<std::string>& Triggers() const { return quests->calledTriggers; }
    static std::string LastClip(const AudioSource* source) {
        return source->history().empty() ? "" : source->history().back().clip;
    }

    static AudioClipRef Clip(const std::string& name, float length) {
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        c->length = length;
        return c;
    }
    GameObject* Icon(const std::string& name) const { return icons.at(name); }

    FountainArea area_;
    MaterialRef keyMat;
    MaterialRef stonesMat;
    std::map<std::string, GameObject*> icons;
    GameObject* rig = nullptr;
    GameController* hub = nullptr;
    InventoryController* inv = nullptr;
    GameObject* hint = nullptr;
    Text* title = nullptr;
    Text* description = nullptr;
    Text* single = nullptr;
    QuestManager* quests = nullptr;
    WaterFountain* fountain = nullptr;
    AudioSource* fountainAud = nullptr;
    GameObject* keyHolder = nullptr;
    ChestKey* key = nullptr;
    Chest* chest = nullptr;
    Animator* chestAnim = nullptr;
    AudioSource* chestAud = nullptr;
    GameObject* chestCopy = nullptr;
    Animator* copyAnim = nullptr;
    HotRocks* stones = nullptr;
    AudioSource* stonesAud = nullptr;
    ParticleSystem* steam = nullptr;
    ParticleSystem* steamBurst = nullptr;
    KeldSaveManager* manager = nullptr;

private:
    void Build() {
        // The player rig, its bag and the hint panel.
        rig = GameObject::Create("VRMain");
        rig->tag = "Player";
        GameObject* cam = GameObject::Create("Camera", rig->transform());
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        auto* message = GameObject::Create("MessageText", cam->transform())->AddComponent<TextMesh>();
        hub = rig->AddComponent<GameController>();
        hub->messageText = message;

        GameObject* invObject = GameObject::Create("Inventory", rig->transform());
        invObject->AddComponent<AudioSource>();
        inv = invObject->AddComponent<InventoryController>();
        invObject->AddComponent<KeldSavedItem>();
        GameObject* bag = GameObject::Create("Bag", invObject->transform());
        GameObject* layout = GameObject::Create("InventoryLayout", bag->transform());
        icons.clear();
        for (const std::string& name : kItems) {
            GameObject* icon = GameObject::Create(name, layout->transform());
            icon->AddComponent<BoxCollider>();
            icons[name] = icon;
            InventoryItem entry;
            entry.itemName = name + " title";
            entry.itemDescription = name + " description";
            entry.itemSceneObjectName = name;
            inv->inventoryItems.push_back(entry);
        }
        GameObject* carried = GameObject::Create("CarriedBag", rig->transform());
        GameObject* gaze = GameObject::Create("GazeHolder", cam->transform());
        WireBag(inv, bag, carried, gaze, hub);

        hint = GameObject::Create("HintPanel");
        title = GameObject::Create("Title", hint->transform())->AddComponent<Text>();
        description = GameObject::Create("Description", hint->transform())->AddComponent<Text>();
        single = GameObject::Create("Single", hint->transform())->AddComponent<Text>();
        auto* panel = hint->AddComponent<HintObject>();
        panel->inventory = inv;
        panel->hintSingleMessage = single;
        hint->transform()->localScale = kZero;

        quests = AddQuestBook(inv);
        quests->gameObject()->AddComponent<KeldSavedItem>();

        // The fountain.
        GameObject* fountainObject = GameObject::Create("Fountain");
        fountainObject->transform()->SetPosition(kFountainAt);
        fountainObject->AddComponent<BoxCollider>();
        fountainAud = fountainObject->AddComponent<AudioSource>();
        fountain = fountainObject->AddComponent<WaterFountain>();
        fountain->hintObj = hint;
        fountain->bottleFilled = Clip("BottleFilled", 1.0f);

        // The key in its water, with the companion that hides it once taken.
        keyHolder = GameObject::Create("KeyHolder");
        keyHolder->transform()->SetPosition(kKeyAt);
        GameObject* keyObject = GameObject::Create("Key", keyHolder->transform());
        keyObject->AddComponent<BoxCollider>();
        key = keyObject->AddComponent<ChestKey>();
        key->inventoryItemNumber = kKeyEntry;
        key->mat = keyMat;
        keyObject->AddComponent<KeldSavedItem>()->objectsToSave = {
            {"inInventory", "System.Boolean", "False", "ChestKey"}};
        GameObject* keyLod = GameObject::Create("KeyLOD", keyHolder->transform());
        keyLod->AddComponent<WorldItemLODController>()->script = key;

        // The chest and its level-of-detail copy.
        GameObject* chestObject = GameObject::Create("Chest");
        chestObject->transform()->SetPosition(kChestAt);
        chestObject->AddComponent<BoxCollider>();
        chestAnim = chestObject->AddComponent<Animator>();
        chestAud = chestObject->AddComponent<AudioSource>();
        chest = chestObject->AddComponent<Chest>();
        chest->needsKey = area_.needsKey;
        chest->hasItem = area_.hasItem;
        chest->gameScript = hub;
        chest->myAnim = chestAnim;
        chest->chestOpen = Clip("ChestOpen", 1.0f);
        chest->chestUnlock = Clip("ChestUnlock", area_.unlockSeconds);
        chestObject->AddComponent<KeldSavedItem>()->objectsToSave = {{"isOpened", "System.Boolean", "False", "Chest"}};
        chestCopy = GameObject::Create("ChestCopy", chestObject->transform());
        copyAnim = chestCopy->AddComponent<Animator>();
        auto* mirror = chestCopy->AddComponent<ChestLODController>();
        mirror->chest = chest;
        mirror->anim = copyAnim;
        chestCopy->SetActive(false);

        // The hot stones.
        GameObject* stonesObject = GameObject::Create("Stones");
        stonesObject->transform()->SetPosition(kStonesAt);
        stonesObject->AddComponent<BoxCollider>();
        stonesAud = stonesObject->AddComponent<AudioSource>();
        stonesAud->clip = Clip("Steam", 20.0f);
        steam = GameObject::Create("Steam", stonesObject->transform())->AddComponent<ParticleSystem>();
        steam->playOnAwake = false;
        steamBurst = GameObject::Create("SteamBurst", stonesObject->transform())->AddComponent<ParticleSystem>();
        steamBurst->playOnAwake = false;
        stones = stonesObject->AddComponent<HotRocks>();
        stones->fragmentTaken = area_.fragmentTaken;
        stones->isCooled = area_.isCooled;
        stones->steam = steam;
        stones->steamBurst = steamBurst;
        stones->volcanoMat = stonesMat;
        stones->cooledColor = area_.cooledColor;

        if (area_.extra) area_.extra();
        manager = GameObject::Create("SaveManager")->AddComponent<KeldSaveManager>();
        hub->keldSaveManager = manager;
    }
};

}  // namespace keld::test
