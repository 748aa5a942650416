// The snails, the watcher and the creature event, in a level that reloads
// from its save file.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "areas/creatures/fountain_fixture.h"
#include "areas/creatures/octopus_point.h"
#include "areas/creatures/spy_snail.h"
#include "frame/vr_waypoint1.h"
#include "platform/save_file.h"
#include "platform/tween.h"

namespace keld::test {

namespace {

// Start and end differ in x alone, so the leg is 10 units long and the tests can read progress
// straight from position().x.
const Vector3 kSnailAt{0.0f, 0.0f, 60.0f};
const Vector3 kPatrolEnd{10.0f, 0.0f, 60.0f};
const Vector3 kPointAt{60.0f, 0.0f, 60.0f};

// Compares whole recorded calls, so "SetTrigger(inside)" does not match a recorded
// "SetTrigger(insidetocreep)". The argument must be spelled exactly as the animator writes it into
// its history.
bool Has(const Animator* a, const std::string& call) {
    return std::find(a->history().begin(), a->history().end(), call) != a->history().end();
}

// How far (degrees) the stalk's up axis is from pointing at `target`.
float AimError(const Transform* t, const Vector3& target) {
    const Vector3 to = Normalized(target - t->position());
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN and
    // each comparison with it fails. The clamp turns that into an error of 0 degrees.
    return std::acos(std::clamp(Dot(to, t->forward()), -1.0f, 1.0f)) * 57.29578f;
}

class WatchingCreaturesTest : public FountainAreaTest {
protected:
    // MakeCreatures runs inside Load through the area's extra hook, and the player's collider is
    // fetched afterwards because MakeCreatures adds it to the rig. A second call builds new
    // objects and reassigns the single pointers, so a test must not go on using copies taken
    // before it.
    void LoadArea() {
        FountainArea area;
        area.extra = [this] { MakeCreatures(); };
        Load(area);
        playerCollider = rig->GetComponent<BoxCollider>();
    }

    void MakeCreatures() {
        rig->AddComponent<BoxCollider>();
        // The event test looks up "EventSystem" and "Waypoints" by name to see the creature event
        // switch them off and on again, so these names must stay in step with it.
        GameObject::Create("EventSystem");
        GameObject* waypointsHolder = GameObject::Create("Waypoints");

        // The moving snail and its volume.
        GameObject* snailObject = GameObject::Create("Snail");
        snailObject->transform()->SetPosition(kSnailAt);
        snailAnimator = snailObject->AddComponent<Animator>();
        snailObject->AddComponent<AudioSource>();
        stalk = GameObject::Create("Stalk", snailObject->transform())->transform();
        GameObject::Create("Eye", stalk);
        snail = snailObject->AddComponent<SpySnailMoving>();
        snail->aud = snailObject->GetComponent<AudioSource>();
        snail->insideShellSound = Clip("Shell", 0.5f);
        // Eyetransform gets the stalk, not the Eye child below it, so the stalk is the transform
        // whose aim the tests measure.
        snail->Eyetransform = stalk;
        GameObject* end0 = GameObject::Create("End0");
        end0->transform()->SetPosition(kSnailAt);
        GameObject* end1 = GameObject::Create("End1");
        end1->transform()->SetPosition(kPatrolEnd);
        snail->path = {end0->transform(), end1->transform()};
        // Ten seconds for the 10 unit leg makes 1 unit per second: 5 s of walking puts the snail
        // at x = 5. The turn at the end of a leg takes 2 s more.
        snail->walkingTime = 10.0f;
        snail->roatingTime = 2.0f;
        snailVolume = GameObject::Create("SnailVolume")->AddComponent<SpySnailTrigger>();
        snailVolume->spySnailMoving = snail;

        // The stationary snail, its volume and the watcher.
        GameObject* sitting = GameObject::Create("SittingSnail");
        sittingAnimator = sitting->AddComponent<Animator>();
        sittingStalk = GameObject::Create("Stalk", sitting->transform())->transform();
        GameObject::Create("Eye", sittingStalk);
        sittingSnail = sitting->AddComponent<SpySnails>();
        // The source gets no clips to go with it, which the sitting snail's test relies on when it
        // expects an animation event to leave the play history empty.
        sittingSnail->aud = sitting->AddComponent<AudioSource>();
        sittingSnail->Eyetransform = sittingStalk;
        sittingVolume = GameObject::Create("SittingVolume")->AddComponent<SpySnailTrigger>();
        // Each volume is tied to one kind of snail and leaves its other field unset. The volume
        // test sets both on the first volume to see which one is served.
        sittingVolume->spySnailsWatching = sittingSnail;
        GameObject* watcherObject = GameObject::Create("Watcher");
        watcherObject->transform()->SetPosition(Vector3(-20.0f, 10.0f, 20.0f));
        watcher = watcherObject->AddComponent<Wachter>();

        // The creature event: a waypoint with two neighbours whose markers hide.
        GameObject* mainObject = GameObject::Create("PointWaypoint", waypointsHolder->transform());
        waypointMain = mainObject->AddComponent<VRWaypoint1>();
        for (const char* n : {"Left", "Right"}) {
            GameObject* w = GameObject::Create(n, waypointsHolder->transform());
            // The renderers are kept so that the event test can check that both neighbours'
            // markers hide during the event and return after it.
            markers.push_back(GameObject::Create("Marker", w->transform())->AddComponent<MeshRenderer>());
            Waypoint link;
            link.waypoint = w;
            waypointMain->connectedWaypoints.push_back(link);
        }
        creature = GameObject::Create("Octopus");
        // The creature starts at z = 70, goes 5 units to the middle at z = 65 and from there 20
        // units along x to the end. The legs run in different directions, so the two stops cannot
        // be confused.
        creature->transform()->SetPosition(kPointAt + Vector3(0.0f, 0.0f, 10.0f));
        creatureAud = creature->AddComponent<AudioSource>();
        creatureAnimator = creature->AddComponent<Animator>();
        agent = creature->AddComponent<NavMeshAgent>();
        agent->speed = 5.0f;
        // Inactive until the player enters the point, and inactive again once the message shows.
        // The event test checks both changes.
        creature->SetActive(false);
        GameObject* pointObject = GameObject::Create("OctopusPoint");
        pointObject->transform()->SetPosition(kPointAt);
        point = pointObject->AddComponent<OctopusPoint>();
        point->dragon = creature;
        // The running clip's 2 s are also the wait between the creature's arrival at the end and
        // the message, so changing this length changes the timing the event test expects.
        point->OctopusWalk = Clip("Run", 2.0f);
        point->OctopusRor = Clip("Roar", 1.5f);
        GameObject* mid = GameObject::Create("Mid");
        mid->transform()->SetPosition(kPointAt + Vector3(0.0f, 0.0f, 5.0f));
        GameObject* end = GameObject::Create("Away");
        end->transform()->SetPosition(kPointAt + Vector3(20.0f, 0.0f, 5.0f));
        point->midTransform = mid->transform();
        point->endTransform = end->transform();
        point->WaypointMain = waypointMain;
        // Registers the point's flag for saving. This is what carries isActivatedPoint over to the
        // new point that a second LoadArea builds.
        pointObject->AddComponent<KeldSavedItem>()->objectsToSave = {
            {"isActivatedPoint", "System.Boolean", "False", "OctopusPoint"}};
    }

    BoxCollider* playerCollider = nullptr;
    Animator* snailAnimator = nullptr;
    Transform* stalk = nullptr;
    SpySnailMoving* snail = nullptr;
    SpySnailTrigger* snailVolume = nullptr;
    Animator* sittingAnimator = nullptr;
    Transform* sittingStalk = nullptr;
    SpySnails* sittingSnail = nullptr;
    SpySnailTrigger* sittingVolume = nullptr;
    Wachter* watcher = nullptr;
    VRWaypoint1* waypointMain = nullptr;
    std::vector<MeshRenderer*> markers;
    GameObject* creature = nullptr;
    AudioSource* creatureAud = nullptr;
    Animator* creatureAnimator = nullptr;
    NavMeshAgent* agent = nullptr;
    OctopusPoint* point = nullptr;
};

TEST_F(WatchingCreaturesTest, AMovingSnailHidesWhileThePlayerIsAwayAndWatchesThem) {
    LoadArea();
    // No volume is entered here, so isNear stays false. The tests send the trigger calls by hand,
    // and moving the rig does not stand in for them.
    rig->transform()->SetPosition(Vector3(5.0f, 1.5f, 40.0f));
    // Ten seconds is the time of a whole leg, so a snail that crept while hidden would be far from
    // its start by now.
    Run(10.0f);
    EXPECT_EQ(snail->transform()->position(), kSnailAt) << "hidden, it does not move";
    EXPECT_TRUE(Has(snailAnimator, "SetTrigger(inside)"));
    EXPECT_EQ(LastClip(snail->aud.get()), "Shell");
    EXPECT_LT(AimError(stalk, rig->transform()->position()), 1.0f) << "the eye stalk follows the player";
}

TEST_F(WatchingCreaturesTest, ThePatrolAdvancesOnlyWhileThePlayerIsNearAndResumesWhereItHalted) {
    LoadArea();
    snailVolume->OnTriggerEnter(playerCollider);
    EXPECT_TRUE(snail->isNear);
    EXPECT_TRUE(Has(snailAnimator, "SetTrigger(insidetocreep)"));
    Run(5.0f);
    const float halfway = snail->transform()->position().x;
    EXPECT_NEAR(halfway, 5.0f, 0.1f) << "a leg of 10 units in 10 s";
    snailVolume->OnTriggerExit(playerCollider);
    Run(3.0f);
    // An exact comparison, because a halted snail must not drift by even one frame's step during
    // the 3 s.
    EXPECT_EQ(snail->transform()->position().x, halfway) << "halted where it was";
    snailVolume->OnTriggerEnter(playerCollider);
    // The 5 units left take 5 s, and the extra 0.1 s carries the snail into its 2 s turn without
    // finishing it. A leg begun afresh would need 10 s and miss x = 10.
    Run(5.1f);
    EXPECT_NEAR(snail->transform()->position().x, 10.0f, 0.01f) << "the rest of the leg, then the turn";
    EXPECT_TRUE(snailAnimator->GetBool("rotate"));
    // Away and back during the turn: the snail comes out to turn on.
    snailVolume->OnTriggerExit(playerCollider);
    // Cleared after the exit, so the next comparison proves that coming back makes exactly one
    // animator call.
    snailAnimator->ClearHistory();
    snailVolume->OnTriggerEnter(playerCollider);
    EXPECT_EQ(snailAnimator->history(), std::vector<std::string>{"SetTrigger(insidetorotate)"});
    Run(2.1f);
    // A turn of 270 degrees about y faces negative x, the way back to End0. The walk back then
    // needs 10 s, which the last run covers.
    EXPECT_NEAR(EulerAngles(snail->transform()->localRotation).y, 270.0f, 0.5f);
    EXPECT_FALSE(snailAnimator->GetBool("rotate")) << "walking back";
    Run(10.1f);
    EXPECT_NEAR(snail->transform()->position().x, 0.0f, 0.01f);
}

TEST_F(WatchingCreaturesTest, VolumesServeTheirSnailForThePlayerAlone) {
    LoadArea();
    GameObject* stranger = GameObject::Create("Stranger");
    // The stranger has the same collider type as the player, so the volumes must tell them apart
    // by whose collider it is, not by its kind.
    Collider* other = stranger->AddComponent<BoxCollider>();
    snailVolume->OnTriggerEnter(other);
    sittingVolume->OnTriggerEnter(other);
    EXPECT_FALSE(snail->isNear);
    EXPECT_FALSE(sittingSnail->isNear);

    // The moving snail is served when both are set.
    snailVolume->spySnailsWatching = sittingSnail;
    snailVolume->OnTriggerEnter(playerCollider);
    EXPECT_TRUE(snail->isNear);
    EXPECT_FALSE(sittingSnail->isNear);
}

TEST_F(WatchingCreaturesTest, TheSittingSnailWithdrawsAndWatchesWhileThePlayerIsNear) {
    LoadArea();
    rig->transform()->SetPosition(Vector3(10.0f, 1.5f, 10.0f));
    sittingVolume->OnTriggerEnter(playerCollider);
    // Unlike the moving snail with its triggers, this one is driven by two bools that swap when
    // the player comes and goes.
    EXPECT_TRUE(sittingAnimator->GetBool("inside"));
    EXPECT_FALSE(sittingAnimator->GetBool("outside"));
    Run(2.0f);
    EXPECT_LT(AimError(sittingStalk, rig->transform()->position()), 1.0f);
    sittingVolume->OnTriggerExit(playerCollider);
    EXPECT_FALSE(sittingAnimator->GetBool("inside"));
    EXPECT_TRUE(sittingAnimator->GetBool("outside"));
    Run(1.1f);
    // Once the player has left, the stalk stops aiming and settles at a fixed local angle within
    // 1.1 s.
    EXPECT_NEAR(EulerAngles(sittingStalk->localRotation).z, 74.0f, 0.5f);
    // An animation event with no clips to choose from plays nothing.
    sittingSnail->playAudioBaseOnAnimation();
    EXPECT_TRUE(sittingSnail->aud->history().empty());
}

TEST_F(WatchingCreaturesTest, ClicksShowTheirTextsAndTheWatcherFacesThePlayer) {
    LoadArea();
    snail->Interact();
    EXPECT_EQ(Message(), "Cute but suspicious.\n Spy or not, that is the question.");
    watcher->Interact();
    EXPECT_EQ(Message(), "Watching the area, eh? Spy or not, that is the question");
    rig->transform()->SetPosition(Vector3(3.0f, 0.0f, -7.0f));
    // One frame is enough: the watcher faces the player at once, while the stalks get seconds to
    // swing round. Hence the tighter limit of 0.1 degrees.
    Frame();
    EXPECT_LT(AimError(watcher->transform(), rig->transform()->position()), 0.1f);
    // MakeCreatures gives the watcher no audio source, so the test supplies one before asking for
    // the sound.
    watcher->aud = watcher->gameObject()->AddComponent<AudioSource>();
    watcher->playFlyingSound();
    EXPECT_GE(watcher->aud->pitch, 0.8f);
    EXPECT_LE(watcher->aud->pitch, 1.2f);
}

TEST_F(WatchingCreaturesTest, TheCreatureEventPlaysOnceForGood) {
    // Must come before LoadArea. A flag saved by an earlier run would make the point hide itself
    // on loading, and the event would not start.
    SaveFile::DeleteAll();
    LoadArea();
    GameObject* events = GameObject::Find("EventSystem");
    GameObject* waypoints = GameObject::Find("Waypoints");
    rig->transform()->SetPosition(kPointAt);

    point->OnTriggerEnter(playerCollider);
    EXPECT_TRUE(creature->activeSelf());
    EXPECT_FALSE(events->activeSelf());
    EXPECT_EQ(LastClip(creatureAud), "Run");
    EXPECT_TRUE(creatureAud->loop);
    for (MeshRenderer* m : markers) EXPECT_FALSE(m->enabled);
    point->OnTriggerEnter(playerCollider);  // again while it runs: no second run

    // The two runs straddle the 1.5 s limit: input is still off at 1.45 s and back at 1.55 s.
    Run(1.45f);
    EXPECT_FALSE(events->activeSelf()) << "no pointer input for the first 1.5 s";
    Run(0.1f);
    EXPECT_TRUE(events->activeSelf());
    EXPECT_FALSE(waypoints->activeSelf()) << "the player cannot move while it runs";

    // Out to the middle, the roar, then off to the end.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 500 && !Has(creatureAnimator, "SetTrigger(attack)"); ++i) Frame();
        return Has(creatureAnimator, "SetTrigger(attack)");
    }());
    EXPECT_EQ(LastClip(creatureAud), "Roar");
    EXPECT_NEAR(Distance(creature->transform()->position(), point->midTransform->position()), 0.0f, 1e-4f);
    double arrived = 0.0;
    for (int i = 0; i < 1000 && arrived == 0.0; ++i) {
        Frame();
        // The destination is compared as well, because the stop in the middle also leaves no
        // distance to go and would otherwise pass for the arrival.
        if (agent->hasPath() && agent->remainingDistance() == 0.0f &&
            Distance(agent->destination(), point->endTransform->position()) < 1e-4f)
            arrived = engine->time();
    }
    ASSERT_GT(arrived, 0.0);
    EXPECT_TRUE(Has(creatureAnimator, "Play(run)"));
    EXPECT_TRUE(creature->activeSelf());
    // The message follows the arrival by the running clip's length.
    while (Message().empty() && engine->time() < arrived + 5.0) Frame();
    EXPECT_EQ(Message(), "What in the world was that ? \nIt doesn't belong here!!!");
    EXPECT_NEAR(engine->time() - arrived, 2.0, 0.05);
    EXPECT_FALSE(creature->activeSelf());
    EXPECT_TRUE(waypoints->activeSelf());
    for (MeshRenderer* m : markers) EXPECT_TRUE(m->enabled);
    EXPECT_TRUE(point->isActivatedPoint);
    EXPECT_FALSE(point->gameObject()->activeSelf());

    // Saved while hidden; after a reload the point hides itself and never plays again.
    manager->Save();
    LoadArea();
    Run(0.1f);
    // This point was built by the second LoadArea, so its flag can be true only through the save
    // file.
    EXPECT_TRUE(point->isActivatedPoint);
    EXPECT_FALSE(point->gameObject()->activeSelf());
}

}  // namespace
}  // namespace keld::test
