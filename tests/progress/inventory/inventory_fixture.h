/*
 * Builds a small but complete level for the inventory tests and offers helpers to change and read
 * it. SetUp builds it once per test, and a test may call BuildScene again for a fresh start. One
 * item name ties together an icon, an inventory entry and the lookups Icon and Entry. Give changes
 * an entry and announces a load, and Click hands an icon to the controller; both go through the
 * controller's own code, so the display and the hand react as they do in play.
 */
#pragma once
// A level scene with a player rig, its bag and one icon per item:
//
//   VRMain ("Player", GameController)
//     Camera ("MainCamera")  > GazeHolder
//     Inventory (InventoryController, AudioSource) > Bag > InventoryLayout (scale 0.5) > icons
//     LeftHand > LeftModel, LeftLaser, LeftHolder
//     RightHand > RightHolder
//     CarriedBag
//   Waypoints, Vorrel, Rock (collider), HintPanel
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/game_controller.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render_settings.h"
#include "platform/ui.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/save/keld_save_manager.h"
#include "support/engine_fixture.h"

namespace keld::test {

class InventoryFixture : public EngineTest {
protected:
    // The order matters: an item's place here is its index in inventoryItems and its icon's x
    // position. Tests rely on Coins being entry 0 and Key entry 1.
    static inline const std::vector<std::string> kItems = {"Coins", "Key",      "WaterBottle", "EmptyBottle", "PitifulOrb",
                                                           "LavaLamp", "Wood", "Rope",        "Raft",        "SingingShell"};

    void SetUp() override {
        EngineTest::SetUp();
        BuildScene();
    }

    // Every pointer below and every entry of the icon map is replaced on each call, so a pointer
    // kept from before a second call no longer refers to the current scene.
    void BuildScene() {
        engine->BeginScene("Level");
        rig = GameObject::Create("VRMain");
        rig->tag = "Player";
        hub = rig->AddComponent<GameController>();
        hub->messageText = GameObject::Create("Message", rig->transform())->AddComponent<TextMesh>();

        cam = GameObject::Create("Camera", rig->transform());
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        gaze = GameObject::Create("GazeHolder", cam->transform());

        GameObject* invObject = GameObject::Create("Inventory", rig->transform());
        aud = invObject->AddComponent<AudioSource>();
        inv = invObject->AddComponent<InventoryController>();
        bag = GameObject::Create("Bag", invObject->transform());
        layout = GameObject::Create("InventoryLayout", bag->transform());
        // Scaled on purpose: with icons at 2.0 the world scale is 1.0, so local and world size
        // differ and mixing them up shows in the hand tests.
        layout->transform()->localScale = Vector3(0.5f);
        for (std::size_t i = 0; i < kItems.size(); ++i) {
            GameObject* icon = GameObject::Create(kItems[i], layout->transform());
            // Each icon gets its own position and rotation, for example x = 1 and 10 degrees for
            // Key, so a put-back into the wrong slot is noticed.
            icon->transform()->localPosition = Vector3(static_cast<float>(i), 1.0f, 0.0f);
            icon->transform()->localRotation = Euler(0.0f, 10.0f * static_cast<float>(i), 0.0f);
            icon->transform()->localScale = Vector3(2.0f);
            icon->AddComponent<BoxCollider>();
            icons[kItems[i]] = icon;
            InventoryItem entry;
            entry.itemName = kItems[i] + " title";
            entry.itemDescription = kItems[i] + " description";
            // Must equal the icon's object name, since the refresh finds the icon by it.
            entry.itemSceneObjectName = kItems[i];
            inv->inventoryItems.push_back(entry);
        }
        shellSound = Icon("SingingShell")->AddComponent<AudioSource>();
        shellSound->clip = Clip("Singing", 4.0f);

        GameObject* left = GameObject::Create("LeftHand", rig->transform());
        leftModel = GameObject::Create("LeftModel", left->transform());
        leftLaser = GameObject::Create("LeftLaser", left->transform());
        // Shares its parent with the model and the laser; which of these siblings are shown
        // decides whether the left hand is used.
        leftHolder = GameObject::Create("LeftHolder", left->transform());
        GameObject* right = GameObject::Create("RightHand", rig->transform());
        rightHolder = GameObject::Create("RightHolder", right->transform());
        carried = GameObject::Create("CarriedBag", rig->transform());

        waypoints = GameObject::Create("Waypoints");
        vorrel = GameObject::Create("Vorrel");
        rock = GameObject::Create("Rock")->AddComponent<SphereCollider>();
        hint = GameObject::Create("HintPanel");
        hint->transform()->localScale = Vector3(30.0f);

        inv->inventoryBag = bag;
        inv->localMenuObjects = {carried};
        inv->waypoints = waypoints;
        inv->vorrelColliders = vorrel;
        inv->otherCollidersToDisableList = {rock};
        inv->hintObj = hint;
        inv->currentlySelectedItemObject = gaze;
        inv->currentlySelectedItemObjectLeftController = leftHolder;
        inv->currentlySelectedItemObjectRightController = rightHolder;
        // An empty recipe list, so the controller has a valid object here without any recipe in
        // it.
        inv->recipesList = std::make_shared<Recipes>();
        inv->bagOpen = Clip("BagOpen", 0.3f);
        inv->bagClose = Clip("BagClose", 0.3f);
        inv->craftSuccess = Clip("CraftSuccess", 1.0f);
        inv->craftFail = Clip("CraftFail", 0.5f);
        inv->gameScript = hub;
        // Hidden before the start steps run, so binding the icons is tested under an inactive
        // parent.
        bag->SetActive(false);
        engine->EndScene();
        Frame();  // start steps
    }

    // Makes a clip with just a name and a length; the name is what the sound history is compared
    // with.
    static AudioClipRef Clip(const std::string& name, float length) {
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        c->length = length;
        return c;
    }

    GameObject* Icon(const std::string& name) const { return icons.at(name); }

    // Gives the first entry with the name, by reference, so tests can write to it. Do not keep the
    // reference across a push_back on the list, which may move the entries.
    InventoryItem& Entry(const std::string& name) {
        for (auto& e : inv->inventoryItems)
            if (e.itemSceneObjectName == name) return e;
        throw std::runtime_error("no entry " + name);
    }

    // Puts `count` of an item in the bag the way a load does: the entries
    // change, then the load announcement refreshes the display.
    void Give(const std::string& name, int count) {
        // Flag and count are always set to agree here. Tests that need a stale count, such as not
        // held with 3, write the fields themselves.
        Entry(name).hasItem = count > 0;
        Entry(name).numberOfItems = count;
        KeldSaveManager::OnKeldLoaded.Invoke();
    }

    // The player clicks an icon of the open bag.
    void Click(const std::string& name) { inv->SelectedItem(Icon(name)); }

    // An empty history gives an empty string, so a test can compare before anything has played.
    std::string LastSound() const { return aud->history().empty() ? "" : aud->history().back().clip; }

    // These are plain pointers to objects of the current scene; the fixture never deletes them.
    std::map<std::string, GameObject*> icons;
    GameObject* rig = nullptr;
    GameController* hub = nullptr;
    GameObject* cam = nullptr;
    GameObject* gaze = nullptr;
    AudioSource* aud = nullptr;
    InventoryController* inv = nullptr;
    GameObject* bag = nullptr;
    GameObject* layout = nullptr;
    AudioSource* shellSound = nullptr;
    GameObject* leftModel = nullptr;
    GameObject* leftLaser = nullptr;
    GameObject* leftHolder = nullptr;
    GameObject* rightHolder = nullptr;
    GameObject* carried = nullptr;
    GameObject* waypoints = nullptr;
    GameObject* vorrel = nullptr;
    SphereCollider* rock = nullptr;
    GameObject* hint = nullptr;
};

}  // namespace keld::test
