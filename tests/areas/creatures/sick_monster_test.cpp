#include "areas/creatures/sick_monster.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "areas/creatures/model_material_blend.h"
#include "areas/creatures/sponge_w.h"
#include "areas/creatures/thrown_object.h"
#include "frame/game_controller.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/pool.h"
#include "platform/render_settings.h"
#include "platform/ui.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"
#include "support/engine_fixture.h"

namespace keld::test {
namespace {

const Color kCure{0.0f, 1.0f, 1.0f, 1.0f};
const Color kYellow{1.0f, 1.0f, 0.0f, 1.0f};

class SickMonsterTest : public EngineTest {
protected:
    void Load() {
        engine->AddScene("Quarnel", [this] { Build(); });
        engine->LoadScene("Quarnel");
        Frame();
    }

    void Hold(const std::string& item, Color color = Color::white) {
        inv->AddItem(item, 1, false);
        icons.at(item)->GetComponent<Renderer>()->material()->color = color;
        inv->SelectedItem(icons.at(item));
    }
    void Click() {
        PointerEventData data;
        ExecuteEvents::Execute(monster->gameObject(), data, EventTriggerType::PointerDown);
    }
    std::string Message() const { return hub->messageText->text; }
    int Count(const std::string& item) const {
        for (const InventoryItem& e : inv->inventoryItems)
            if (e.itemSceneObjectName == item) return e.hasItem ? e.numberOfItems : 0;
        return -1;
    }

    GameController* hub = nullptr;
    InventoryController* inv = nullptr;
    QuestManager* quests = nullptr;
    SickMonster* monster = nullptr;
    Animator* anim = nullptr;
    GameObject* way = nullptr;
    GameObject* worldSponge = nullptr;
    std::map<std::string, GameObject*> icons;

private:
    void Build() {
        GameObject* rig = GameObject::Create("VRMain");
        rig->tag = "Player";
        GameObject* cam = GameObject::Create("Camera", rig->transform());
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        hub = rig->AddComponent<GameController>();
        hub->messageText = GameObject::Create("MessageText", cam->transform())->AddComponent<TextMesh>();

        GameObject* invObject = GameObject::Create("Inventory", rig->transform());
        inv = invObject->AddComponent<InventoryController>();
        GameObject* bag = GameObject::Create("Bag", invObject->transform());
        GameObject* layout = GameObject::Create("InventoryLayout", bag->transform());
        for (const std::string name : {"Sponge", "Sponge1", "Mushrooms"}) {
            GameObject* icon = GameObject::Create(name, layout->transform());
            icon->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
            icons[name] = icon;
            InventoryItem entry;
            entry.itemName = name;
            entry.itemSceneObjectName = name;
            inv->inventoryItems.push_back(entry);
        }
        GameObject* gaze = GameObject::Create("GazeHolder", cam->transform());
        gaze->transform()->SetPosition({0, 1.5f, 0});
        inv->inventoryBag = bag;
        inv->localMenuObjects = {GameObject::Create("CarriedBag", rig->transform())};
        inv->currentlySelectedItemObject = gaze;
        inv->recipesList = std::make_shared<Recipes>();
        inv->gameScript = hub;
        bag->SetActive(false);

        GameObject* book = GameObject::Create("QuestBook");
        quests = book->AddComponent<QuestManager>();
        quests->quests = std::make_shared<Quests>();
        quests->inventory = inv;

        GameObject* prop = GameObject::Create("SpongeProp");
        prop->AddComponent<Rigidbody>()->useGravity = false;
        prop->AddComponent<ConstantForce>();
        prop->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
        prop->AddComponent<ThrownObject>()->spawningPoolName = "SpongeThrow";
        prop->SetActive(false);
        ObjectPool::AddTemplate("SpongeThrow", prop, 2);

        worldSponge = GameObject::Create("SpongeTemplate");
        worldSponge->AddComponent<SpongeW>();
        worldSponge->SetActive(false);

        auto at = [](const char* name, Vector3 p) {
            GameObject* go = GameObject::Create(name);
            go->transform()->SetPosition(p);
            return go->transform();
        };
        way = GameObject::Create("Way");
        GameObject* body = GameObject::Create("Monster");
        body->transform()->SetPosition({0, 0, 6});
        body->AddComponent<BoxCollider>();
        anim = body->AddComponent<Animator>();
        body->AddComponent<AudioSource>();
        monster = body->AddComponent<SickMonster>();
        monster->sickMonsterName = "SickMonster";
        monster->colorTobeCure = kCure;
        monster->yellowSpongeColor = kYellow;
        monster->WaypointEnable = way;
        monster->SpongObj = worldSponge;
        monster->spongTarget = at("Mouth", {0, 2, 6});
        monster->spongeBackTarget = at("Back", {0, 0, 3});
        monster->spongeStartBackTarget = at("BackStart", {0, 2, 5.5f});
        monster->AfterCurePosition = at("Aside", {7, 0, 6});
        monster->lateralSpeed = 3;  // 2 s to the mouth
        monster->arcHeight = 1;
        monster->lateralSpeedBack = 2.5f;  // 1 s back
        monster->arcHeightback = 1;
        monster->audioSource = body->AddComponent<AudioSource>();
        monster->modelMaterialBlend = body->AddComponent<ModelMaterialBlend>();
        monster->modelMaterialBlend->blendingMaterial = std::make_shared<Material>();
    }
};

TEST_F(SickMonsterTest, ClicksByWhatIsInTheHand) {
    struct Case {
        std::string what;
        std::string hand;  // "" for an empty hand
        bool cured;
        std::string message;
        std::vector<std::string> triggers;
    };
    const std::vector<Case> cases{
        {"cured", "Sponge", true, "The monster doesn't seem aggressive anymore.\nIt seems safe to approach", {}},
        {"other item", "Mushrooms", false, "Not useful here!", {}},
        {"empty hand", "", false, "A scary-looking monster has blocked the path. \nIt seems dangerous to pass.",
         {"SickMonsterClick"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Load();
        monster->isCure = k.cured;
        if (!k.hand.empty()) Hold(k.hand);
        Click();
        Frame();
        EXPECT_EQ(Message(), k.message);
        EXPECT_EQ(quests->calledTriggers, k.triggers);
        if (!k.hand.empty()) {
            EXPECT_EQ(Count(k.hand), 1) << "nothing was taken from the bag";
        }
        EXPECT_EQ(ObjectPool::FreeCount("SpongeThrow"), 2) << "nothing was thrown";
    }
}

TEST_F(SickMonsterTest, TheCuringSpongeIsBittenSpatBackAndTheMonsterWalksAside) {
    Load();
    Hold("Sponge", kCure);
    Click();
    EXPECT_EQ(Count("Sponge"), 0);
    EXPECT_TRUE(monster->isColorSame);
    EXPECT_EQ(ObjectPool::FreeCount("SpongeThrow"), 1);

    // The bite at 0.65 of the 2 s flight.
    Run(1.28f);
    EXPECT_FALSE(monster->isCure);
    // The prop is back in its pool at the end of its flight; the spit 2.5 s after the bite.
    Run(0.8f);
    EXPECT_EQ(ObjectPool::FreeCount("SpongeThrow"), 2);
    Run(2.5f);
    EXPECT_EQ(ObjectPool::FreeCount("SpongeThrow"), 1) << "the sponge flies back";
    // Landed 1 s later: a dry world sponge lies there, the cure begins.
    Run(1.1f);
    EXPECT_TRUE(monster->isCure);
    EXPECT_FALSE(way->activeSelf());
    // Blend, the walk of 7 s, then the way opens about 12.5 s after the landing.
    Run(11.2f);
    EXPECT_TRUE(quests->calledTriggers.empty());
    Run(0.6f);
    EXPECT_TRUE(way->activeSelf());
    EXPECT_EQ(quests->calledTriggers, std::vector<std::string>{"SickMonsterCure"});
    EXPECT_NEAR(monster->transform()->position().x, 7.0f, 1e-3f);
    EXPECT_FLOAT_EQ(monster->modelMaterialBlend->blendingMaterial->GetFloat("_Level"), 1.0f);

    // Cured, clicks only say so.
    Hold("Sponge1", kCure);
    Click();
    EXPECT_EQ(Count("Sponge1"), 1);
}

TEST_F(SickMonsterTest, AWrongColourIsSpatBackAndThePainGoesOn) {
    Load();
    Hold("Sponge", kYellow);
    Click();
    EXPECT_FALSE(monster->isColorSame);
    Run(20.0f);
    EXPECT_FALSE(monster->isCure);
    EXPECT_TRUE(way->activeSelf());
    EXPECT_TRUE(quests->calledTriggers.empty());
}

TEST_F(SickMonsterTest, ASecondSpongeBeforeTheFirstComesBackLosesNoSponge) {
    Load();
    auto lying = [] {
        std::vector<std::string> names;
        for (SpongeW* w : FindObjectsOfType<SpongeW>())
            if (w->gameObject()->activeInHierarchy()) names.push_back(w->inventoryItemName);
        return names;
    };
    Hold("Sponge", kYellow);
    Click();
    Run(1.0f);
    Hold("Sponge1", kYellow);
    Click();
    // The first sponge's give was cut short: it lies at the spit-back place at once.
    EXPECT_EQ(lying(), std::vector<std::string>{"Sponge"});
    Run(8.0f);
    std::vector<std::string> both = lying();
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (std::vector<std::string>{"Sponge", "Sponge1"}));
    EXPECT_EQ(ObjectPool::FreeCount("SpongeThrow"), 2) << "every prop back in its pool";
}

}  // namespace
}  // namespace keld::test
