/*
 * Follows a plant that turns a fed mushroom into a coloured puddle, together with the sponge that
 * soaks the colour up and the bed where mushrooms regrow. A feeding passes from the throw to the
 * bite, through eating, to a thrown blob and then a puddle. BuildArea picks distances and speeds
 * that put each stage at a known time, and the tests stop just before or after it. Tests call Load
 * first, because the plant and the spot pointers are null until the area is built.
 */
#include "areas/creatures/vomit_plant.h"

#include <algorithm>
#include <string>
#include <vector>

#include "areas/creatures/mushroom_point.h"
#include "areas/creatures/mushroom_w.h"
#include "areas/creatures/vomit_item.h"
#include "creature_fixture.h"
#include "platform/animator.h"
#include "platform/log.h"

namespace keld::test {
namespace {

// The first three lie one or two steps of 255 away from the pure colours: their texts are
// 01FFFFFF, FE0002FF and FFFF01FF. A pure red would read FF0000FF, a different text.
const Color kCyan{1.0f / 255.0f, 1.0f, 1.0f, 1.0f};
const Color kRed{254.0f / 255.0f, 0.0f, 2.0f / 255.0f, 1.0f};
const Color kYellow{1.0f, 1.0f, 1.0f / 255.0f, 1.0f};
const Color kPurple{0.5f, 0.0f, 0.5f, 1.0f};
const Color kGreen{0.0f, 0.5f, 0.0f, 1.0f};

// Comparing text ignores differences too small to change a step of 1/255, and shows a readable
// colour when a check fails.
std::string Hex(const Color& c) { return ColorToHtmlRGBA(c); }

// A listed pair gives the same mix in both orders. Otherwise the vomit's colour replaces the
// sponge's, as the purple, white and red-with-yellow cases show.
TEST(VomitMixing, OnlyTheListedPairsMixOnTheHexText) {
    struct Case {
        const char* what;
        Color sponge, vomit, expect;
    };
    const Color nearCyan{1.4f / 255.0f, 1.0f, 1.2f, 1.0f};  // reads "01FFFFFF": rounded and clamped
    const std::vector<Case> cases{
        {"cyan takes red", kCyan, kRed, kPurple},
        {"red takes cyan", kRed, kCyan, kPurple},
        {"cyan takes yellow", kCyan, kYellow, kGreen},
        {"yellow takes cyan", kYellow, kCyan, kGreen},
        {"purple takes cyan: no pair", kPurple, kCyan, kCyan},
        {"a dry sponge takes the colour", Color::white, kRed, kRed},
        {"red takes yellow: no pair", kRed, kYellow, kYellow},
        {"the same colour in whole steps only", nearCyan, kRed, kPurple},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(Hex(VomitItem::Mixed(k.sponge, k.vomit, kPurple, kGreen)), Hex(k.expect));
    }
}

class VomitPlantTest : public CreatureTest {
protected:
    void SetUp() override {
        CreatureTest::SetUp();
        // The counter is static and outlives a scene, so without this one test would shift the
        // spots of the next. From -1 the first step lands on spot 0.
        VomitPlant::incrementNubmer = -1;  // a fresh run of the game
    }

    void BuildArea() override {
        PropPool("Mushroom");
        PropPool("VomitThrow");

        GameObject* puddle = GameObject::Create("PuddleTemplate");
        puddle->AddComponent<BoxCollider>();
        puddle->AddComponent<MeshFilter>();
        puddle->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
        puddle->AddComponent<AudioSource>()->clip = Clip("Slurp", 0.5f);
        auto* item = puddle->AddComponent<VomitItem>();
        // The mixes are set on the template, and the puddles made from it are expected to carry
        // them: the sponge test gets its purple from here.
        item->PurpleColor = kPurple;
        item->GreenColor = kGreen;
        item->bigDrop = GameObject::Create("BigDrop", puddle->transform())->AddComponent<ParticleSystem>();
        // Puddles() lists active objects only, so the switched-off template is not counted.
        puddle->SetActive(false);

        GameObject* body = GameObject::Create("Plant");
        body->transform()->SetPosition({0, 0, 6});
        body->AddComponent<BoxCollider>();
        anim = body->AddComponent<Animator>();
        body->AddComponent<AudioSource>();
        GameObject::Create("Breath", body->transform())->AddComponent<AudioSource>();
        plant = body->AddComponent<VomitPlant>();
        plant->mushroomLandingTraget = At("PlantMouth", {0, 2, 6});
        // Both spots lie 3 to the side of the mouth, so a blob at lateral speed 3 needs 3 / 3 = 1
        // s to either. With two spots but three colours the cycles drift apart: the third puddle
        // is back on SpotA but has the third colour.
        plant->vomitTragetList = {At("SpotA", {3, 0, 6}), At("SpotB", {-3, 0, 6})};
        plant->color = {kCyan, kRed, kYellow};
        plant->vomitMesh = {"PuddleA", "PuddleB"};
        plant->VomitItem = puddle;
        plant->lateralSpeedMushroom = 3.0f;  // 2 s from the hand to the mouth
        plant->arcHeightMushroom = 1.0f;
        plant->lateralSpeedVomit = 3.0f;  // 1 s to a spot
        plant->arcHeightVomit = 1.0f;
        plant->BreathParticle = GameObject::Create("BreathFx", body->transform())->AddComponent<ParticleSystem>();

        // A spot of the mushroom bed: its second child is its mushroom.
        GameObject* spotObject = GameObject::Create("Spot");
        spotObject->transform()->SetPosition({2, 0, 4});
        spotObject->AddComponent<BoxCollider>();
        // Must be created before the mushroom, which is looked up by its child index: the bed is
        // 0, the mushroom 1.
        GameObject::Create("Bed", spotObject->transform());
        mushroomTemplate = MakeMushroom("MushroomTemplate", nullptr);
        mushroomTemplate->transform()->GetChild(2)->gameObject()->SetActive(false);  // not ready while it grows
        mushroomTemplate->SetActive(false);
        MakeMushroom("Mushroom", spotObject->transform());
        spot = spotObject->AddComponent<MushroomPoint>();
        spot->mushroomObj = mushroomTemplate;
        spot->waitTime = 15.0f;
    }

    static GameObject* MakeMushroom(const std::string& name, Transform* parent) {
        GameObject* m = GameObject::Create(name, parent);
        m->AddComponent<BoxCollider>();
        m->AddComponent<MushroomW>();
        // Creation order fixes the indices: Stem 0, Cap 1, Ready 2. The template setup and the
        // regrowth test reach Ready through GetChild(2), so a new child belongs at the end.
        GameObject::Create("Stem", m->transform());
        GameObject::Create("Cap", m->transform());
        GameObject::Create("Ready", m->transform());
        return m;
    }

    std::vector<VomitItem*> Puddles() const {
        std::vector<VomitItem*> out;
        for (VomitItem* v : FindObjectsOfType<VomitItem>())
            if (v->gameObject()->activeInHierarchy()) out.push_back(v);
        return out;
    }
    // Feeds one mushroom and lets the whole chain run: 2 s flight to the
    // bite at 1.2 s, 3 s of eating, 1 s of vomit flown to 0.65.
    void FeedAndWait() {
        // The sponge test arrives here with the sponge still selected, so the hand is emptied
        // first.
        inv->ResetCurrentlySelectedItem();
        Hold("Mushrooms");
        Press(plant->gameObject());
        // The bite comes at 0.6 * 2 = 1.2 s, eating ends at 4.2 s and the puddle appears at 4.2 +
        // 0.65 = 4.85 s, which leaves 0.15 s to spare.
        Run(5.0f);
    }

    VomitPlant* plant = nullptr;
    Animator* anim = nullptr;
    MushroomPoint* spot = nullptr;
    GameObject* mushroomTemplate = nullptr;
};

TEST_F(VomitPlantTest, PressesByWhatIsInTheHandAndWhetherThePlantEats) {
    const std::string what = "A weird thing, not clear if it's a plant or an animal";
    Load();
    Press(plant->gameObject());
    EXPECT_EQ(Message(), what) << "empty hand";

    Hold("PieceOfWood");
    Press(plant->gameObject());
    EXPECT_EQ(Message(), "Not useful here!");
    EXPECT_EQ(Count("PieceOfWood"), 1);
    inv->ResetCurrentlySelectedItem();

    Hold("Mushrooms");
    Press(plant->gameObject());
    EXPECT_EQ(Count("Mushrooms"), 0) << "the mushroom leaves the bag at once";
    // The pool starts with two props; one is now in the air.
    EXPECT_EQ(ObjectPool::FreeCount("Mushroom"), 1);
    Run(1.3f);  // bitten at 0.6 of the 2 s flight: the plant eats
    EXPECT_FALSE(plant->isCanInteract);
    Hold("Mushrooms");
    Press(plant->gameObject());
    EXPECT_EQ(Message(), what) << "a busy plant takes no mushroom";
    EXPECT_EQ(Count("Mushrooms"), 1);
}

TEST_F(VomitPlantTest, ThreeMushroomsVomitOnTheSpotsAndColoursInTurn) {
    Load();
    std::vector<Vector3> spots;
    std::vector<std::string> colours;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        Hold("Mushrooms");
        Press(plant->gameObject());
        Run(1.1f);
        // Emptiness is tested first, because back() on an empty history is undefined.
        EXPECT_TRUE(anim->history().empty() || anim->history().back() != "Play(Jump)") << "not before 0.6 of the flight";
        Run(0.2f);
        EXPECT_EQ(anim->history().back(), "Play(Jump)");
        EXPECT_FALSE(plant->isCanInteract);
        // This makes 5.0 s, just past the puddle at 4.85 s. The blob flies on until 5.2 s, so its
        // return to the pool is checked only after another 0.4 s.
        Run(3.7f);
        EXPECT_TRUE(plant->isCanInteract) << "ready again once the puddle is made";
        std::vector<VomitItem*> made = Puddles();
        // A puddle lasts about 19 s. At the third check the first one is about 11 s old, so all
        // three are still there.
        ASSERT_EQ(made.size(), static_cast<size_t>(i + 1));
        // Taking back() as the newest puddle relies on the search listing objects in the order
        // they were made.
        spots.push_back(made.back()->transform()->position());
        colours.push_back(Hex(made.back()->vomitColor));
        EXPECT_EQ(Hex(made.back()->GetComponent<Renderer>()->material()->color), colours.back());
        Run(0.4f);
        EXPECT_EQ(ObjectPool::FreeCount("VomitThrow"), 2) << "the blob is back in its pool at the end of its flight";
    }
    EXPECT_EQ(spots, (std::vector<Vector3>{{3, 0, 6}, {-3, 0, 6}, {3, 0, 6}}));
    EXPECT_EQ(colours, (std::vector<std::string>{Hex(kCyan), Hex(kRed), Hex(kYellow)}));
    EXPECT_EQ(Hex(plant->BreathParticle->startColor), Hex(kYellow));
}

TEST_F(VomitPlantTest, TheSpotCounterIsSharedAndNeverOutOfRange) {
    Load();
    FeedAndWait();  // spot 0 of two
    // A plant with one spot takes the shared counter on: 1 is past its end, so 0.
    plant->vomitTragetList = {plant->vomitTragetList.front()};
    FeedAndWait();
    ASSERT_EQ(Puddles().size(), 2u);
    // The counter went from -1 to 0, then to 1, which does not fit a list of one spot, and so back
    // to 0.
    EXPECT_EQ(VomitPlant::incrementNubmer, 0);
    // Without spots or colours it eats and is ready again, with no puddle.
    plant->vomitTragetList.clear();
    FeedAndWait();
    EXPECT_EQ(Puddles().size(), 2u);
    EXPECT_TRUE(plant->isCanInteract);
}

TEST_F(VomitPlantTest, TwoMushroomsInTheAirMakeTwoPuddlesOfTheirOwn) {
    Load();
    Hold("Mushrooms");
    Press(plant->gameObject());
    // Still before the bite at 1.2 s, so the plant accepts a second mushroom while the first is
    // flying.
    Run(0.5f);
    Hold("Mushrooms");
    Press(plant->gameObject());
    Run(6.0f);
    std::vector<VomitItem*> made = Puddles();
    ASSERT_EQ(made.size(), 2u);
    // Each feeding must keep its own spot and colour. If both read one shared choice at landing
    // time, the puddles would coincide.
    EXPECT_NE(made[0]->transform()->position(), made[1]->transform()->position());
    EXPECT_NE(Hex(made[0]->vomitColor), Hex(made[1]->vomitColor));
}

TEST_F(VomitPlantTest, APuddleSpreadsThenSinksAwayNineteenSecondsOn) {
    Load();
    FeedAndWait();
    ASSERT_EQ(Puddles().size(), 1u);
    VomitItem* puddle = Puddles().front();
    // The handle tests false once the object is destroyed, while the plain puddle pointer would
    // dangle.
    const Ref<GameObject> alive(puddle->gameObject());
    EXPECT_TRUE(puddle->bigDrop->isPlaying());
    EXPECT_EQ(Hex(puddle->bigDrop->startColor), Hex(kCyan));
    // The times noted below count from here, when the puddle is already about 0.15 s old. At 18.8
    // s its age is 18.95 s and it still exists; at 19.2 s it is 19.35 s and it is gone.
    Run(7.5f);
    const Vector3 spread = puddle->transform()->localScale;
    EXPECT_FLOAT_EQ(spread.y, 2.0f);
    EXPECT_GE(spread.x, 30.0f);
    EXPECT_LE(spread.x, 34.0f);
    Run(9.0f);  // 16.5 s: sinking
    // An assert, not an expect, because the next line follows the plain pointer.
    ASSERT_TRUE(alive);
    EXPECT_LT(puddle->transform()->position().y, 0.0f);
    Run(2.3f);  // 18.8 s
    EXPECT_TRUE(alive);
    Run(0.4f);  // 19.2 s
    EXPECT_FALSE(alive);
}

TEST_F(VomitPlantTest, ASpongeTakesThePuddlesColourUpAndMixesIt) {
    Load();
    FeedAndWait();  // a cyan puddle
    VomitItem* puddle = Puddles().front();
    const Ref<GameObject> alive(puddle->gameObject());

    // White counts as dry, so the sponge takes the cyan unmixed.
    Hold("Sponge", Color::white);
    Press(puddle->gameObject());
    EXPECT_EQ(Message(), "liquid collected");
    EXPECT_EQ(Saver("Sponge")->colorHex, "#" + Hex(kCyan));
    EXPECT_TRUE(Saver("Sponge")->isWet);
    EXPECT_EQ(Entry("Sponge").itemName, "Wet Sponge");
    // Has to be read before time runs on, since the puddle and its sound source are gone after the
    // next step.
    EXPECT_EQ(puddle->aud->history().size(), 1u);
    Run(1.1f);
    EXPECT_FALSE(alive) << "the puddle shrinks away in 1 s";
    EXPECT_EQ(Hex(IconColour("Sponge")), Hex(kCyan));
    EXPECT_TRUE(Drops("Sponge")->activeSelf()) << "the wet look in the hand";

    FeedAndWait();  // red next: cyan and red make purple
    ASSERT_EQ(Puddles().size(), 1u);
    // No colour is passed this time, so the sponge keeps the cyan it soaked up and the red puddle
    // meets a listed pair.
    Hold("Sponge");
    Press(Puddles().front()->gameObject());
    EXPECT_EQ(Saver("Sponge")->colorHex, "#" + Hex(kPurple));

    inv->ResetCurrentlySelectedItem();
    // No time has run since the last press, so the puddle just soaked up still exists and can
    // answer.
    Press(Puddles().front()->gameObject());
    EXPECT_EQ(Message(), "Vomit of a strange creature!");
    EXPECT_TRUE(LogContains("Vomit Click"));
    Hold("PieceOfWood");
    Press(Puddles().front()->gameObject());
    EXPECT_EQ(Message(), "Not useful here!");
}

TEST_F(VomitPlantTest, ASpotGivesOneMushroomAndRegrowsAfterItsWait) {
    Load();
    Press(spot->gameObject());
    EXPECT_EQ(Count("Mushrooms"), 1);
    EXPECT_FALSE(spot->isPickable);
    ASSERT_TRUE(spot->mushroomClone);
    // The new mushroom comes from the template, whose Ready child is off, so it looks unready from
    // the start.
    EXPECT_FALSE(spot->mushroomClone->transform()->GetChild(2)->gameObject()->activeSelf());

    Run(5.0f);  // the pulled mushroom has flown into the bag and is gone
    // Two children are the bed and the new mushroom, which must sit at index 1, where the spot's
    // mushroom is expected.
    ASSERT_EQ(spot->transform()->childCount(), 2);
    EXPECT_EQ(spot->transform()->GetChild(1)->gameObject(), spot->mushroomClone.get());
    Press(spot->gameObject());
    EXPECT_EQ(Message(), "Pulling the other mushrooms out is impossible! \nThey feel like strong rubber!");
    EXPECT_EQ(Count("Mushrooms"), 1);

    // 5.0 + 10.5 = 15.5 s, just past the wait of 15 s.
    Run(10.5f);  // 15.5 s: grown, with its ready look
    EXPECT_TRUE(spot->isPickable);
    EXPECT_TRUE(spot->mushroomClone->transform()->GetChild(2)->gameObject()->activeSelf());
    EXPECT_NEAR(spot->transform()->GetChild(1)->localScale.x, 3.0f, 1e-3f);
    Press(spot->gameObject());
    EXPECT_EQ(Count("Mushrooms"), 2);
}

TEST_F(VomitPlantTest, TheThrownMushroomIsSmallerWithATrackedRemote) {
    // Each pass loads the scene again, and the remote flag is set after Load so that it lands on
    // the hub in use.
    for (const bool remote : {false, true}) {
        SCOPED_TRACE(remote);
        Load();
        hub->isControllerConnected = remote;
        Hold("Mushrooms");
        Press(plant->gameObject());
        GameObject* flying = nullptr;
        // The pool's other mushroom is idle and other pools have props too, so both the pool name
        // and the active state are checked. No time runs after the press, so the thrown one is
        // still in flight.
        for (ThrownObject* t : FindObjectsOfType<ThrownObject>())
            if (t->spawningPoolName == "Mushroom" && t->gameObject()->activeInHierarchy()) flying = t->gameObject();
        ASSERT_NE(flying, nullptr);
        EXPECT_FLOAT_EQ(flying->transform()->localScale.x, remote ? 1.4f : 2.0f);
    }
}

}  // namespace
}  // namespace keld::test
