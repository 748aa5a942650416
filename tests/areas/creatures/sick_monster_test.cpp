/*
 * Plays a give to a monster that blocks the path: a click with some item in the hand, the throw,
 * the bite, the spit-back, and then the cure or more pain. BuildArea sets the positions and speeds
 * from which the waits in the tests follow, so changing one of them shifts the times at which the
 * tests look. A test loads the level, puts an item in the hand, clicks, and advances time with Run
 * between its checks. Later tests reload in mid-give or after the cure, to see what the save file
 * brings back for the monster and for the sponges.
 */
#include "areas/creatures/sick_monster.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "areas/creatures/model_material_blend.h"
#include "areas/creatures/sponge_w.h"
#include "areas/creatures/thrown_object.h"
#include "creature_fixture.h"
#include "platform/save_file.h"
#include "frame/game_controller.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/pool.h"
#include "platform/render_settings.h"
#include "platform/ui.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld::test {
namespace {

const Color kCure{0.0f, 1.0f, 1.0f, 1.0f};
const Color kYellow{1.0f, 1.0f, 0.0f, 1.0f};

class SickMonsterTest : public CreatureTest {
protected:
    void Click() { Press(monster->gameObject()); }

    SickMonster* monster = nullptr;
    Animator* anim = nullptr;
    GameObject* way = nullptr;
    GameObject* worldSponge = nullptr;

    // Runs with each build of the level, so after a reload the members point at the new objects.
    // extra goes last, when there is a finished monster for it to rearrange.
    void BuildArea() override {
        PropPool("SpongeThrow");

        worldSponge = GameObject::Create("SpongeTemplate");
        worldSponge->AddComponent<SpongeW>();
        // Kept inactive so that the template doesn't count as a sponge lying in the level.
        worldSponge->SetActive(false);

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
        monster->spongTarget = At("Mouth", {0, 2, 6});
        monster->spongeBackTarget = At("Back", {0, 0, 3});
        // The way back runs from z 5.5 to z 3, so 2.5 units at lateralSpeedBack 2.5 give the 1 s;
        // the drop of 2 in height does not lengthen it.
        monster->spongeStartBackTarget = At("BackStart", {0, 2, 5.5f});
        monster->AfterCurePosition = At("Aside", {7, 0, 6});
        monster->lateralSpeed = 3;  // 2 s to the mouth
        monster->arcHeight = 1;
        monster->lateralSpeedBack = 2.5f;  // 1 s back
        monster->arcHeightback = 1;
        monster->audioSource = body->AddComponent<AudioSource>();
        monster->painSounds = {Clip("Groan", 1.0f)};
        monster->modelMaterialBlend = body->AddComponent<ModelMaterialBlend>();
        monster->modelMaterialBlend->blendingMaterial = std::make_shared<Material>();
        body->AddComponent<KeldSavedItem>()->objectsToSave = {{"isCure", "System.Boolean", "False", "SickMonster"}};
        extra();
    }
    // Does nothing by default, since calling an empty std::function would throw. A test must set
    // it before Load.
    std::function<void()> extra = [] {};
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
        // Set by hand, so no cure runs here; with a sponge in the hand as well, the case shows
        // that the cured state outranks the item.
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

// Counted from the click: bite at 0.65 * 2 = 1.3 s, prop pooled at 2 s, spit at 3.8 s, landing at
// 4.8 s, way open at about 17.3 s. The checks stand at 1.28, 2.08, 4.58, 5.68, 16.88 and 17.48 s,
// close to these steps, so a longer Run in one place spoils those after it.
TEST_F(SickMonsterTest, TheCuringSpongeIsBittenSpatBackAndTheMonsterWalksAside) {
    Load();
    Hold("Sponge", kCure);
    Click();
    EXPECT_EQ(Count("Sponge"), 0);
    // The colour is judged at the click, while isCure waits until the sponge has come back.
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
    // The fixture leaves the way active, so it was switched off for the walk; isCure alone does
    // not mean that the path is open.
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
    // Longer than the 17.3 s or so a cure takes, so a late one would show.
    Run(20.0f);
    EXPECT_FALSE(monster->isCure);
    EXPECT_TRUE(way->activeSelf());
    EXPECT_TRUE(quests->calledTriggers.empty());
}

TEST_F(SickMonsterTest, ASecondSpongeBeforeTheFirstComesBackLosesNoSponge) {
    Load();
    // Lists active sponges without a parent. The scene's own sponges hang under one, which leaves
    // the spat-back copies.
    auto lying = [] {
        std::vector<std::string> names;
        for (SpongeW* w : FindObjectsOfType<SpongeW>())
            if (w->gameObject()->activeInHierarchy() && !w->transform()->parent()) names.push_back(w->inventoryItemName);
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

int Pains(const Animator* a) { return static_cast<int>(std::count(a->history().begin(), a->history().end(), "SetTrigger(Pain)")); }

TEST_F(SickMonsterTest, TheWrongColourRestartsThePainLoopOnceTheSpongeIsBack) {
    Load();
    // A groan comes after 1 s plus 4 to 6 s, so 8 s holds at least one.
    Run(8.0f);
    const int before = Pains(anim);
    EXPECT_GE(before, 1) << "it groans while it waits";
    Hold("Sponge", kYellow);
    Click();
    // The give stops the groans: none until the sponge is back 5.8 s later.
    Run(5.7f);
    EXPECT_EQ(Pains(anim), before);
    // Then the loop runs again: the clip's 1 s and 4 to 6 more.
    Run(7.2f);
    EXPECT_EQ(Pains(anim), before + 1);
}

TEST_F(SickMonsterTest, APickedUpSpatBackSpongeIsTheSameSpongeDryAndYellow) {
    Load();
    // Made wet first, or the dry look checked after the pickup would prove nothing.
    Saver("Sponge")->SetSpong(&Entry("Sponge"), kCure);
    Hold("Sponge", kYellow);
    Click();
    Run(7.0f);
    std::vector<SpongeW*> copies;
    for (SpongeW* w : FindObjectsOfType<SpongeW>())
        if (!w->transform()->parent() && w->gameObject()->activeInHierarchy()) copies.push_back(w);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies.front()->transform()->position(), Vector3(0, 0, 3));
    EXPECT_FALSE(worldSponges.at("Sponge")->inInventory);

    // A Ref tests false once its object is destroyed; a plain pointer would dangle by the last
    // check.
    const Ref<GameObject> copy(copies.front()->gameObject());
    copies.front()->Pickup();
    EXPECT_EQ(Count("Sponge"), 1);
    EXPECT_TRUE(worldSponges.at("Sponge")->inInventory) << "the scene's own sponge counts as in the bag";
    EXPECT_FALSE(Saver("Sponge")->isWet);
    EXPECT_EQ(Entry("Sponge").itemName, "Spongy Object");
    EXPECT_EQ(Saver("Sponge")->colorHex, "#FFFF00FF");
    EXPECT_EQ(ColorToHtmlRGBA(IconColour("Sponge")), "FFFF00FF");
    Run(5.0f);
    EXPECT_FALSE(copy) << "the copy is gone once it has flown into the bag";
}

// Here the scene's own sponge lies at the place, moved through its parent, where a finished give
// leaves a loose copy.
TEST_F(SickMonsterTest, ASpongeSavedDuringAGiveLiesAtTheSpitBackPlaceAfterTheLoad) {
    Load();
    Hold("Sponge", kCure);
    Click();
    Run(1.0f);  // in the air
    Reload();
    EXPECT_EQ(Count("Sponge"), 0);
    SpongeW* own = worldSponges.at("Sponge");
    EXPECT_TRUE(own->gameObject()->activeInHierarchy());
    EXPECT_EQ(own->transform()->parent()->position(), Vector3(0, 0.27f, 3));
    EXPECT_EQ(Saver("Sponge")->colorHex, "#FFFF00FF") << "back dry";
    EXPECT_FALSE(monster->isCure) << "a give cut short by the load cures nothing";
}

TEST_F(SickMonsterTest, ASpongesColourAndTextsAreRightStraightAfterALoad) {
    Load();
    const Color authored = IconColour("Sponge1");
    Saver("Sponge")->SetSpong(&Entry("Sponge"), kCure);
    Saver("Sponge")->transform()->GetChild(0)->GetChild(0)->gameObject()->SetActive(true);  // the wet look, as a puddle shows it
    Saver("Sponge1")->colorHex = "#not-a-colour";
    Reload();
    // The bag stays closed: the savers' own start steps have not run.
    EXPECT_FALSE(inv->inventoryOpen);
    EXPECT_EQ(ColorToHtmlRGBA(IconColour("Sponge")), ColorToHtmlRGBA(kCure));
    EXPECT_EQ(Entry("Sponge").itemName, "Wet Sponge");
    EXPECT_EQ(Entry("Sponge").itemDescription, "Wet spongy object carrying liquid");
    EXPECT_TRUE(Drops("Sponge")->activeSelf());
    EXPECT_EQ(ColorToHtmlRGBA(IconColour("Sponge1")), ColorToHtmlRGBA(authored)) << "bad text leaves the colour";
    // Taken into the hand, the start step changes nothing.
    Hold("Sponge");
    Frame();
    EXPECT_EQ(ColorToHtmlRGBA(IconColour("Sponge")), ColorToHtmlRGBA(kCure));
}

TEST_F(SickMonsterTest, ACuredMonsterStaysCuredAfterALoadWhateverTheOrder) {
    for (const bool monsterFirst : {false, true}) {
        SCOPED_TRACE(monsterFirst);
        // Otherwise the second pass would begin with the cure saved by the first.
        SaveFile::DeleteAll();
        // Built before the save manager, the monster hears the load; built
        // after it, it wakes with the cure already restored.
        extra = [this, monsterFirst] {
            if (monsterFirst) monster->gameObject()->transform()->SetAsFirstSibling();
        };
        Load();
        // Only the flag is set and the monster has not walked, so its place after the reload comes
        // from the load.
        monster->isCure = true;
        Reload();
        EXPECT_TRUE(monster->isCure);
        EXPECT_EQ(monster->transform()->position(), Vector3(7, 0, 6));
        EXPECT_FLOAT_EQ(monster->audioSource->pitch, 0.6f);
        // Taken after the reload because anim is a new animator by then.
        const int pains = Pains(anim);
        Run(20.0f);
        EXPECT_EQ(Pains(anim), pains) << "no more groans";
        EXPECT_FLOAT_EQ(monster->modelMaterialBlend->blendingMaterial->GetFloat("_Level"), 1.0f);
    }
}

}  // namespace
}  // namespace keld::test
