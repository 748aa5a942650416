#pragma once
// A level that reloads from its save file, holding one named character of
// type T on a clock of 0.02 s frames:
//
//   SaveManager (KeldSaveManager)
//   VRMain ("Player") > Camera ("MainCamera", 2 units from the character)
//     Inventory (InventoryController, KeldSavedItem) > Bag > InventoryLayout > an icon per item
//   QuestBook (QuestManager, Map with the state icons "DirazedIcon" and "GhostIcon", KeldSavedItem)
//   Holder > <characterName> (T, BoxCollider, Animator, AudioSource, KeldSavedItem) > Line, Reply, Advance
//
// Conversation N has one line, "cN", so the line shown right after a press
// names the conversation it started.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/render_settings.h"
#include "platform/save_file.h"
#include "platform/sprite_renderer.h"
#include "platform/ui.h"
#include "progress/characters/npc.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/map.h"
#include "progress/quests/quest_manager.h"
#include "progress/save/keld_save_manager.h"
#include "progress/save/keld_saved_item.h"
#include "support/bag_parts.h"
#include "support/engine_fixture.h"

namespace keld::test {

template <class T>
class CharacterLevel : public EngineTest {
protected:
    static constexpr float kDt = 0.02f;

    // Registers the level and loads it; Load() again reads it back from its save file.
    void Load() {
        engine->AddScene("Level", [this] { Build(); });
        engine->LoadScene("Level");
        Frame(kDt);
    }

    // The level as authored: the old one (whose characters save as they go)
    // is left first, then every save file deleted.
    void LoadFresh() {
        engine->BeginScene("Empty");
        engine->EndScene();
        SaveFile::DeleteAll();
        Load();
    }

    void Give(const std::string& item, int count = 1) { bag->AddItem(item, count, false); }
    void Hold(const std::string& item) {
        InventoryItem* entry = bag->GetItemProperties(item);
        ASSERT_NE(entry, nullptr) << item;
        bag->currentlySelectedItem = entry->itemSceneObject;
    }
    int Count(const std::string& item) {
        InventoryItem* entry = bag->GetItemProperties(item);
        return entry && entry->hasItem ? entry->numberOfItems : 0;
    }
    // The conversation a press starts ("" when none), run to its end.
    std::string Talk() {
        character->OnPointerDown();
        std::string started = character->characterText->text;
        while (!started.empty() && started.back() == ' ') started.pop_back();
        for (int i = 0; i < 3000 && character->talking; ++i) {
            Frame(kDt);
            if (i % 25 == 24) character->OnPointerDown();
        }
        return started;
    }
    std::string Line() const { return character->characterText->text; }
    const std::vector<std::string>& Triggers() const { return quests->calledTriggers; }
    bool IconOn(const std::string& name) const {
        for (std::size_t i = 0; i < map->stateChangingImages.size(); ++i)
            if (map->stateChangingImages[i]->name == name) return map->stateOfChangingImages[i];
        return false;
    }

    std::vector<std::string> items = {"Coins"};
    int conversationCount = 7;
    std::map<int, int> exchanges;               // conversations of more than one exchange, "cN" each
    std::string characterName = "Character";
    std::string characterType;                  // T's registered name
    std::vector<KeldSaveObject> savedFields;    // the character's own saved-field list
    std::function<void()> extra = nullptr;      // more objects, before the character
    std::function<void(T&)> setUp = nullptr;    // the character's authored fields

    KeldSaveManager* manager = nullptr;
    GameObject* rig = nullptr;
    GameObject* cam = nullptr;
    InventoryController* bag = nullptr;
    QuestManager* quests = nullptr;
    Map* map = nullptr;
    GameObject* holder = nullptr;
    T* character = nullptr;
    BoxCollider* collider = nullptr;
    Animator* anim = nullptr;
    AudioSource* voice = nullptr;

private:
    void Build() {
        manager = GameObject::Create("SaveManager")->AddComponent<KeldSaveManager>();
        rig = GameObject::Create("VRMain");
        rig->tag = "Player";
        cam = GameObject::Create("Camera", rig->transform());
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform()->localPosition = Vector3(0.0f, 0.0f, -2.0f);
        GameObject* invObject = GameObject::Create("Inventory", rig->transform());
        bag = invObject->AddComponent<InventoryController>();
        invObject->AddComponent<KeldSavedItem>();
        GameObject* layout =
            GameObject::Create("InventoryLayout", GameObject::Create("Bag", invObject->transform())->transform());
        for (const std::string& name : items) {
            GameObject* icon = GameObject::Create(name, layout->transform());
            GameObject::Create(name + "Model", icon->transform());
            InventoryItem entry;
            entry.itemName = name;
            entry.itemSceneObjectName = name;
            entry.itemSceneObject = icon;
            bag->inventoryItems.push_back(entry);
        }
        bag->localMenuObjects.emplace_back(GameObject::Create("CarriedBag", rig->transform()));

        quests = AddQuestBook(bag);
        GameObject* book = quests->gameObject();
        map = book->AddComponent<Map>();
        for (const char* icon : {"DirazedIcon", "GhostIcon"}) {
            map->stateChangingImages.emplace_back(GameObject::Create(icon, book->transform()));
            map->stateOfChangingImages.push_back(true);
        }
        quests->map = map;
        book->AddComponent<KeldSavedItem>();

        if (extra) extra();
        holder = GameObject::Create("Holder");
        GameObject* talker = GameObject::Create(characterName, holder->transform());
        collider = talker->AddComponent<BoxCollider>();
        anim = talker->AddComponent<Animator>();
        voice = talker->AddComponent<AudioSource>();
        character = talker->AddComponent<T>();
        for (int i = 0; i < conversationCount; ++i) {
            auto c = std::make_shared<Conversation>();
            DialogArray line;
            line.hostSpeak = "c" + std::to_string(i);
            c->conversation.assign(exchanges.count(i) ? exchanges.at(i) : 1, line);
            character->conversations.push_back(c);
        }
        character->conversationsFinished.assign(conversationCount, false);
        character->characterText = GameObject::Create("Line", talker->transform())->AddComponent<TextMesh>();
        character->playerText = GameObject::Create("Reply", talker->transform())->AddComponent<TextMesh>();
        character->advanceIcon = GameObject::Create("Advance", talker->transform())->AddComponent<SpriteRenderer>();
        character->cursorMat = std::make_shared<Material>();
        auto* saved = talker->AddComponent<KeldSavedItem>();
        saved->objectsToSave = savedFields;
        saved->objectsToSave.emplace_back("saveConversationNumber", "System.Int32", "0", characterType);
        if (setUp) setUp(*character);
    }
};

}  // namespace keld::test
