#pragma once
// A level scene "Tolvanir" for the lava side of the fire area, built in code
// and reloadable by name:
//
//   SaveManager (KeldSaveManager)
//   VRMain ("Player", GameController, at the origin)
//     [0] CenterEye ("MainCamera", HeadPoseDriver: the scripted head) > Message, GazeHolder
//     [1] Inventory (InventoryController) > Bag > Layout > one icon per item of kItems
//     [2] CarriedBag
//     [3] Body ("Player", trigger capsule: what trigger volumes see of the player)
//   HintPanel (HintObject) > Title, Description, Single
//   Prompt (Choices, inactive) > Yes, No
//   QuestBook (QuestManager)
// The test adds its area through `area`, which runs while the scene is built.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frame/choices.h"
#include "frame/game_controller.h"
#include "platform/headset.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/render.h"
#include "platform/render_settings.h"
#include "platform/ui.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"
#include "progress/save/keld_saved_item.h"
#include "support/bag_parts.h"
#include "support/engine_fixture.h"

namespace keld::test {

class LavaAreaTest : public EngineTest {
protected:
    static inline const std::vector<std::string> kItems = {
        "Coins",          "LavaBone",         "MagmaShell",          "MagicLamp", "LavaLamp",
        "LavaPassActive", "LavaPassInactive", "LavasaurusDroppings", "Dynamite",  "Key"};

    void SetUp() override {
        EngineTest::SetUp();
    }

    // Registers the scene with the area that `area` builds and loads it as a
    // new game: saves of an earlier load are gone.
    void Load(std::function<void()> area) {
        for (const auto& entry : std::filesystem::directory_iterator(dataDir))
            if (entry.path().extension() == ".txt") std::filesystem::remove(entry.path());
        area_ = std::move(area);
        engine->AddScene("Tolvanir", [this] { Build(); });
        Reload();
    }
    void Reload() {
        engine->LoadScene("Tolvanir");
        Frame();
    }

    static void Click(Component* c) { Click(c->gameObject()); }
    static void Click(GameObject* go) {
        PointerEventData data;
        ExecuteEvents::Execute(go, data, EventTriggerType::PointerDown);
    }
    void Hold(const std::string& item) {
        if (Count(item) == 0) inv->AddItem(item, false);
        inv->SelectedItem(icons.at(item));
    }
    int Count(const std::string& item) const {
        for (const InventoryItem& e : inv->inventoryItems)
            if (e.itemSceneObjectName == item) return e.hasItem ? e.numberOfItems : 0;
        return -1;
    }
    std::string HintTitle() const { return hint->hintTitle ? hint->hintTitle->text : ""; }
    std::string HintText() const { return hint->hintDescription ? hint->hintDescription->text : ""; }
    std::string Message() const { return hub->messageText->text; }
    // The head's pitch, scripted from the next frame on.
    static void Pitch(float degrees) { Headset::Script().SetHeadPose(Vector3(0.0f), Euler(degrees, 0.0f, 0.0f)); }
    static void Save() { FindObjectOfType<KeldSaveManager>()->Save(); }
    void StandAt(const Vector3& p) { rig->transform()->SetPosition(p); }

    GameObject* rig = nullptr;
    GameObject* head = nullptr;
    GameObject* body = nullptr;
    GameController* hub = nullptr;
    InventoryController* inv = nullptr;
    HintObject* hint = nullptr;
    Choices* prompt = nullptr;
    QuestManager* quests = nullptr;
    std::map<std::string, GameObject*> icons;

private:

    void Build() {
        icons.clear();
        auto* manager = GameObject::Create("SaveManager")->AddComponent<KeldSaveManager>();
        rig = GameObject::Create("VRMain");
        rig->tag = "Player";
        hub = rig->AddComponent<GameController>();
        hub->keldSaveManager = manager;
        head = GameObject::Create("CenterEye", rig->transform());
        head->tag = "MainCamera";
        head->AddComponent<Camera>();
        head->AddComponent<HeadPoseDriver>()->trackPosition = false;
        head->transform()->localPosition = Vector3(0.0f, 1.6f, 0.0f);
        hub->messageText = GameObject::Create("Message", head->transform())->AddComponent<TextMesh>();
        hub->playerCenterCamera = head->transform();
        GameObject* gaze = GameObject::Create("GazeHolder", head->transform());
        gaze->transform()->localPosition = Vector3(0.2f, -0.3f, 0.6f);

        GameObject* invObject = GameObject::Create("Inventory", rig->transform());
        invObject->AddComponent<AudioSource>();
        inv = invObject->AddComponent<InventoryController>();
        invObject->AddComponent<KeldSavedItem>();
        GameObject* bag = GameObject::Create("Bag", invObject->transform());
        GameObject* layout = GameObject::Create("Layout", bag->transform());
        for (const std::string& name : kItems) {
            GameObject* icon = GameObject::Create(name, layout->transform());
            icon->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
            icons[name] = icon;
            InventoryItem entry;
            entry.itemName = name;
            entry.itemDescription = name + " text";
            entry.itemSceneObjectName = name;
            inv->inventoryItems.push_back(entry);
        }
        WireBag(inv, bag, GameObject::Create("CarriedBag", rig->transform()), gaze, hub);

        body = GameObject::Create("Body", rig->transform());
        body->tag = "Player";
        auto* capsule = body->AddComponent<CapsuleCollider>();
        capsule->isTrigger = true;

        GameObject* panel = GameObject::Create("HintPanel");
        hint = panel->AddComponent<HintObject>();
        for (const char* n : {"Title", "Description", "Single"})
            GameObject::Create(n, panel->transform())->AddComponent<Text>();
        hint->hintSingleMessage = panel->transform()->GetChild(2)->gameObject()->GetComponent<Text>();
        hint->inventory = inv;

        GameObject* promptObject = GameObject::Create("Prompt");
        prompt = promptObject->AddComponent<Choices>();
        for (bool yes : {true, false}) {
            auto* button = GameObject::Create(yes ? "Yes" : "No", promptObject->transform())->AddComponent<Choice>();
            button->choice = prompt;
            button->isYes = yes;
        }
        promptObject->SetActive(false);

        quests = AddQuestBook(inv);

        if (area_) area_();
    }

    std::function<void()> area_;
};

// The saved-field list entry for a bool field of `script`.
inline KeldSaveObject SavedBool(const std::string& field, const std::string& script) {
    return KeldSaveObject(field, "System.Boolean", "False", script);
}

}  // namespace keld::test
