/*
 * Builds a scene around one quest engine and gives tests short ways to fill it and read it back.
 * Quests and bag entries are collected first, Build() wires them into live objects and runs the
 * first frame, and then Page(), TakeCues() and Completed() report what the engine did. The quest
 * list is shared with the engine, so its records can be inspected after Build(), while the object
 * pointers stay null until then. TakeCues() clears what it reports, so two calls in a row cover
 * separate stretches of the test.
 */
#pragma once
// A level scene with a quest book: the quest engine on the book object, its
// page, five entry templates, two cue particle systems, a bag, two
// characters and their conversation icons.
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "progress/characters/dirazed_npc_tolvanir.h"
#include "progress/characters/ghost_npc.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"
#include "support/engine_fixture.h"

namespace keld::test {

// These three colours must differ from each other and from the text's starting colour, because
// Page() recognises a completed entry by its colour alone.
inline const Color kTextCompleted{0.0f, 1.0f, 0.0f, 1.0f};
inline const Color kTextOptional{0.0f, 0.0f, 1.0f, 1.0f};
inline const Color kTextOptionalCompleted{1.0f, 1.0f, 0.0f, 1.0f};

class QuestSceneTest : public EngineTest {
public:
    // Quest list, edited before Build().
    QuestRequiredObjects& AddQuest(const std::string& name) {
        // Set up the returned record before adding the next quest: the reference points into the
        // list, and growing the list can move its records.
        list->questsInfo.emplace_back();
        QuestRequiredObjects& q = list->questsInfo.back();
        q.questName = name;
        q.questDescription = name;
        return q;
    }
    // A bag entry, held with `count` when `held`.
    void Hold(const std::string& name, int count, bool held = true) {
        // A second call with the same name changes the existing entry, so the bag holds one entry
        // for a name. Build() hands these entries to the bag, so a later change has to be made on
        // the bag itself.
        for (InventoryItem& item : bagItems)
            if (item.itemSceneObjectName == name) {
                item.hasItem = held;
                item.numberOfItems = count;
                return;
            }
        InventoryItem item;
        item.itemName = name;
        item.itemSceneObjectName = name;
        item.hasItem = held;
        item.numberOfItems = count;
        bagItems.push_back(item);
    }

    // Builds the scene; `beforeEnd` runs while it is still being made (the
    // save manager restores the engine's fields at that point).
    void Build(const std::function<void()>& beforeEnd = {}) {
        engine->BeginScene("Quarnel");
        GameObject* bagObject = GameObject::Create("Bag");
        bagObject->AddComponent<AudioSource>();
        bag = bagObject->AddComponent<InventoryController>();
        bag->inventoryItems = bagItems;

        ghost = GameObject::Create("Ghost")->AddComponent<GhostNPC>();
        // Eight unfinished conversations make 0 to 7 the valid indexes, so 8 is the first one past
        // the end.
        ghost->conversationsFinished.assign(8, false);
        dirazed = GameObject::Create("Dirazed")->AddComponent<DirazedNPCTolvanir>();
        dirazed->conversationsFinished.assign(8, false);
        // The order fixes the icon positions tests compare with: 0 for Dirazed and 1 for Ghost.
        // Both start inactive, so an active icon means something switched it on.
        for (const char* iconName : {"DirazedNPCTolvanirIcon", "GhostNPCIcon"}) {
            GameObject* icon = GameObject::Create(iconName);
            icon->SetActive(false);
            icons.push_back(icon);
        }

        newParticles = MakeParticles("NewQuestParticles");
        doneParticles = MakeParticles("CompletedQuestParticles");
        newClip = std::make_shared<AudioClip>(AudioClip{"NewQuest", 1.0f});
        doneClip = std::make_shared<AudioClip>(AudioClip{"QuestDone", 1.0f});

        GameObject* templates = GameObject::Create("Templates");
        // Entry1 to Entry5 land at indexes 0 to 4 and fill template fields 1 to 5 below, so an
        // entry's name tells which template it came from.
        for (int i = 1; i <= 5; ++i) templateObjects.push_back(MakeTemplate("Entry" + std::to_string(i), templates));

        book = GameObject::Create("QuestBook");
        source = book->AddComponent<AudioSource>();
        page = GameObject::Create("Page", book->transform())->transform();
        manager = book->AddComponent<QuestManager>();
        // The engine gets the same list object the fixture holds, which is how tests see the
        // positions and entries it writes into the records.
        manager->quests = list;
        // The order matters when a class name matches both characters, because the last one listed
        // is used.
        manager->npcs = {ghost, dirazed};
        for (GameObject* icon : icons) manager->conversationIcons.push_back(icon);
        manager->inventory = bag;
        manager->questInfoParent = page;
        manager->questDisplayTemplate1 = templateObjects[0];
        manager->questDisplayTemplate2 = templateObjects[1];
        manager->questDisplayTemplate3 = templateObjects[2];
        manager->questDisplayTemplate4 = templateObjects[3];
        manager->questDisplayTemplate5 = templateObjects[4];
        manager->newQuestParticles = newParticles;
        manager->completedQuestParticles = doneParticles;
        manager->audioSource = source;
        manager->newQuestClip = newClip;
        manager->completedQuestClip = doneClip;
        // Runs after the fields above are set, so a callback can replace them, for example with
        // null clips or saved flags, before the engine wakes.
        if (beforeEnd) beforeEnd();
        engine->EndScene();
        Frame();  // start steps
    }

    // The page top to bottom: each entry's text, "[done]" after a completed one.
    std::vector<std::string> Page() const {
        std::vector<std::string> rows;
        // The order of the page's children is the order of the rows, so comparing the result
        // checks placement as well as text.
        for (Transform* child : page->children()) {
            auto* entry = child->gameObject()->GetComponent<QuestDisplay>();
            // A child without an entry or without its text shows up as "?", so it fails a
            // comparison instead of being skipped.
            std::string row = entry && entry->questDescriptionText ? entry->questDescriptionText->text : "?";
            if (entry && entry->questDescriptionText &&
                (entry->questDescriptionText->color == kTextCompleted ||
                 entry->questDescriptionText->color == kTextOptionalCompleted))
                row += " [done]";
            rows.push_back(row);
        }
        return rows;
    }

    // What the cues did since the last call: the clips played (with their
    // volume checked) and which particle systems run; then resets them.
    struct Cues {
        std::vector<std::string> sounds;
        bool newParticles = false;
        bool doneParticles = false;
    };
    Cues TakeCues() {
        Cues c;
        // The source's history keeps growing, and soundsSeen marks the first clip not yet
        // reported. With soundsSeen at 1 and three clips in the history, this returns the clips at
        // 1 and 2 and moves the mark to 3.
        for (std::size_t i = soundsSeen; i < source->history().size(); ++i) {
            EXPECT_FLOAT_EQ(source->history()[i].volume, 0.6f);
            c.sounds.push_back(source->history()[i].clip);
        }
        soundsSeen = source->history().size();
        c.newParticles = newParticles->isPlaying();
        c.doneParticles = doneParticles->isPlaying();
        // Both systems are stopped and cleared after being read, otherwise a burst from an earlier
        // cue would still count as playing in the next call.
        newParticles->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        doneParticles->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        return c;
    }

    // An index past the end of the flags reads as not completed, so a test that cares about the
    // length must compare the whole vector.
    bool Completed(std::size_t index) const {
        return index < manager->completedQuests.size() && manager->completedQuests[index];
    }

    std::shared_ptr<Quests> list = std::make_shared<Quests>();
    // The bag starts with an unheld Coins entry, so an item added by Hold() comes after it and the
    // latest new one is last.
    std::vector<InventoryItem> bagItems{[] {
        InventoryItem coins;
        coins.itemName = "Coins";
        coins.itemSceneObjectName = "Coins";
        return coins;
    }()};
    QuestManager* manager = nullptr;
    InventoryController* bag = nullptr;
    GhostNPC* ghost = nullptr;
    DirazedNPCTolvanir* dirazed = nullptr;
    std::vector<GameObject*> icons;  // [0] "DirazedNPCTolvanirIcon", [1] "GhostNPCIcon"
    std::vector<GameObject*> templateObjects;
    GameObject* book = nullptr;
    Transform* page = nullptr;
    AudioSource* source = nullptr;
    ParticleSystem* newParticles = nullptr;
    ParticleSystem* doneParticles = nullptr;
    AudioClipRef newClip;
    AudioClipRef doneClip;
    std::size_t soundsSeen = 0;

private:
    static ParticleSystem* MakeParticles(const std::string& name) {
        auto* p = GameObject::Create(name)->AddComponent<ParticleSystem>();
        // Keeps the system idle until a cue starts it, so isPlaying() can stand for the cue.
        p->playOnAwake = false;
        return p;
    }
    static GameObject* MakeTemplate(const std::string& name, GameObject* holder) {
        GameObject* t = GameObject::Create(name, holder->transform());
        auto* display = t->AddComponent<QuestDisplay>();
        // Text and icon are children of the template, so a copy of the template can carry its own
        // pair and leave the original unchanged.
        display->questDescriptionText = GameObject::Create("Text", t->transform())->AddComponent<Text>();
        display->icon = GameObject::Create("Icon", t->transform())->AddComponent<Image>();
        display->textCompletedColor = kTextCompleted;
        display->iconCompletedColor = Color{0.0f, 0.5f, 0.0f, 1.0f};
        display->textOptionalColor = kTextOptional;
        display->iconOptinalColor = Color{0.0f, 0.0f, 0.5f, 1.0f};
        display->textOptionalCompletedColor = kTextOptionalCompleted;
        display->iconOptinalCompletedColor = Color{0.5f, 0.5f, 0.0f, 1.0f};
        return t;
    }
};

}  // namespace keld::test
