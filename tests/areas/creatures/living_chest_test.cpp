/*
 * Two chests share one spot: an ordinary one opens once and gives way to a living one, which eats
 * the magical coin, spits out a coin pickup and a copy, and runs to its next place. BuildArea
 * wires both to one controller, and the tests then act through clicks, held items and passing time
 * and read the controller, the animator and the sound history. Awaken has to come before Feed,
 * because the first click on the living chest only wakes it. Several tests reload to check what a
 * save keeps.
 */
#include "areas/creatures/living_chest_controller.h"

#include <cmath>
#include <string>
#include <vector>

#include "areas/creatures/living_chest.h"
#include "areas/creatures/magical_coin_item.h"
#include "areas/creatures/non_living_chest.h"
#include "creature_fixture.h"
#include "platform/animator.h"
#include "platform/save_file.h"
#include "progress/inventory/coin_item.h"

namespace keld::test {
namespace {

// Entry 0 is where both chests start, and the index of an entry is what currentChestLocation
// holds. The legs measure 4, 4 and about 5.7 units, so at the agent's speed of 4 a run takes about
// 1 to 1.5 seconds.
const std::vector<Vector3> kPlaces{{0, 0, 6}, {4, 0, 6}, {4, 0, 2}};

class LivingChestTest : public CreatureTest {
protected:
    void BuildArea() override {
        PropPool("MagicalThrownCoin");
        GameObject* coin = GameObject::Create("CoinTemplate");
        coin->AddComponent<BoxCollider>();
        coin->AddComponent<Rigidbody>()->useGravity = false;
        coin->AddComponent<CoinItem>();
        // The template stays off, so CoinsLying counts the coins made from it and not the
        // template.
        coin->SetActive(false);
        ObjectPool::AddTemplate("CoinItem", coin, 0);

        GameObject* copy = GameObject::Create("MagicalCoinTemplate");
        copy->AddComponent<BoxCollider>();
        copy->AddComponent<Rigidbody>()->useGravity = false;
        copy->AddComponent<MagicalCoinItem>();
        copy->SetActive(false);

        // The scene's own magical coin, on a holder, and its bag entry's saver.
        GameObject* holder = GameObject::Create("MagicalCoinHolder");
        // The coin hangs under a holder, which is the object that gets hidden and whose position
        // is checked after a reload. Having a parent also sets this coin apart from spat copies.
        holder->transform()->SetPosition({-2, 0, 3});
        GameObject* own = GameObject::Create("MagicalCoin", holder->transform());
        own->AddComponent<BoxCollider>();
        own->AddComponent<Rigidbody>()->useGravity = false;
        ownCoin = own->AddComponent<MagicalCoinItem>();
        // An entry gives a field's name, its type, a value as text and the component that owns it.
        own->AddComponent<KeldSavedItem>()->objectsToSave = {
            {"isPickup", "System.Boolean", "False", "MagicalCoinItem"},
            {"inInventory", "System.Boolean", "False", "MagicalCoinItem"}};
        icons.at("MagicalCoin")->AddComponent<MagicalCoinSaver>()->MagicalCoinRef = ownCoin;

        GameObject* pair = GameObject::Create("ChestPair");
        // The controller sits on the parent of both chests, so it stays active when either chest
        // is switched off.
        controller = pair->AddComponent<LivingChestController>();
        pair->AddComponent<KeldSavedItem>()->objectsToSave = {
            {"neverInteractedWith", "System.Boolean", "True", "LivingChestController"},
            {"interactedWithLiveingChest", "System.Boolean", "False", "LivingChestController"},
            {"numberOfCoinsAte", "System.Int32", "0", "LivingChestController"},
            {"currentChestLocation", "System.Int32", "0", "LivingChestController"}};

        GameObject* ordinary = GameObject::Create("OrdinaryChest", pair->transform());
        ordinary->transform()->SetPosition(kPlaces[0]);
        ordinaryAnim = ordinary->AddComponent<Animator>();
        treasure = GameObject::Create("Treasure", ordinary->transform());
        treasure->SetActive(false);
        ordinaryChest = ordinary->AddComponent<NonLivingChest>();
        ordinaryChest->animator = ordinaryAnim;
        ordinaryChest->collider = ordinary->AddComponent<BoxCollider>();
        ordinaryChest->livingChestController = controller;
        ordinaryChest->treasure = treasure;

        GameObject* living = GameObject::Create("LivingChest", pair->transform());
        living->transform()->SetPosition(kPlaces[0]);
        collider = living->AddComponent<BoxCollider>();
        anim = living->AddComponent<Animator>();
        anim->controller = std::make_shared<AnimatorController>();
        // Rest is on from the start, so a chest found awake must have had it cleared, either by
        // the waking click or by the load.
        anim->controller->trueBools = {"Rest"};
        voice = living->AddComponent<AudioSource>();
        agent = living->AddComponent<NavMeshAgent>();
        agent->speed = 4.0f;
        chest = living->AddComponent<LivingChest>();
        chest->animator = anim;
        chest->collider = collider;
        chest->livingChestController = controller;
        // Chest and controller share one audio source, so Played and the footstep check look at a
        // single history.
        chest->chestAudioSource = voice;
        GameObject* mouth = GameObject::Create("Mouth", living->transform());
        mouth->transform()->localPosition = {0, 1, 0.5f};

        controller->livingChest = living;
        controller->nonLivingChest = ordinary;
        controller->inventoryController = inv;
        controller->coinLandingTarget = mouth->transform();
        controller->chestTransform = living->transform();
        controller->chestCollider = collider;
        controller->chestAnimator = anim;
        controller->chestAgent = agent;
        for (size_t i = 0; i < kPlaces.size(); ++i) {
            Transform* place = At("Place" + std::to_string(i), kPlaces[i]);
            place->SetRotation(Euler(0.0f, 90.0f * static_cast<float>(i), 0.0f));
            controller->chestLocations.push_back(place);
        }
        controller->chestParticles = GameObject::Create("Breath", living->transform())->AddComponent<ParticleSystem>();
        controller->lateralSpeed = 4.0f;
        controller->arcHeight = 1.0f;
        controller->chestAudioSource = voice;
        controller->catchAndVomitClip = Clip("CatchAndVomit", 1.0f);
        controller->catchClip = Clip("Catch", 1.0f);
        controller->wakeClip = Clip("Wake", 1.0f);
        controller->magicalCoin = copy;
        controller->magicalCoinOri = ownCoin;
        // The hook runs after the wiring, so what a test sets there replaces the values above.
        setUp();
    }
    // A test assigns this before Load. The default does nothing but must be callable, since
    // calling an empty std::function throws.
    std::function<void()> setUp = [] {};

    // Opens the ordinary chest and wakes the living one.
    void Awaken() {
        Click(ordinaryChest->gameObject());
        Run(2.2f);
        Click(chest->gameObject());
    }
    // Feeds the magical coin and runs until the chest takes clicks again (at most 15 s).
    float Feed() {
        // Hold supplies a new coin for each call, since a feeding takes the last one out of the
        // bag.
        Hold("MagicalCoin");
        Click(chest->gameObject());
        EXPECT_FALSE(collider->enabled()) << "no clicks while it feeds";
        float waited = 0.0f;
        // The collider is off for as long as the chest is busy, so its return marks the end of the
        // run. If it stays off, the loop ends only once waited has reached 15, which makes the
        // callers' check for less than 15 fail.
        while (!collider->enabled() && waited < 15.0f) {
            Run(0.1f);
            waited += 0.1f;
        }
        return waited;
    }
    std::vector<MagicalCoinItem*> SpatCopies() const {
        std::vector<MagicalCoinItem*> out;
        // Three kinds are left out: the scene's own coin, coins under a parent and inactive ones
        // such as the template. A spat copy lies loose and active.
        for (MagicalCoinItem* m : FindObjectsOfType<MagicalCoinItem>())
            if (m != ownCoin && !m->transform()->parent() && m->gameObject()->activeSelf()) out.push_back(m);
        return out;
    }
    int CoinsLying() const {
        int n = 0;
        for (CoinItem* c : FindObjectsOfType<CoinItem>())
            if (c->gameObject()->activeInHierarchy()) ++n;
        return n;
    }
    bool Played(const std::string& clip) const {
        for (const PlayedSound& s : voice->history())
            if (s.clip == clip) return true;
        return false;
    }

    LivingChestController* controller = nullptr;
    NonLivingChest* ordinaryChest = nullptr;
    Animator* ordinaryAnim = nullptr;
    GameObject* treasure = nullptr;
    LivingChest* chest = nullptr;
    BoxCollider* collider = nullptr;
    Animator* anim = nullptr;
    AudioSource* voice = nullptr;
    NavMeshAgent* agent = nullptr;
    MagicalCoinItem* ownCoin = nullptr;
};

TEST_F(LivingChestTest, TheOrdinaryChestOpensOnceAndTheLivingChestStandsInItsPlace) {
    Load();
    EXPECT_FALSE(chest->gameObject()->activeInHierarchy());
    rig->transform()->SetPosition({0, 0, -9});  // 15 away: out of reach
    Click(ordinaryChest->gameObject());
    EXPECT_TRUE(controller->neverInteractedWith);
    rig->transform()->SetPosition({0, 0, -8.9f});
    Click(ordinaryChest->gameObject());
    EXPECT_FALSE(controller->neverInteractedWith);
    EXPECT_TRUE(treasure->activeSelf());
    EXPECT_TRUE(ordinaryAnim->GetTrigger("OpenAndClose"));
    Run(2.0f);
    EXPECT_FALSE(chest->gameObject()->activeInHierarchy());
    // The living chest is still hidden at 2.0 seconds and shown by 2.2, which leaves the ordinary
    // one time to play its opening.
    Run(0.2f);
    EXPECT_FALSE(treasure->activeInHierarchy());
    EXPECT_FALSE(ordinaryChest->gameObject()->activeSelf());
    EXPECT_TRUE(chest->gameObject()->activeSelf());
    EXPECT_TRUE(anim->GetBool("Rest")) << "it rests when first shown";

    Reload();
    EXPECT_FALSE(ordinaryChest->gameObject()->activeSelf());
    EXPECT_TRUE(chest->gameObject()->activeSelf());
}

TEST_F(LivingChestTest, ClicksWakeItThenByWhatIsInTheHand) {
    Load();
    Click(ordinaryChest->gameObject());
    Run(2.2f);
    Click(chest->gameObject());
    EXPECT_FALSE(anim->GetBool("Rest"));
    EXPECT_TRUE(Played("Wake"));
    EXPECT_TRUE(controller->interactedWithLiveingChest);

    Click(chest->gameObject());
    EXPECT_EQ(Message(), "Seems to be waiting for something");

    Hold("PieceOfWood");
    Click(chest->gameObject());
    EXPECT_EQ(Message(), "It won't take that");
    // A refused item stays in the bag, while the chest defends itself and takes no clicks. Both
    // states end within 1.1 seconds.
    EXPECT_TRUE(anim->GetBool("Defend"));
    EXPECT_FALSE(collider->enabled());
    EXPECT_EQ(Count("PieceOfWood"), 1);
    Run(1.1f);
    EXPECT_FALSE(anim->GetBool("Defend"));
    EXPECT_TRUE(collider->enabled());

    // Woken before a save: awake after the load.
    Reload();
    EXPECT_FALSE(anim->GetBool("Rest"));
}

TEST_F(LivingChestTest, SevenFeedingsRunRoundTheLocationsAndTheEighthIsKept) {
    Load();
    Awaken();
    std::vector<int> visited;
    for (int i = 1; i <= 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(Feed(), 15.0f);
        visited.push_back(controller->currentChestLocation);
        EXPECT_EQ(controller->numberOfCoinsAte, i);
        // The pickups are left lying, so the count grows with the feedings: three after the third.
        EXPECT_EQ(CoinsLying(), i) << "a coin pickup for each feeding";
        EXPECT_EQ(SpatCopies().size(), static_cast<size_t>(i));
        EXPECT_LT(Distance(chest->transform()->position(), kPlaces[visited.back()]), 0.51f);
        EXPECT_TRUE(Played("CatchAndVomit"));
    }
    // The index goes up by one and wraps after the last place: from 2 it returns to 0, so the
    // seventh feeding ends at 7 mod 3 = 1.
    EXPECT_EQ(visited, (std::vector<int>{1, 2, 0, 1, 2, 0, 1}));
    EXPECT_EQ(Count("MagicalCoin"), 0);

    ownCoin->inInventory = true;  // the last copy was picked up
    Hold("MagicalCoin");
    Click(chest->gameObject());
    Run(4.0f);
    EXPECT_TRUE(Played("Catch"));
    // The index counts back from the end, so the last two animator steps must be the spell and
    // then the rest, in that order.
    EXPECT_EQ(anim->history().end()[-2], "SetTrigger(Cast Spell)");
    EXPECT_EQ(anim->history().back(), "SetBool(Rest, true)");
    EXPECT_TRUE(anim->GetBool("Rest"));
    EXPECT_EQ(CoinsLying(), 7) << "nothing spat";
    EXPECT_EQ(SpatCopies().size(), 7u);
    EXPECT_FALSE(collider->enabled());
    EXPECT_TRUE(ownCoin->inInventory) << "the kept coin never comes back";
    Run(10.0f);
    EXPECT_FALSE(collider->enabled()) << "done for good";

    // The saved count of 8 is enough to keep the chest closed to clicks after a load.
    Reload();
    EXPECT_FALSE(collider->enabled());
    EXPECT_EQ(controller->numberOfCoinsAte, 8);
}

TEST_F(LivingChestTest, TheMagicalCoinIsNeverLostOrDoubledAcrossASave) {
    // The magical coin must end up in one place, either the bag or the scene. The cases save at
    // different moments of one feeding, and in each exactly one of inBagAfterReload and
    // lyingAfterReload is true.
    struct Case {
        const char* what;
        float saveAfter;        // seconds after the throw
        bool pickUpCopy;        // the spat copy is picked up before the save
        bool inBagAfterReload;  // the bag holds the magical coin
        bool lyingAfterReload;  // the scene's coin lies at the reload place
    };
    const std::vector<Case> cases{
        {.what = "saved in the feeding, before the spit",
         .saveAfter = 1.0f,
         .pickUpCopy = false,
         .inBagAfterReload = false,
         .lyingAfterReload = true},
        {.what = "saved after the spit",
         .saveAfter = 4.0f,
         .pickUpCopy = false,
         .inBagAfterReload = false,
         .lyingAfterReload = true},
        {.what = "the copy picked up before the chest ran off",
         .saveAfter = 3.5f,
         .pickUpCopy = true,
         .inBagAfterReload = true,
         .lyingAfterReload = false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SaveFile::DeleteAll();
        Load();
        // The scene is put in the state after a first pickup: the flags say the coin is in the
        // bag, and its holder is hidden.
        ownCoin->isPickup = true;
        ownCoin->inInventory = true;
        ownCoin->transform()->parent()->gameObject()->SetActive(false);
        Awaken();
        Hold("MagicalCoin");
        Click(chest->gameObject());
        Run(k.saveAfter);
        if (k.pickUpCopy) {
            // An assertion, not an expectation: front() on an empty vector is undefined, so the
            // test has to stop here.
            ASSERT_EQ(SpatCopies().size(), 1u);
            SpatCopies().front()->Pickup();
            Run(0.3f);
        }
        Reload();
        EXPECT_EQ(Count("MagicalCoin"), k.inBagAfterReload ? 1 : 0);
        EXPECT_EQ(ownCoin->gameObject()->activeInHierarchy(), k.lyingAfterReload);
        if (k.lyingAfterReload) {
            EXPECT_EQ(ownCoin->transform()->parent()->position(), MagicalCoinItem::kReloadPlace);
        }
        // The count is already part of a save made one second after the throw, before the spit.
        EXPECT_EQ(controller->numberOfCoinsAte, 1);
        EXPECT_TRUE(SpatCopies().empty()) << "copies are not saved";
    }
}

TEST_F(LivingChestTest, AChestThatRunsToWhereItStandsTurnsWithoutNaN) {
    setUp = [this] {
        // With one place the next index is (0 + 1) mod 1 = 0, so the way to go has length zero.
        // Normalising such a direction is what could put NaN into the rotation.
        controller->chestLocations.resize(1);  // the only place is where it stands
        chest->footstepClips.clear();
    };
    Load();
    Awaken();
    EXPECT_LT(Feed(), 15.0f);
    const Quaternion q = chest->transform()->rotation();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    EXPECT_EQ(controller->currentChestLocation, 0);
    const size_t played = voice->history().size();
    chest->Footstep();  // no clips: no sound
    EXPECT_EQ(voice->history().size(), played);
}

}  // namespace
}  // namespace keld::test
