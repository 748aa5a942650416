/*
 * Builds a small playable scene in code and gives tests the means to act in it and read the
 * result. Load registers a builder and runs it: the common part first, then the derived class's
 * area, then the save manager. Each load fills the member pointers and maps again, so a pointer
 * copied into a test before Load or Reload must not be used afterwards. Tests act through the bag
 * and pointer helpers, then read messages, triggers, counts and colours.
 */
#pragma once
// The creatures' area of a level, made in code as a scene that reloads by
// name. Every test gets the common part, then adds its creature in BuildArea:
//
//   VRMain ("Player", GameController) at the origin
//     Camera ("MainCamera") > MessageText, GazeHolder
//     Inventory (InventoryController, KeldSavedItem) > Bag > InventoryLayout > icons
//       each sponge's icon > <name>Saver (SpongSaver, KeldSavedItem) > <name> (renderer) > Drops
//     CarriedBag
//   QuestBook (QuestManager)
//   World<name> > <name> (SpongeW, KeldSavedItem)   the scene's own world sponges, at z = -40
//   SaveManager (KeldSaveManager)
//
// Pointer events go straight to an object, as the event system sends them
// to whatever the pointer ray hits.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "areas/creatures/spong_saver.h"
#include "areas/creatures/sponge_w.h"
#include "areas/creatures/thrown_object.h"
#include "frame/game_controller.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/pool.h"
#include "platform/render.h"
#include "platform/render_settings.h"  // Camera
#include "platform/ui.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/inventory/inventory_item.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"
#include "progress/save/keld_saved_item.h"
#include "support/bag_parts.h"
#include "support/engine_fixture.h"

namespace keld::test {

// Derived fixtures supply BuildArea and call Load themselves; until then the pointers below are
// null and the maps empty.
class CreatureTest : public EngineTest {
protected:
    // These names serve as keys for the bag entries, the icons and the world sponges alike. A
    // sponge gets a saver and a world object on top of its icon, the other items just an icon.
    static inline const std::vector<std::string> kSponges = {"Sponge", "Sponge1", "Sponge2"};
    static inline const std::vector<std::string> kOthers = {"Coins", "Mushrooms", "MagicalCoin", "PieceOfWood"};

    // Registers the scene and loads it; Load() again makes it anew from the save file.
    void Load() {
        // The builder captures this fixture and runs on each load of the scene, so BuildArea must
        // be able to run more than once.
        engine->AddScene("Quarnel", [this] {
            BuildCommon();
            BuildArea();
            // Comes last, when the common part and the creature with their saved items are already
            // in the scene.
            GameObject::Create("SaveManager")->AddComponent<KeldSaveManager>();
        });
        engine->LoadScene("Quarnel");
        Frame();  // start steps
    }
    // Saves the scene and makes it anew from the file.
    void Reload() {
        // A failed assertion returns from Reload only, not from the test. The test then goes on
        // with the old scene, though it is marked as failed.
        ASSERT_TRUE(KeldSaveManager::instance && KeldSaveManager::instance->Save(false));
        Load();
    }
    // Runs after the common part, so `rig`, `hub`, `inv` and `quests` are already set and can be
    // wired to the creature.
    virtual void BuildArea() = 0;

    // ---- the player ----

    // Puts the item into the bag and takes its icon into the hand, in `color` when given.
    void Hold(const std::string& item, std::optional<Color> color = std::nullopt) {
        // The item has to be in the bag before its icon is selected. The colour is set in between,
        // so the item is already tinted when it reaches the hand.
        inv->AddItem(item, 1, false);
        if (color) IconRenderer(item)->material()->color = *color;
        inv->SelectedItem(icons.at(item));
    }
    // Sends the pointer-down event alone, with no enter before it and no click after it; Click
    // likewise sends just the click.
    static void Press(GameObject* go) {
        PointerEventData data;
        ExecuteEvents::Execute(go, data, EventTriggerType::PointerDown);
    }
    static void Click(GameObject* go) {
        PointerEventData data;
        ExecuteEvents::Execute(go, data, EventTriggerType::PointerClick);
    }
    // An item that is listed but not owned counts as 0, whatever number its entry still holds. A
    // name the bag doesn't list gives -1, so a misspelt name doesn't pass for an empty slot.
    int Count(const std::string& item) const {
        for (const InventoryItem& e : inv->inventoryItems)
            if (e.itemSceneObjectName == item) return e.hasItem ? e.numberOfItems : 0;
        return -1;
    }
    // Returns the bag's own entry, so changes through it take effect in the bag. The reference
    // ends with the next load, and an unknown name throws.
    InventoryItem& Entry(const std::string& item) {
        for (InventoryItem& e : inv->inventoryItems)
            if (e.itemSceneObjectName == item) return e;
        throw std::out_of_range(item);
    }

    // ---- what the player sees ----

    std::string Message() const { return hub->messageText->text; }
    const std::vector<std::string>& Triggers() const { return quests->calledTriggers; }
    // Inactive children are searched too, so this works while the bag is closed. For a sponge it
    // finds the renderer on the model below the saver, since the icon itself has only a collider.
    Renderer* IconRenderer(const std::string& item) const {
        return icons.at(item)->GetComponentInChildren<Renderer>(true);
    }
    Color IconColour(const std::string& item) const { return IconRenderer(item)->material()->color; }
    SpongSaver* Saver(const std::string& sponge) const {
        return icons.at(sponge)->GetComponentInChildren<SpongSaver>(true);
    }
    // Follows the fixed nesting from BuildCommon: the saver's first child is the model, and the
    // model's first child is the drops object. Adding another child ahead of either would break
    // these indices.
    GameObject* Drops(const std::string& sponge) const {
        return Saver(sponge)->transform()->GetChild(0)->GetChild(0)->gameObject();
    }

    // ---- building ----

    static AudioClipRef Clip(const std::string& name, float length) {
        auto c = std::make_shared<AudioClip>();
        c->name = name;
        c->length = length;
        return c;
    }
    static Transform* At(const std::string& name, const Vector3& position) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        return go->transform();
    }
    // A thrown prop's template and its pool of `count` copies.
    static GameObject* PropPool(const std::string& key, int count = 2) {
        GameObject* prop = GameObject::Create(key + "Prop");
        // With normal gravity off, the constant force added next can supply the pull on a prop
        // instead.
        prop->AddComponent<Rigidbody>()->useGravity = false;
        prop->AddComponent<ConstantForce>();
        prop->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
        prop->AddComponent<ThrownObject>()->spawningPoolName = key;
        // Switched off before it is registered, so the template itself takes no part in the scene.
        prop->SetActive(false);
        ObjectPool::AddTemplate(key, prop, count);
        return prop;
    }

    // Looked up by item name and not owning: the objects belong to the scene that was loaded last.
    std::map<std::string, GameObject*> icons;
    std::map<std::string, SpongeW*> worldSponges;
    GameObject* rig = nullptr;
    GameController* hub = nullptr;
    InventoryController* inv = nullptr;
    QuestManager* quests = nullptr;

private:
    void BuildCommon() {
        rig = GameObject::Create("VRMain");
        rig->tag = "Player";
        GameObject* cam = GameObject::Create("Camera", rig->transform());
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        hub = rig->AddComponent<GameController>();
        hub->messageText = GameObject::Create("MessageText", cam->transform())->AddComponent<TextMesh>();

        GameObject* invObject = GameObject::Create("Inventory", rig->transform());
        inv = invObject->AddComponent<InventoryController>();
        invObject->AddComponent<KeldSavedItem>();
        GameObject* bag = GameObject::Create("Bag", invObject->transform());
        GameObject* layout = GameObject::Create("InventoryLayout", bag->transform());
        // Drops the pointers into the previous scene before new ones are entered.
        icons.clear();
        worldSponges.clear();
        // Adds the bag entry and the map entry together, so each listed item can be found in
        // `icons`. The display name and the scene object name are the same here.
        auto entry = [&](const std::string& name, GameObject* icon) {
            InventoryItem e;
            e.itemName = name;
            e.itemSceneObjectName = name;
            e.itemSceneObject = icon;
            inv->inventoryItems.push_back(e);
            icons[name] = icon;
        };
        for (const std::string& name : kOthers) {
            GameObject* icon = GameObject::Create(name, layout->transform());
            // Each icon gets a material of its own, so colouring one in Hold doesn't tint the
            // others.
            icon->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
            entry(name, icon);
        }
        for (const std::string& name : kSponges) {
            GameObject* icon = GameObject::Create(name, layout->transform());
            icon->AddComponent<BoxCollider>();
            GameObject* saverObject = GameObject::Create(name + "Saver", icon->transform());
            // The icon, this model and the world sponge all bear the same name. Reach them through
            // the maps and helpers, as a search by name could find any of the three.
            GameObject* model = GameObject::Create(name, saverObject->transform());
            auto* look = model->AddComponent<MeshRenderer>();
            look->SetSharedMaterial(std::make_shared<Material>());
            GameObject::Create("Drops", model->transform())->SetActive(false);
            auto* saver = saverObject->AddComponent<SpongSaver>();
            saver->rendererS = look;
            saver->spongName = "Spongy Object";
            saver->spongDescription = "A spongy material, seems absorbent";
            // Each row gives a field, its type, a value as text and the component that holds it.
            // The field names must match the saver's members.
            saverObject->AddComponent<KeldSavedItem>()->objectsToSave = {
                {"colorHex", "System.String", "", "SpongSaver"},
                {"isWet", "System.Boolean", "False", "SpongSaver"},
                {"spongName", "System.String", "", "SpongSaver"},
                {"spongDescription", "System.String", "", "SpongSaver"}};
            entry(name, icon);

            GameObject* holder = GameObject::Create("World" + name);
            // Far behind the player at the origin, out of the way of whatever a creature's area
            // puts near the start.
            holder->transform()->SetPosition({0.0f, 0.0f, -40.0f});
            GameObject* lying = GameObject::Create(name, holder->transform());
            auto* w = lying->AddComponent<SpongeW>();
            w->inventoryItemName = name;
            // Two flags and a ground position are listed for the world sponge; its height is not
            // among them.
            lying->AddComponent<KeldSavedItem>()->objectsToSave = {
                {"isPickup", "System.Boolean", "False", "SpongeW"},
                {"inInventory", "System.Boolean", "False", "SpongeW"},
                {"spongePosX", "System.Single", "0", "SpongeW"},
                {"spongePosZ", "System.Single", "0", "SpongeW"}};
            // Ties the icon's saver to the world sponge of the same name, so the two halves of one
            // sponge can find each other.
            saver->spongeScript = w;
            worldSponges[name] = w;
        }
        GameObject* gaze = GameObject::Create("GazeHolder", cam->transform());
        gaze->transform()->SetPosition({0, 1.5f, 0});
        // Wired only now, when all entries and icons are in the bag and the message text is set on
        // the hub.
        WireBag(inv, bag, GameObject::Create("CarriedBag", rig->transform()), gaze, hub);

        quests = AddQuestBook(inv);
    }
};

}  // namespace keld::test
