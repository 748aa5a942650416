/*
 * Follows a pickup from the pointer's press to the item's end in the bag. Presses within reach use
 * up a budget, and when it is spent the item enters the bag and flies there in three timed phases
 * before its holder is hidden. A single taken flag ties the parts together: the pickup sets it,
 * and the enable step and the load announcement read it to keep a taken item out of the world. The
 * remaining tests cover the hint texts and scenes that lack the player, the bag or an entry. The
 * flight tests count frames exactly, so they depend on one flight step per frame.
 */
#include "progress/inventory/world_item.h"

#include <cctype>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/render.h"
#include "progress/inventory/piece_of_wood_w.h"
#include "progress/inventory/world_item_fixture.h"

namespace keld {
namespace {

using test::WorldItemFixture;

// ---- the press budget ----

struct PressCase {
    const char* name;
    float distance;
    // The budget the item starts with and gets back after a pickup or when the pointer leaves. It
    // is used up by presses, not by time.
    float gazeTimer;
    int presses;
    bool leaveBetweenPresses;
    bool picked;
    float timerAfter;  // what is left of the budget at the end
};

// Each press in reach costs 2 and the item is taken when nothing is left. A budget of 4 goes 4, 2
// after one press and 0 after the second, which picks the item up and restores 4. If the pointer
// leaves in between, the budget is back at 4 and the second press only brings it to 2. The
// distance limit includes 10 itself.
const PressCase kPressCases[] = {
    {.name = "one press at exactly 10 units",
     .distance = 10.0f,
     .gazeTimer = 2.0f,
     .presses = 1,
     .leaveBetweenPresses = false,
     .picked = true,
     .timerAfter = 2.0f},
    {.name = "one press at 10.01 units",
     .distance = 10.01f,
     .gazeTimer = 2.0f,
     .presses = 1,
     .leaveBetweenPresses = false,
     .picked = false,
     .timerAfter = 2.0f},
    {.name = "only pointing, no press",
     .distance = 3.0f,
     .gazeTimer = 2.0f,
     .presses = 0,
     .leaveBetweenPresses = false,
     .picked = false,
     .timerAfter = 2.0f},
    {.name = "budget 4, one press",
     .distance = 3.0f,
     .gazeTimer = 4.0f,
     .presses = 1,
     .leaveBetweenPresses = false,
     .picked = false,
     .timerAfter = 2.0f},
    {.name = "budget 4, two presses",
     .distance = 3.0f,
     .gazeTimer = 4.0f,
     .presses = 2,
     .leaveBetweenPresses = false,
     .picked = true,
     .timerAfter = 4.0f},
    {.name = "budget 4, two presses with the pointer leaving between",
     .distance = 3.0f,
     .gazeTimer = 4.0f,
     .presses = 2,
     .leaveBetweenPresses = true,
     .picked = false,
     .timerAfter = 2.0f},
};

class WorldItemPressTest : public WorldItemFixture {};
// A test with parameters needs this extra base, so the table-driven test has its own fixture
// beside the plain one.
class WorldItemPressBudgetTest : public WorldItemFixture, public ::testing::WithParamInterface<PressCase> {};

TEST_P(WorldItemPressBudgetTest, BudgetDecidesThePickup) {
    const PressCase& c = GetParam();
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", c.distance,
                                        [&](PieceOfWoodW& w) { w.budget.gazeTimer = c.gazeTimer; });
    // The budget was configured before the first enable, so the running timer has to start from
    // that value and not from the default.
    EXPECT_FLOAT_EQ(item->budget.timer, c.gazeTimer);
    Aim(item);
    for (int i = 0; i < c.presses; ++i) {
        // The pointer leaves only between two presses. After the last one it stays, because
        // leaving would restore the budget and hide what was spent.
        if (i > 0 && c.leaveBetweenPresses) {
            AimAway();
            Aim(item);
        }
        Press();
    }
    // Time alone never lowers the budget.
    for (int i = 0; i < 40; ++i) Frame(kDt);

    EXPECT_EQ(Count("PieceOfWood"), c.picked ? 1 : 0);
    EXPECT_EQ(item->inInventory, c.picked);
    EXPECT_FLOAT_EQ(item->budget.timer, c.timerAfter);
    // Both sides are booleans, so this demands opposites: a taken item has its collider off, one
    // left behind keeps it on.
    EXPECT_NE(item->GetComponent<Collider>()->enabled(), c.picked);
}

INSTANTIATE_TEST_SUITE_P(WorldItemPressBudget, WorldItemPressBudgetTest, ::testing::ValuesIn(kPressCases),
                         [](const ::testing::TestParamInfo<PressCase>& info) {
                             std::string n;
                             // Test names may hold only letters, digits and underscores, so "10.01
                             // units" becomes "10_01_units". Names in the table must still differ
                             // after this replacement.
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             // The cast to unsigned char in the loop is needed because isalnum is
                             // undefined for negative char values.
                             return n;
                         });

TEST_F(WorldItemPressTest, PressAndExitInTheSameFrameDoNothing) {
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 4.0f);
    PointerEventData data;
    // Events are sent straight to the item, without the scripted pointer, so that press and exit
    // can fall between the same two frames.
    ExecuteEvents::Execute(item->gameObject(), data, EventTriggerType::PointerEnter);
    Frame(kDt);
    ExecuteEvents::Execute(item->gameObject(), data, EventTriggerType::PointerDown);
    // A press is only noted by its handler and charged in the next frame step. The exit that
    // follows has to cancel the note, or the item would be taken after the pointer has left.
    ExecuteEvents::Execute(item->gameObject(), data, EventTriggerType::PointerExit);
    EXPECT_FLOAT_EQ(item->budget.timer, 2.0f);
    Frame(kDt);
    EXPECT_EQ(Count("PieceOfWood"), 0);
    EXPECT_FALSE(item->inInventory);

    // Coming back, one press still picks it up: the exit restored the whole budget.
    ExecuteEvents::Execute(item->gameObject(), data, EventTriggerType::PointerEnter);
    ExecuteEvents::Execute(item->gameObject(), data, EventTriggerType::PointerDown);
    Frame(kDt);
    EXPECT_EQ(Count("PieceOfWood"), 1);
}

TEST_F(WorldItemPressTest, LookingAtTheItemDrivesItsAnimator) {
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 4.0f,
                                        [](PieceOfWoodW& w) { w.gameObject()->AddComponent<Animator>(); });
    // The Animator was added before the item started, so the item can find it by itself. The
    // checks then tie its "lookedAt" value to pointerEnter in both directions.
    auto* anim = item->GetComponent<Animator>();
    Aim(item);
    EXPECT_TRUE(item->pointerEnter);
    EXPECT_TRUE(anim->GetBool("lookedAt"));
    AimAway();
    EXPECT_FALSE(item->pointerEnter);
    EXPECT_FALSE(anim->GetBool("lookedAt"));
}

TEST_F(WorldItemPressTest, SceneTriggerIsKeptAndBindsTheForwardingHandlers) {
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 4.0f, [](PieceOfWoodW& w) {
        auto* trigger = w.gameObject()->AddComponent<EventTrigger>();
        trigger->AddEntry(EventTriggerType::PointerEnter).persistent.AddListener(&w, "OnPointerEnter");
        trigger->AddEntry(EventTriggerType::PointerDown).persistent.AddListener(&w, "OnPointerDown");
    });
    // One trigger with two entries means that the item took over the one from the scene and
    // neither added a second nor filled in its own five entries.
    ASSERT_EQ(item->gameObject()->GetComponents<EventTrigger>().size(), 1u);
    EXPECT_EQ(item->myTrigger.get(), item->GetComponent<EventTrigger>());
    EXPECT_EQ(item->myTrigger->triggers.size(), 2u);
    // The listeners are bound by method name, so this press gets through only if the item offers
    // handlers under exactly these names.
    AimAndPress(item);
    EXPECT_EQ(Count("PieceOfWood"), 1);
}

TEST_F(WorldItemPressTest, OwnTriggerHasTheFiveEntriesInOrder) {
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 4.0f);
    ASSERT_TRUE(item->myTrigger);
    std::vector<EventTriggerType> kinds;
    for (const auto& e : item->myTrigger->triggers) kinds.push_back(e.eventID);
    // The whole vector is compared, so an added, missing or reordered entry fails here.
    EXPECT_EQ(kinds, (std::vector<EventTriggerType>{EventTriggerType::PointerEnter, EventTriggerType::PointerExit,
                                                    EventTriggerType::PointerClick, EventTriggerType::PointerUp,
                                                    EventTriggerType::PointerDown}));
}

// ---- the flight ----

class WorldItemFlightTest : public WorldItemFixture {};

// Repeats the flight's own loop in single precision. After 40 additions of 0.025 the sum is still
// just below 1, which gives a 41st value. Computing k * 0.025 instead could give other values and
// another count.
std::vector<float> StepParameters() {
    std::vector<float> ts;
    for (float t = 0.0f; t < 1.0f; t += 0.025f) ts.push_back(t);
    return ts;
}

void ExpectNear(const Vector3& got, const Vector3& want, float tol = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST_F(WorldItemFlightTest, ThreePhasesOf41StepsEachFollowedByAWait) {
    const std::vector<float> ts = StepParameters();
    ASSERT_EQ(ts.size(), 41u);  // single precision; double would give 40

    auto material = std::make_shared<Material>();
    material->name = "Flying";
    auto sound = std::make_shared<AudioClip>(AudioClip{"Pickup", 0.5f});
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 5.0f, [&](PieceOfWoodW& w) {
        w.inventoryMat = material;
        w.pickupSound = sound;
        w.gameObject()->AddComponent<MeshRenderer>();
        w.gameObject()->AddComponent<Animator>();
        GameObject* sparks = GameObject::Create("Sparks", w.transform());
        // The particle renderer is there as a counterexample: it must stay out of
        // renderersToChange and keep its material during the flight.
        sparks->AddComponent<ParticleSystem>();
        sparks->AddComponent<ParticleSystemRenderer>();
        // A scale of 2 and a yaw of 30 show that the flight works from the item's own values and
        // does not assume 1 and 0.
        w.transform()->localScale = Vector3(2.0f);
        w.transform()->localRotation = Euler(0.0f, 30.0f, 0.0f);
    });
    Transform* tr = item->transform();
    GameObject* holder = Holder(item);
    ASSERT_EQ(item->renderersToChange.size(), 1u);

    const Vector3 start = tr->position();
    Aim(item);
    Press();  // the pickup, and step 1 of the approach, in this frame
    const double startTime = Time::time();

    // At the start of the flight: the bag, the quest pass and the taken flag.
    EXPECT_EQ(Count("PieceOfWood"), 1);
    EXPECT_TRUE(quests->completedQuests.at(0));
    EXPECT_TRUE(item->inInventory);
    EXPECT_TRUE(holder->activeSelf());
    EXPECT_EQ(item->renderersToChange[0]->sharedMaterial(), material);
    EXPECT_NE(item->GetComponentInChildren<ParticleSystemRenderer>()->sharedMaterial(), material);
    ASSERT_FALSE(item->aud->history().empty());
    EXPECT_EQ(item->aud->history().back().clip, "Pickup");
    EXPECT_FALSE(item->GetComponent<Animator>()->enabled());
    EXPECT_FALSE(item->GetComponent<Collider>()->enabled());
    // The bag turns to the camera's yaw at the pickup. This decides where the item flies: 3 ahead
    // of (0, 1, 0) along +X and 1 down is (3, 0, 0).
    EXPECT_LT(Angle(invObject->transform()->rotation(), Euler(0.0f, 90.0f, 0.0f)), 0.1f);

    // Phase 1: toward 3 units ahead of the bag (now facing +X) and 1 below it.
    const Vector3 turningPoint(3.0f, 0.0f, 0.0f);
    // The first step has t = 0, so the item has not moved yet. That step ran in the press frame,
    // which is why the loop begins at k = 1.
    ExpectNear(tr->position(), start);
    for (std::size_t k = 1; k < ts.size(); ++k) {
        Frame(kDt);
        SCOPED_TRACE("approach step " + std::to_string(k + 1));
        ExpectNear(tr->position(), Lerp(start, turningPoint, ts[k]));
    }
    // The last t is just below 1, so the approach ends slightly short of the turning point. The
    // spin is compared with the place actually reached.
    const Vector3 afterApproach = tr->position();

    // Phase 2: 9 degrees more yaw each step, in place.
    for (std::size_t k = 0; k < ts.size(); ++k) {
        Frame(kDt);
        SCOPED_TRACE("spin step " + std::to_string(k + 1));
        ExpectNear(tr->position(), afterApproach);
        // The yaw builds up from the starting 30 degrees: step 1 gives 39, and step 41 gives 30 +
        // 369 = 399, which is 39 again after a full turn.
        EXPECT_LT(Angle(tr->rotation(), Euler(0.0f, 30.0f + 9.0f * static_cast<float>(k + 1), 0.0f)), 0.1f);
    }

    // Phase 3: into the bag while shrinking, following the bag when the player moves.
    const Vector3 afterSpin = tr->position();
    for (std::size_t k = 0; k < ts.size(); ++k) {
        // Halfway through, the player moves 2 along Z and takes the carried bag from (-1, 1.5,
        // 0.5) to (-1, 1.5, 2.5). An end point stored at the start of the phase would miss it.
        if (k == 20) rig->transform()->SetPosition(Vector3(0.0f, 0.0f, 2.0f));
        Frame(kDt);
        SCOPED_TRACE("shrink step " + std::to_string(k + 1));
        // The scale falls linearly from the starting 2: at k = 20, where t is about 0.5, it is
        // about 1.
        ExpectNear(tr->localScale, Vector3(2.0f * (1.0f - ts[k])));
        if (k == 0) ExpectNear(tr->position(), afterSpin);
    }
    // The tolerance is wider here because the last t stops just short of 1 and leaves a tiny rest
    // of the way.
    ExpectNear(tr->position(), carried->transform()->position(), 1e-3f);
    EXPECT_TRUE(holder->activeSelf());  // the last step's wait is still running

    Frame(kDt);
    EXPECT_FALSE(holder->activeSelf());
    // Three phases of 41 steps make 123 waits of 0.025 s, or 3.075 s. The small addition absorbs
    // rounding in the clock.
    EXPECT_GE(Time::time() - startTime + 1e-4, 3.075);
}

TEST_F(WorldItemFlightTest, FlightOnAnotherBehaviourSurvivesTheItemGoingAway) {
    auto* item = MakeItem<WorldItem>("Reward", "Key", 4.0f);
    auto* host = GameObject::Create("Character")->AddComponent<AudioSource>();
    // The flight runs on another object's behaviour, so destroying the item does not stop it by
    // itself. The code up to the first wait runs at once, which is why the taken flag is already
    // set on the next line.
    Coroutine flight = host->StartCoroutine(item->MoveToPlayerInventory());
    EXPECT_TRUE(item->inInventory);
    for (int i = 0; i < 10; ++i) Frame(kDt);
    // Ten frames in, the item is still on its approach. The coroutine has to notice that the item
    // is gone and end, not go on moving a destroyed transform.
    Destroy(Holder(item));
    for (int i = 0; i < 5; ++i) Frame(kDt);
    EXPECT_FALSE(flight.IsRunning());
}

// ---- load ----

class WorldItemLoadTest : public WorldItemFixture {};

TEST_F(WorldItemLoadTest, TakenItemStaysHiddenAfterALoad) {
    // Restored before the item is enabled: the enable step hides it.
    auto* early = MakeItem<PieceOfWoodW>("Early", "PieceOfWood", 3.0f, [](PieceOfWoodW& w) { w.inInventory = true; });
    EXPECT_FALSE(Holder(early)->activeSelf());

    // Restored after it was enabled: the load announcement hides it.
    auto* late = MakeItem<PieceOfWoodW>("Late", "PieceOfWood", 3.0f);
    auto* kept = MakeItem<PieceOfWoodW>("Kept", "PieceOfWood", 3.0f);
    // Setting the flag by hand hides nothing. The item reacts only when the load is announced, and
    // the untaken one beside it must stay visible.
    late->inInventory = true;
    KeldSaveManager::OnKeldLoaded.Invoke();
    EXPECT_FALSE(Holder(late)->activeSelf());
    EXPECT_TRUE(Holder(kept)->activeSelf());
}

TEST_F(WorldItemLoadTest, RootItemHidesItself) {
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 3.0f);
    // Without a parent there is no holder to hide, so the item has to switch off its own object.
    item->transform()->SetParent(nullptr);
    item->inInventory = true;
    KeldSaveManager::OnKeldLoaded.Invoke();
    EXPECT_FALSE(item->gameObject()->activeSelf());
}

TEST_F(WorldItemLoadTest, DisableStepEndsTheSubscription) {
    const std::size_t before = KeldSaveManager::OnKeldLoaded.Count();
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 3.0f);
    EXPECT_EQ(KeldSaveManager::OnKeldLoaded.Count(), before + 1);
    // With the component disabled, the announcement below must no longer reach it, so the holder
    // stays visible although the item is marked as taken.
    item->SetEnabled(false);
    EXPECT_EQ(KeldSaveManager::OnKeldLoaded.Count(), before);
    item->inInventory = true;
    KeldSaveManager::OnKeldLoaded.Invoke();
    EXPECT_TRUE(Holder(item)->activeSelf());

    // Deactivating the holder ends it too; coming back subscribes once again.
    item->SetEnabled(true);
    // The flag is cleared before the holder comes back. Otherwise the enable step would hide the
    // holder again and the subscription counted below would be gone.
    item->inInventory = false;
    Holder(item)->SetActive(false);
    EXPECT_EQ(KeldSaveManager::OnKeldLoaded.Count(), before);
    Holder(item)->SetActive(true);
    // Exactly one more than before: enabling again must not leave a second subscription next to an
    // old one.
    EXPECT_EQ(KeldSaveManager::OnKeldLoaded.Count(), before + 1);
}

// ---- hint texts ----

struct HintCase {
    const char* entry;
    int goldAmountW;
    // Chooses the layout: empty text shows the entry's title and description, any other text goes
    // to the single field and leaves those two blank.
    const char* hintText;
    const char* title;
    const char* description;
    const char* single;
};

// The amount is put in front of the ancient coins only: the Key has 5 as well and keeps its plain
// title. The torn paper shows a fixed text in place of its own "A scrap.", and "enter" between two
// sentences becomes a line break.
const HintCase kHintCases[] = {
    {"PieceOfWood", 0, "", "Piece of Wood", "Dry wood.\nFloats.\nBurns.", ""},
    {"AncientCoins", 5, "", "5 Ancient Coins", "Old money.", ""},
    {"Key", 5, "", "Key", "Opens things.", ""},
    {"TornPaper", 0, "", "Torn Paper", "Has writing on it", ""},
    {"PieceOfWood", 0, "Too heavy", "", "", "Too heavy"},
};

class WorldItemHintTest : public WorldItemFixture {};

TEST_F(WorldItemHintTest, TitleAndDescriptionOrASingleMessage) {
    for (const HintCase& c : kHintCases) {
        SCOPED_TRACE(std::string(c.entry) + " / \"" + c.hintText + "\"");
        auto* item = MakeItem<WorldItem>("Thing", c.entry, 3.0f, [&](WorldItem& w) { w.goldAmountW = c.goldAmountW; });
        item->ShowMessage(c.hintText);
        EXPECT_EQ(title->text, c.title);
        EXPECT_EQ(description->text, c.description);
        EXPECT_EQ(single->text, c.single);
        // The item is removed before the next case, so that the panel is written by one item at a
        // time.
        Destroy(Holder(item));
        Frame(kDt);
    }
}

TEST_F(WorldItemHintTest, PickupShowsTheEntryForThreeSeconds) {
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 3.0f);
    AimAndPress(item);
    EXPECT_EQ(title->text, "Piece of Wood");
    // The panel is still filled at 2.9 s and empty at 3.1 s, which encloses the 3 seconds without
    // depending on the exact frame.
    Run(2.9f, kDt);
    EXPECT_EQ(title->text, "Piece of Wood");
    Run(0.2f, kDt);
    EXPECT_EQ(title->text, "");
}

// ---- missing scene objects ----

class WorldItemMissingObjectsTest : public WorldItemFixture {};

TEST_F(WorldItemMissingObjectsTest, NoPlayerMeansNoPressCounts) {
    // The tag is removed before the item is made, so the item never finds a player. Without one
    // there is no distance to measure, and the press is not charged.
    rig->tag = "Untagged";
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 3.0f);
    AimAndPress(item);
    Frame(kDt);
    EXPECT_FLOAT_EQ(item->budget.timer, 2.0f);
    EXPECT_FALSE(item->inInventory);
    EXPECT_TRUE(LogContains("no object tagged \"Player\""));
}

TEST_F(WorldItemMissingObjectsTest, NoBagMeansTheItemStaysInTheWorld) {
    // Builds the scene again without a bag, which leaves inv null. Count() reads through inv and
    // must not be called in this test.
    BuildScene(/*withBagOnChild1=*/false);
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 3.0f);
    AimAndPress(item);
    FinishFlight();
    // The bag is looked for before anything is changed. A failed pickup must leave the flag, the
    // holder and the collider as they were, or the item would be lost.
    EXPECT_FALSE(item->inInventory);
    EXPECT_TRUE(Holder(item)->activeSelf());
    EXPECT_TRUE(item->GetComponent<Collider>()->enabled());
    EXPECT_TRUE(LogContains("no bag to put the item in"));

    // Still there to be taken once the content is right: the budget was given back.
    EXPECT_FLOAT_EQ(item->budget.timer, 2.0f);
}

TEST_F(WorldItemMissingObjectsTest, BadEntryIndexStillPutsTheItemInTheBag) {
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 3.0f, [](PieceOfWoodW& w) { w.inventoryItemNumber = 99; });
    // The index serves the hint texts only. With 99 there is no entry to show, so the title stays
    // empty, but the wood still reaches its own bag entry.
    EXPECT_FALSE(item->invItem);
    AimAndPress(item);
    EXPECT_EQ(Count("PieceOfWood"), 1);
    EXPECT_EQ(title->text, "");
    EXPECT_TRUE(LogContains("the bag has no entry 99"));
}

TEST_F(WorldItemMissingObjectsTest, NoCarriedBagShrinksInPlace) {
    // Cleared before the item is made, so the item starts without a carried bag to fly into.
    inv->localMenuObjects.clear();
    auto* item = MakeItem<PieceOfWoodW>("Wood", "PieceOfWood", 3.0f);
    EXPECT_FALSE(item->inventoryBag);
    AimAndPress(item);
    // The press frame ran step 1, so 100 more frames reach step 101. That is past the 82 steps of
    // approach and spin and 19 steps into the shrinking.
    for (int i = 0; i < 100; ++i) Frame(kDt);
    const Vector3 beforeShrinking = item->transform()->position();
    // Another 22 frames reach step 123, the last of the shrinking. With no bag as a target the
    // position must not change, while the scale still goes to almost zero.
    for (int i = 0; i < 22; ++i) Frame(kDt);
    ExpectNear(item->transform()->position(), beforeShrinking);
    EXPECT_LT(item->transform()->localScale.x, 0.01f);
    FinishFlight();
    EXPECT_FALSE(Holder(item)->activeSelf());
    EXPECT_EQ(Count("PieceOfWood"), 1);
}

}  // namespace
}  // namespace keld
