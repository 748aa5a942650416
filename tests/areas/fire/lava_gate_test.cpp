// The lava pool, the lava pass and its gate, and the lavasaurus with its
// droppings, in a small area built in code.
#include <cmath>
#include <string>
#include <vector>

#include "areas/fire/lava.h"
#include "areas/fire/lava_area_fixture.h"
#include "areas/fire/lava_gate.h"
#include "areas/fire/lava_pass.h"
#include "areas/fire/lava_tile.h"
#include "areas/fire/lavasaurus_dropping.h"
#include "areas/fire/lavasaurus_movement.h"
#include "platform/animator.h"
#include "platform/random.h"

namespace keld::test {
namespace {

// Plays a small hand-built area frame by frame and judges it by what a player would notice: bag
// counts, hints, messages, positions and timings. LoadArea builds the objects and then caches
// pointers to them, so it has to run before a test touches those members; a test with several
// cases runs it again to get a fresh area. The parts depend on one another: showing the pass
// starts a countdown, a pass in the bag lets the player through the gate, and a crossing also
// changes what the creature believes about where the player is.
class LavaGateTest : public LavaAreaTest {
protected:
    void LoadArea() {
        // The pointers below belong to the area built here. A second LoadArea replaces the area,
        // so a pointer kept from the previous one must not be used.
        Load([this] { BuildArea(); });
        lava = FindObjectOfType<Lava>();
        gate = LavaGate::Instance.get();
        creature = LavasaurusMovement::Instance.get();
        agent = creature->GetComponent<NavMeshAgent>();
        timer = FindObjectOfType<LavaPassController>(true);
    }
    // The pass object as the bag shows it: enabled with the rig at `z`.
    void SwitchPassOn() {
        // Off first, so that the pass gets a real change from off to on even when it is already
        // showing; activating an active object would do nothing.
        passHolder->SetActive(false);
        passHolder->SetActive(true);
    }
    // The template built in BuildArea is inactive and so is not counted; the result is the number
    // of droppings lying in the world.
    int Droppings() const { return static_cast<int>(FindObjectsOfType<LavasaurusDropping>().size()); }

    Lava* lava = nullptr;
    LavaGate* gate = nullptr;
    LavasaurusMovement* creature = nullptr;
    NavMeshAgent* agent = nullptr;
    LavaPassController* timer = nullptr;
    GameObject* passHolder = nullptr;
    GameObject* gatePoint = nullptr;
    std::vector<Transform*> patrol;

private:
    void BuildArea() {
        // The builder runs once per LoadArea. Without this the first four entries would still be
        // the points of the area before.
        patrol.clear();
        GameObject* pool = GameObject::Create("LavaPool");
        pool->transform()->SetPosition({0, 0, 5});
        pool->AddComponent<BoxCollider>();
        pool->AddComponent<AudioSource>();
        pool->AddComponent<Lava>()->hintObj = hint->gameObject();

        GameObject* gateObject = GameObject::Create("LavaGate");
        gateObject->transform()->SetPosition({0, 0, 30});
        auto* box = gateObject->AddComponent<BoxCollider>();
        // One unit thick around z 30, so the box reaches from 29.5 to 30.5: a player at z 25 is
        // outside and one at z 30 is inside.
        box->size = Vector3(10.0f, 10.0f, 1.0f);
        box->isTrigger = true;
        gateObject->AddComponent<LavaGate>()->inventory = inv;
        // The pass measures its distance to this point and not to the gate itself, which lets a
        // test move the point and leave the burning trigger where it is.
        gatePoint = GameObject::Create("GatePoint");
        gatePoint->transform()->SetPosition({0, 0, 30});

        GameObject* timerObject = GameObject::Create("PassTimer");
        auto* controller = timerObject->AddComponent<LavaPassController>();
        controller->timerText = timerObject->AddComponent<TextMesh>();
        controller->candleFlame = timerObject->AddComponent<ParticleSystem>();
        controller->inventory = inv;
        controller->gameScript = hub;
        passHolder = GameObject::Create("LavaPassActiveIcon");
        GameObject::Create("PassInHand", passHolder->transform());
        auto* pass = passHolder->AddComponent<LavaPass>();
        pass->player = rig->transform();
        pass->lavaGate = gatePoint->transform();
        pass->lavaPassController = controller;
        // Left off so that a test decides when the pass shows, through SwitchPassOn.
        passHolder->SetActive(false);

        // The lavasaurus beyond the gate, on a square of four points with a "waypoint" volume at each.
        for (Vector3 p : {Vector3(-5, 0, 40), Vector3(5, 0, 40), Vector3(5, 0, 50), Vector3(-5, 0, 50)}) {
            GameObject* point = GameObject::Create("waypoint");
            point->transform()->SetPosition(p);
            auto* sphere = point->AddComponent<SphereCollider>();
            sphere->radius = 0.5f;
            sphere->isTrigger = true;
            // Kept in walking order, since the indices here are the ones the patrol test compares
            // with currentDestination.
            patrol.push_back(point->transform());
        }
        GameObject* dropping = GameObject::Create("Dropping");
        dropping->AddComponent<BoxCollider>();
        // The first child stands for the heat; the cooling test looks it up by index 0, so nothing
        // may be created under the dropping before it.
        GameObject::Create("Heat", dropping->transform());
        auto* item = dropping->AddComponent<LavasaurusDropping>();
        item->inventoryItemNumber = 7;
        item->cooldowntime = 10;
        // Counted from the end of the cooling and not from the drop: 10 s hot plus 20 s cool makes
        // the dropping start to vanish at 30 s.
        item->disppeartime = 20;
        // Only a template. Copies of it start out inactive too and have to be switched on.
        dropping->SetActive(false);

        GameObject* body = GameObject::Create("Lavasaurus");
        body->transform()->SetPosition({0, 0, 45});
        body->AddComponent<SphereCollider>()->radius = 1.0f;
        body->AddComponent<Animator>();
        body->AddComponent<NavMeshAgent>()->speed = 5.0f;
        auto* m = body->AddComponent<LavasaurusMovement>();
        m->aud = body->AddComponent<AudioSource>();
        // The empty fifth entry is deliberate: the patrol has to turn back to index 0 after index
        // 3 without stopping at it.
        m->paths = {patrol[0], patrol[1], patrol[2], patrol[3], nullptr};
        m->DropingPef = dropping;
        m->DropingSpwnPoint = body->transform();
        GameObject* rest = GameObject::Create("DroppingRest");
        rest->transform()->SetPosition({0, 0, 36});
        m->DropingDestinationPoint = rest->transform();
        // The cycle is this time plus 5 s, so 8 s here; the dropping tests below are built on that
        // number.
        m->dropingTime = 3.0f;
        // Long enough to keep random noises out of the timed tests. The noise test sets its own
        // short wait.
        m->randomAudioWaitTime = 1000.0f;
        m->droppingClip = std::make_shared<AudioClip>();
        m->droppingClip->length = 2.0f;
    }
};

// The distance is taken from the player to the pool at z 5: from z -15 it is exactly 20 and still
// counts, from z -15.5 it is 20.5 and the click does nothing.
TEST_F(LavaGateTest, TheLavaPoolFillsTheLampInTheHandWithinTwentyUnits) {
    struct Case {
        const char* what;
        bool lampInHand;
        float z;  // where the player stands; the pool is at z 5
        int lavaLamps;
        std::string title;
    };
    const Case cases[] = {
        {"lamp in hand, within 20", true, 0, 1, "Lamp Filled"},
        {"lamp in hand, at 20", true, -15, 1, "Lamp Filled"},
        {"lamp not in hand", false, 0, 0, "Lava"},
        {"beyond 20", true, -15.5f, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadArea();
        StandAt({0, 0, c.z});
        // The lamp is in the bag in all four cases, so the third one shows that owning it is not
        // enough: it has to be in the hand.
        inv->AddItem("MagicLamp", false);
        if (c.lampInHand) Hold("MagicLamp");
        Click(lava);
        Frame();
        EXPECT_EQ(Count("LavaLamp"), c.lavaLamps);
        // Filling swaps one item for the other, so the two counts add up to one in each case.
        EXPECT_EQ(Count("MagicLamp"), 1 - c.lavaLamps);
        EXPECT_EQ(HintTitle(), c.title);
        // Three outcomes: the plain hint for a click without the lamp in hand, the filled text
        // after a swap, and no text at all when the click came from too far away.
        EXPECT_EQ(HintText(), c.title == "Lava" ? "It's hot." : c.lavaLamps ? "Magic Lamp\nfilled with lava." : "");
    }
}

// The pass is shown twice during one countdown. A second timer would show up as repeated or
// skipped numbers, a second quest trigger or a second inactive pass in the bag.
TEST_F(LavaGateTest, ThePassCountsDownFromSixtyWithOneTimerThenTurnsBack) {
    LoadArea();
    inv->AddItem("LavaPassActive", false);
    SwitchPassOn();
    EXPECT_EQ(quests->calledTriggers, std::vector<std::string>{"LavapassUsed"});
    std::vector<std::string> seen;
    for (float t = 0.0f; t < 61.0f; t += 0.02f) {
        const std::string& text = timer->timerText->text;
        // Records changes of the text and not frames. The first sample is taken before any frame
        // runs, so 60 must be on the timer the moment the pass shows.
        if (seen.empty() || seen.back() != text) seen.push_back(text);
        // Adding 0.02 in floats need not land on exactly 10, so a window of half a step to either
        // side picks out the frame.
        if (std::fabs(t - 10.0f) < 0.01f) SwitchPassOn();  // the bag shows the pass again while it runs
        Frame();
    }
    std::vector<std::string> expected;
    for (int i = 60; i >= 1; --i) expected.push_back(std::to_string(i));
    // The numbers 60 down to 1 and then the cleared text, 61 entries; a 0 is not shown.
    expected.push_back("");
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(quests->calledTriggers.size(), 1u) << "one trigger";
    EXPECT_EQ(Count("LavaPassActive"), 0);
    EXPECT_EQ(Count("LavaPassInactive"), 1) << "one timer, one turn back";
    EXPECT_EQ(Message(), "LavaPass deactivated.");
    EXPECT_FLOAT_EQ(timer->candleFlame->startLifetime, 60.0f);
    // Run out while beyond the gate: the next crossing burns.
    StandAt({0, 0, 30});
    // Moving the player is not enough: the trigger needs a few physics frames to notice the
    // overlap.
    Run(0.1f);
    EXPECT_TRUE(hub->isDead);
}

TEST_F(LavaGateTest, ALavaTileStartsAtAQuarterTurnKeepingItsTilt) {
    LoadArea();
    for (float draw : {0.0f, 0.3f, 0.6f, 0.99f}) {
        GameObject* tile = GameObject::Create("Tile");
        tile->transform()->SetRotation(Euler(10.0f, 33.0f, 0.0f));
        auto* particles = tile->AddComponent<ParticleSystem>();
        // Scripted before the tile component exists, so that the tile's own draws take these two
        // values.
        Random::Engine().Script({draw, 0.5f});
        tile->AddComponent<LavaTile>();
        Frame();
        const Vector3 angles = tile->transform()->eulerAngles();
        EXPECT_NEAR(angles.x, 10.0f, 1e-3f);
        EXPECT_NEAR(angles.y, 90.0f * std::floor(draw * 4.0f), 1e-3f) << draw;
        EXPECT_NEAR(particles->rateOverTime, 0.1f, 1e-6f);
        EXPECT_TRUE(particles->isPlaying());
    }
}

// The limit of 50 is inclusive. A refused pass goes back to its inactive form without a quest
// trigger, and the player is told why only when the bag is open.
TEST_F(LavaGateTest, ThePassStartsOnlyWithinFiftyOfTheGate) {
    struct Case {
        float distance;
        bool bagOpen;
        bool starts;
        std::string message;
    };
    const Case cases[] = {
        {.distance = 50.0f, .bagOpen = false, .starts = true, .message = ""},
        {.distance = 50.1f, .bagOpen = false, .starts = false, .message = ""},
        {.distance = 50.1f, .bagOpen = true, .starts = false, .message = "Too far from\nLava Gate\nto activate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + (c.bagOpen ? " bag open" : " bag closed"));
        LoadArea();
        // Moves the measuring point and not the player, who stands at the origin after a load, so
        // z is the distance.
        gatePoint->transform()->SetPosition({0, 0, c.distance});
        inv->AddItem("LavaPassActive", false);
        inv->inventoryOpen = c.bagOpen;
        SwitchPassOn();
        Frame();
        EXPECT_EQ(timer->timerText->text, c.starts ? "60" : "");
        EXPECT_EQ(Count("LavaPassActive"), c.starts ? 1 : 0);
        EXPECT_EQ(Count("LavaPassInactive"), c.starts ? 0 : 1);
        EXPECT_EQ(quests->calledTriggers.size(), c.starts ? 1u : 0u);
        if (!c.starts) {
            EXPECT_EQ(Message(), c.message);
        }
    }
}

// The gate keeps no record of direction: each entry with a pass flips inside to outside or back,
// which is why the expected values alternate although the player comes from z 25 each time.
TEST_F(LavaGateTest, TheGateBurnsWithoutAPassAndWithOneCountsEveryCrossing) {
    LoadArea();
    StandAt({0, 0, 30});
    Run(0.1f);
    EXPECT_TRUE(hub->isDead);
    EXPECT_EQ(Message(), "You Died!\nIt was too hot.");

    LoadArea();
    // Having the item in the bag is enough for the gate. The pass object stays off, so no
    // countdown can take the item away during the three crossings.
    inv->AddItem("LavaPassActive", false);
    for (bool inside : {true, false, true}) {
        // Steps out of the trigger first; without leaving it, the next move to z 30 would not be a
        // new entry.
        StandAt({0, 0, 25});
        Run(0.1f);
        StandAt({0, 0, 30});
        Run(0.1f);
        EXPECT_EQ(gate->isPlayerInsideLavaGate, inside);
        EXPECT_EQ(creature->playerInside, inside);
    }
    EXPECT_FALSE(hub->isDead);
}

TEST_F(LavaGateTest, WhileThePlayerIsBeyondTheGateADroppingFallsEveryDropingTimePlusFive) {
    LoadArea();
    Animator* anim = creature->GetComponent<Animator>();
    const float start = Time::time();
    creature->OnEnterExitLavaGate(true);
    // Two cycles side by side would give droppings in pairs, and the count and times below would
    // fail.
    creature->OnEnterExitLavaGate(true);  // no second cycle while one runs
    std::vector<float> drops;
    bool stoppedWhileDropping = true;
    int seen = 0;
    // A fourth dropping would be due at 32 s, so running to 33 s proves that the cycle has ended.
    while (Time::time() - start < 33.0f) {
        Frame();
        // The player leaves just after the drop at 16 s, when the cycle that ends at 24 s has
        // begun. The check of playerInside keeps this to one call.
        if (Time::time() - start > 16.5f && creature->playerInside) creature->OnEnterExitLavaGate(false);
        const bool posing = anim->GetBool("isDroping");
        if (posing && !agent->isStopped) stoppedWhileDropping = false;
        // Comparing counts works because none disappears in the meantime: the first falls at 8 s
        // and lasts until about 38 s.
        if (Droppings() > seen) {
            drops.push_back(Time::time() - start);
            seen = Droppings();
        }
    }
    // 2.5 s, 0.5 s without a noise to fade, 5 s of pose: 8 s a cycle; the
    // one under way when the player left still finishes.
    ASSERT_EQ(drops.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(drops[i], 8.0f * (i + 1), 0.05f) << i;
    EXPECT_TRUE(stoppedWhileDropping);
    EXPECT_FALSE(agent->isStopped);
    EXPECT_FALSE(creature->droppingSequenceRunning);
}

TEST_F(LavaGateTest, ANoiseIsFadedOutForTheDroppingSoundAndStaysQuietMeanwhile) {
    LoadArea();
    auto noise = std::make_shared<AudioClip>();
    // Far longer than the wait for the dropping, so the noise is still playing when it has to be
    // faded.
    noise->length = 100.0f;
    creature->lavasaurusNoiseClips = {noise};
    creature->randomAudioWaitTime = 0.1f;
    creature->StartCoroutine(creature->PlayRandomAudio());
    Run(0.2f);
    ASSERT_TRUE(creature->aud->isPlaying());
    const float start = Time::time();
    creature->OnEnterExitLavaGate(true);
    while (Droppings() == 0 && Time::time() - start < 10.0f) Frame();
    // A quarter second less than the 8 s of a silent cycle: with a noise to fade, the step before
    // the pose takes 0.25 s and not 0.5 s.
    EXPECT_NEAR(Time::time() - start, 7.75f, 0.05f);
    // With a wait of 0.1 s the noise loop had many chances to start again, so finding this clip
    // shows that it held back.
    EXPECT_EQ(creature->aud->clip, creature->droppingClip);
    EXPECT_FLOAT_EQ(creature->aud->volume, 1.0f);
    EXPECT_GE(creature->aud->pitch, 0.9f);
    EXPECT_LE(creature->aud->pitch, 1.1f);
}

TEST_F(LavaGateTest, ThePatrolGoesRoundTheFourPointsAndARestartKeepsTheIndex) {
    LoadArea();
    std::vector<int> order;
    // From z 45 to the first point is about 7 units, then three sides of 10: 37 units, or 7.4 s at
    // speed 5, until the index is back at 0. Twelve seconds leaves room.
    for (float t = 0.0f; t < 12.0f; t += 0.02f) {
        Frame();
        if (order.empty() || order.back() != creature->currentDestination) order.push_back(creature->currentDestination);
    }
    // Has to be fatal, since the next line reads five entries and would run past the end of a
    // shorter list.
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 5), (std::vector<int>{0, 1, 2, 3, 0}));
    const int kept = creature->currentDestination;
    creature->SetEnabled(false);
    creature->SetEnabled(true);
    EXPECT_EQ(creature->currentDestination, kept);
    // After a restart the agent heads for the first point, while the index keeps the value it had.
    EXPECT_EQ(agent->destination(), patrol[0]->position());

    // A touch burns.
    StandAt(creature->transform()->position());
    Run(0.1f);
    EXPECT_EQ(Message(), "You Died!\nLavasaurus Burns!");
}

TEST_F(LavaGateTest, ADroppingCoolsCanBeTakenWithinTwentyAndVanishesUntaken) {
    struct Case {
        const char* what;
        float clickAt;  // seconds after the dropping starts; < 0: never
        float z;        // where the player stands; the dropping rests at z 36
        int taken;
        std::string message;
    };
    const Case cases[] = {
        {"hot", 5.0f, 20.0f, 0, "Too Hot, Wait for sometime"},
        {"cool", 12.0f, 20.0f, 1, ""},
        {"cool, beyond 20", 12.0f, 15.0f, 0, ""},
        {"not picked up", -1.0f, 20.0f, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadArea();
        StandAt({0, 0, c.z});
        // The copy is made by hand, without waiting for the creature's cycle, so the clocks of
        // cooling and vanishing start at a known moment.
        GameObject* clone = Instantiate(creature->DropingPef.get(), creature->transform()->position(), kIdentityRotation);
        clone->SetActive(true);
        // Tells whether the object still exists. The raw pointer cannot be asked that once the
        // dropping is destroyed.
        Ref<GameObject> dropping(clone);
        auto* item = clone->GetComponent<LavasaurusDropping>();
        const float start = Time::time();
        Run(1.1f);
        EXPECT_NEAR(clone->transform()->position().z, 36.0f, 1e-3f);
        if (c.clickAt >= 0.0f) {
            // The 1.1 s spent watching it travel to its resting point count towards the click
            // time.
            Run(c.clickAt - 1.1f);
            Click(item);
            Frame();
            EXPECT_EQ(Message(), c.message);
            Run(6.0f);
            EXPECT_EQ(Count("LavasaurusDroppings"), c.taken);
            if (c.taken) {
                EXPECT_FALSE(dropping);
            }
            continue;
        }
        // To 10.05 s after the start, just past the cooling time.
        Run(10.0f - (Time::time() - start) + 0.05f);
        EXPECT_TRUE(item->canPickUP);
        EXPECT_FALSE(clone->transform()->GetChild(0)->gameObject()->activeSelf()) << "the heat is off";
        // Now at 29.95 s, a moment before the 30 s are over, so it must still have its full size.
        // The next steps look at 30.25 s, while it shrinks, and at 30.45 s, when it is gone.
        Run(20.0f - 0.1f);
        EXPECT_FLOAT_EQ(clone->transform()->localScale.x, 1.0f);
        Run(0.3f);
        ASSERT_TRUE(dropping);
        EXPECT_LT(clone->transform()->localScale.x, 1.0f);
        Run(0.2f);
        EXPECT_FALSE(dropping) << "destroyed 0.3 s after it began to shrink";
    }
}

}  // namespace
}  // namespace keld::test
