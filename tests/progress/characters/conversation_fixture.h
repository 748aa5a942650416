/*
 * Gives conversation tests a scene with a player's rig, a bag, one talker and a set of rewards,
 * and short calls to drive it. SetUp builds the scene once with the default conversation, and a
 * test may call Build again to change the conversations or to reload. Press and Wait then move the
 * talker on in steps of kDt, while Shown, Reply and Count read the result. Build makes new objects
 * and refills the pointer members, so a pointer copied before a rebuild belongs to the earlier
 * scene.
 */
#pragma once
// A level with one talking character, on a clock of 0.02 s frames:
//
//   SaveManager (KeldSaveManager)            only with `withSaveManager`
//   VRMain ("Player") > Camera ("MainCamera", 2 units from the character)
//     Inventory (InventoryController, KeldSavedItem) > Bag > InventoryLayout > one icon per item, each with a model
//     CarriedBag
//   Talker (TestTalker, Animator, AudioSource, KeldSavedItem) > Line, Reply, Advance
//   Rewards > <name>WLOD > <name> (BasicWorldItem), for every item
//
// The character runs `nextConversation` when no conversation is under way,
// lets every conversation finish and counts the conversations it ends.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/render_settings.h"
#include "platform/sprite_renderer.h"
#include "platform/ui.h"
#include "progress/characters/npc.h"
#include "progress/inventory/basic_world_item.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/save/keld_save_manager.h"
#include "progress/save/keld_saved_item.h"
#include "support/engine_fixture.h"

namespace keld::test {

class TestTalker : public NPC {
public:
    int nextConversation = 0;
    int ended = 0;
    // Starts from zero with each Build, because the talker itself is new; after a rebuild it
    // counts only the new talker's loads.
    int loaded = 0;

    Routine AdvanceDialog() override;
    void OnLoaded() override { ++loaded; }
};

class ConversationFixture : public EngineTest {
protected:
    static constexpr float kDt = 0.02f;
    // One list names both the bag's entries and the rewards, so a reward called "Shell" has a bag
    // entry of the same name to be counted under.
    static inline const std::vector<std::string> kItems = {"Coins", "Shell", "Feather", "Key", "Pearl"};

    void SetUp() override {
        EngineTest::SetUp();
        Build();
    }

    static DialogArray Line(std::string host, std::vector<std::string> reply = {}) {
        DialogArray d;
        d.hostSpeak = std::move(host);
        d.playerSpeak = std::move(reply);
        return d;
    }
    // The conversation is held by shared pointer and handed to each talker built, so a change made
    // to it is still there after a rebuild.
    static ConversationRef Talk(std::vector<DialogArray> exchanges) {
        auto c = std::make_shared<Conversation>();
        c->conversation = std::move(exchanges);
        return c;
    }
    static AudioClipRef Clip(float length) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = "Voice";
        clip->length = length;
        return clip;
    }

    // Builds (or builds again, which loads the save file) the level with
    // these conversations.
    void Build(std::vector<ConversationRef> talks = {}) {
        // An empty argument keeps the present list: Build() reloads the same conversations, and a
        // level with none cannot be asked for this way.
        if (!talks.empty()) conversations = std::move(talks);
        engine->BeginScene("Level");
        // Read during the build, and SetUp has already built once before the test body runs. A
        // test that sets the flag in its body must call Build again to get the manager.
        if (withSaveManager) GameObject::Create("SaveManager")->AddComponent<KeldSaveManager>();
        GameObject* rig = GameObject::Create("VRMain");
        rig->tag = "Player";
        cam = GameObject::Create("Camera", rig->transform());
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        cam->transform()->localPosition = Vector3(0.0f, 0.0f, -2.0f);
        GameObject* invObject = GameObject::Create("Inventory", rig->transform());
        bag = invObject->AddComponent<InventoryController>();
        invObject->AddComponent<KeldSavedItem>();
        GameObject* layout = GameObject::Create("InventoryLayout", GameObject::Create("Bag", invObject->transform())->transform());
        for (const std::string& name : kItems) {
            GameObject* icon = GameObject::Create(name, layout->transform());
            GameObject::Create(name + "Model", icon->transform());
            InventoryItem entry;
            entry.itemName = name;
            entry.itemSceneObjectName = name;
            entry.itemSceneObject = icon;
            bag->inventoryItems.push_back(entry);
        }
        GameObject* carried = GameObject::Create("CarriedBag", rig->transform());
        bag->localMenuObjects.emplace_back(carried);

        GameObject* talkerObject = GameObject::Create("Talker");
        anim = talkerObject->AddComponent<Animator>();
        voice = talkerObject->AddComponent<AudioSource>();
        talker = talkerObject->AddComponent<TestTalker>();
        talker->conversations = conversations;
        // Conversations are known by their index, so there must be exactly one flag for each;
        // three conversations need three flags.
        talker->conversationsFinished.assign(conversations.size(), false);
        // The camera stands 2 units away, well inside this distance.
        talker->interactionDistance = 5.0f;
        talker->characterText = GameObject::Create("Line", talkerObject->transform())->AddComponent<TextMesh>();
        talker->playerText = GameObject::Create("Reply", talkerObject->transform())->AddComponent<TextMesh>();
        talker->advanceIcon = GameObject::Create("Advance", talkerObject->transform())->AddComponent<SpriteRenderer>();
        talker->cursorMat = std::make_shared<Material>();
        talker->takenItemClip = Clip(0.5f);
        auto* saved = talkerObject->AddComponent<KeldSavedItem>();
        // Added before EndScene, so the list is complete when the scene starts.
        saved->objectsToSave.emplace_back("saveConversationNumber", "System.Int32", "0", "TestTalker");

        GameObject* rewards = GameObject::Create("Rewards");
        talker->worldItems = rewards;
        for (const std::string& name : kItems) {
            GameObject* holder = GameObject::Create(name + "WLOD", rewards->transform());
            auto* item = GameObject::Create(name, holder->transform())->AddComponent<BasicWorldItem>();
            item->itemName = name;
        }
        engine->EndScene();
        // The first frame has run by the time Build returns, so tests begin with a started level.
        Frame(kDt);
    }

    void Press() { talker->OnPointerDown(); }
    void Wait(float seconds) { Run(seconds, kDt); }
    // An unknown name and an entry not held both give 0; the stored number counts only while
    // hasItem is set.
    int Count(const std::string& name) {
        InventoryItem* entry = bag->GetItemProperties(name);
        return entry && entry->hasItem ? entry->numberOfItems : 0;
    }
    std::string Shown() const { return talker->characterText->text; }
    std::string Reply() const { return talker->playerText->text; }

    bool withSaveManager = false;
    std::vector<ConversationRef> conversations{Talk({Line("Hello there")})};
    GameObject* cam = nullptr;
    InventoryController* bag = nullptr;
    TestTalker* talker = nullptr;
    Animator* anim = nullptr;
    AudioSource* voice = nullptr;
};

}  // namespace keld::test
