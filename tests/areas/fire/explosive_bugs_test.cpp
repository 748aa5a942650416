// The explosive bugs, their chase zone, the empty shell that lures them, and
// the nest blown open with dynamite, in a small area built in code.
#include <string>
#include <vector>

#include "areas/fire/dynamite_w.h"
#include "areas/fire/empty_shell.h"
#include "areas/fire/explosive_bug_movement.h"
#include "areas/fire/explosive_handler.h"
#include "areas/fire/lava_area_fixture.h"
#include "platform/animator.h"
#include "platform/preferences.h"

namespace keld::test {
namespace {

// Drives the bugs, shell, nest and dynamite by moving the player's rig, sending pointer events and
// running the engine for set times, then reads their states. LoadArea hands BuildArea to the base
// fixture, which runs it whenever the scene is built, and then Find fills the member pointers.
// Those pointers belong to one loaded scene, so a test must call Find again after a reload before
// it uses them. Enter and Leave each run 0.1 s themselves, and that time counts towards the delays
// the tests measure.
class ExplosiveBugsTest : public LavaAreaTest {
protected:
    void LoadArea(bool filled = false) {
        // Set before Load, because BuildArea reads it while the scene is being built.
        filled_ = filled;
        Load([this] { BuildArea(); });
        Find();
    }
    void Find() {
        bugs = FindObjectsOfType<ExplosiveBugMovement>();
        shell = EmptyShell::Instance.get();
        nest = FindObjectOfType<ExplosiveHandler>();
        // The true also finds inactive objects: once the stick is in the bag, its holder can be
        // inactive after a reload.
        dynamite = FindObjectOfType<DynamiteW>(true);
    }
    void FillShell() {
        // Hold adds a lamp only if the bag has none, then selects it. The caller must already
        // stand within 20 of the shell, or the click fills nothing.
        Hold("LavaLamp");
        Click(shell);
        Frame();
    }
    // Where the player stands; the chase zone is around z 0 to 10 at x 10.
    void Enter() {
        // Inside the zone's edge at x 13, but 2.8 to the side of the patrol line at x 10, so
        // entering is not at once a touch.
        StandAt({12.8f, 0, 5});
        // The trigger needs some engine time to notice the move; setting the position alone
        // changes no bug.
        Run(0.1f);
    }
    void Leave() {
        StandAt({-20, 0, 0});
        Run(0.1f);
    }

    std::vector<ExplosiveBugMovement*> bugs;
    EmptyShell* shell = nullptr;
    ExplosiveHandler* nest = nullptr;
    DynamiteW* dynamite = nullptr;

private:
    static Transform* Point(const char* name, Vector3 p) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(p);
        return go->transform();
    }
    void BuildArea() {
        // Runs on reloads too, so each load starts the player outside the zone, whose near side is
        // at x 7, and far from the shell.
        StandAt({-20, 0, 0});
        GameObject* zone = GameObject::Create("ChaseZone");
        zone->transform()->SetPosition({10, 0, 5});
        auto* zoneBox = zone->AddComponent<BoxCollider>();
        // Centred on (10, 0, 5), this spans x 7 to 13 and z -1 to 11, so both patrol points, at z
        // 0 and z 10, lie inside.
        zoneBox->size = Vector3(6.0f, 6.0f, 12.0f);
        zoneBox->isTrigger = true;
        zone->AddComponent<BugChaseTriggerScript>();

        GameObject* shellObject = GameObject::Create("Shell");
        shellObject->transform()->SetPosition({25, 0, -15});
        shellObject->AddComponent<BoxCollider>();
        // Must stay the shell's first child: the tests read GetChild(0) to see whether the lava
        // shows.
        GameObject::Create("Lava", shellObject->transform())->SetActive(false);
        auto* s = shellObject->AddComponent<EmptyShell>();
        s->hintObj = hint->gameObject();
        // Only the starting value; a saved isEggFill replaces it on a reload, as the reload test
        // shows with filled_ still false.
        s->isEggFill = filled_;
        shellObject->AddComponent<KeldSavedItem>()->objectsToSave = {SavedBool("isEggFill", "EmptyShell")};
        // One unit from the shell's centre; the bugs' stopping place when lured.
        Transform* near = Point("ShellNear", {24, 0, -15});

        Transform* lavaSpot = Point("BugLava", {10, 0, 10});
        Transform* home = Point("BugHome", {10, 0, 0});
        for (int i = 0; i < 2; ++i) {
            GameObject* bug = GameObject::Create("Bug" + std::to_string(i));
            bug->transform()->SetPosition({10.0f + static_cast<float>(i), 0, 0});
            auto* sphere = bug->AddComponent<SphereCollider>();
            sphere->radius = 0.4f;
            // A trigger, so a bug notices the player's body without pushing it.
            sphere->isTrigger = true;
            bug->AddComponent<Animator>();
            bug->AddComponent<AudioSource>();
            bug->AddComponent<NavMeshAgent>()->speed = 3.0f;
            GameObject* model = GameObject::Create("Model", bug->transform());
            // The tests reach this as GetChild(0)->GetChild(0) from the bug, so Model and Blast
            // must each stay the first child.
            GameObject::Create("Blast", model->transform())->SetActive(false);
            auto* b = bug->AddComponent<ExplosiveBugMovement>();
            // The order matters: the lava spot is the first goal and home the second. The bugs
            // start at home, so their first walk is the full 10 units.
            b->destinationPosition = {lavaSpot, home};
            b->eggShellNear = near;
            b->ShellTransform = shellObject->transform();
            b->BugFollowingTime = 3.0f;
            b->aud = bug->GetComponent<AudioSource>();
        }

        GameObject* nestObject = GameObject::Create("Nest");
        nestObject->transform()->SetPosition({0, 0, 20});
        nestObject->AddComponent<BoxCollider>();
        auto* n = nestObject->AddComponent<ExplosiveHandler>();
        n->hintObj = hint->gameObject();
        n->TimeBomb = GameObject::Create("TimeBomb", nestObject->transform());
        GameObject::Create("Fuse", n->TimeBomb->transform())->SetActive(false);
        n->TimeBomb->SetActive(false);
        n->BigExlopsion = GameObject::Create("Blast", nestObject->transform());
        n->BigExlopsion->AddComponent<ParticleSystem>();
        n->BigExlopsion->SetActive(false);
        n->RoadBlocks = GameObject::Create("RoadBlocks");
        GameObject* beyond = GameObject::Create("WaypointBeyond");
        beyond->transform()->SetPosition({0, 0, 40});
        auto* beyondCollider = beyond->AddComponent<SphereCollider>();
        // Starts disabled, like the marker below, so the tests can see the blast switch both on.
        beyondCollider->SetEnabled(false);
        n->waypointCollider = beyondCollider;
        n->waypointMesh = GameObject::Create("Marker", beyond->transform());
        n->waypointMesh->SetActive(false);
        n->gameScript = hub;

        // The stick's parent stands for "lying in the world": the dying test reads whether this
        // holder is active.
        GameObject* holder = GameObject::Create("DynamiteSpot");
        holder->transform()->SetPosition({-10, 0, 0});
        GameObject* stick = GameObject::Create("Dynamite", holder->transform());
        stick->AddComponent<BoxCollider>();
        auto* d = stick->AddComponent<DynamiteW>();
        // The index of "Dynamite" in the fixture's kItems, counted from 0, which is also the order
        // of the bag's entries. An item inserted before it there shifts this number.
        d->inventoryItemNumber = 8;
        stick->AddComponent<KeldSavedItem>()->objectsToSave = {SavedBool("inInventory", "DynamiteW")};
        auto* check = GameObject::Create("DeathCheck")->AddComponent<DynamiteDeathCheck>();
        check->emptyShell = s;
        check->dynamite = d;
        // The listener is bound by method name, so the string must match the method of
        // DynamiteDeathCheck.
        hub->playerDeathEvent.AddListener(check, "DeathCheck");
    }

    bool filled_ = false;
};

TEST_F(ExplosiveBugsTest, BugsPatrolFollowThePlayerInTheZoneAndExplodeAtATouch) {
    LoadArea();
    ExplosiveBugMovement* bug = bugs[0];
    EXPECT_EQ(bug->BugCurrentState, BugState::GotoLava);
    // The 10 units to the lava take about 3.3 s at speed 3, so after 4 s the bug has turned round.
    Run(4.0f);
    EXPECT_EQ(bug->BugCurrentState, BugState::GotoOrignalPosition) << "at the lava, back home";

    // In the zone every bug follows; out of it they go back to the lava after 3 s.
    Enter();
    for (auto* b : bugs) EXPECT_EQ(b->BugCurrentState, BugState::FollowPlayer);
    Leave();
    // With the 0.1 s in Leave this makes 2.9 s since the exit, just short of the 3 s; the next 0.3
    // s brings it to 3.2.
    Run(2.8f);
    EXPECT_EQ(bug->BugCurrentState, BugState::FollowPlayer);
    Run(0.3f);
    EXPECT_EQ(bug->BugCurrentState, BugState::GotoLava);

    // A touch: faster, then the blast and the death 1 s later, the bug gone 1 s after.
    Ref<GameObject> body(bug->gameObject());
    // Read before the touch, since the touch raises it.
    const float speed = bug->GetComponent<NavMeshAgent>()->speed;
    StandAt(bug->transform()->position());
    Run(0.04f);
    EXPECT_EQ(bug->BugCurrentState, BugState::Explode);
    EXPECT_FLOAT_EQ(bug->GetComponent<NavMeshAgent>()->speed, speed + 2.0f);
    // 0.04 + 0.9 = 0.94 s since the touch, just before the death; the next 0.12 s makes 1.06.
    Run(0.9f);
    EXPECT_FALSE(hub->isDead);
    Run(0.12f);
    EXPECT_TRUE(hub->isDead);
    EXPECT_EQ(Message(), "You Died!\nWatch out For Explosive Bugs!");
    EXPECT_TRUE(bug->transform()->GetChild(0)->GetChild(0)->gameObject()->activeSelf());
    Run(1.0f);
    // The Ref turns false once the object is destroyed; the raw bug pointer must not be used from
    // here on.
    EXPECT_FALSE(body);
}

TEST_F(ExplosiveBugsTest, AReentryWithinTheFollowingTimeIsStillCutShortByTheFirstExit) {
    LoadArea();
    Enter();
    Leave();
    Run(1.0f);
    Enter();
    // Counted from the exit: 0.1 + 1.0 + 0.1 + 2.0 = 3.2 s, past the 3 s of the first exit
    // although the player is back in the zone.
    Run(2.0f);
    EXPECT_EQ(bugs[0]->BugCurrentState, BugState::GotoLava) << "the first exit's return still came";
}

TEST_F(ExplosiveBugsTest, TheShellFillsOnlyFromTheLampInTheHandWithinTwenty) {
    struct Case {
        const char* what;
        bool lamp;
        float x;  // where the player stands at z -20; the shell is at (25, -15)
        bool filledBefore;
        bool filled;
        std::string title;
    };
    const Case cases[] = {
        {.what = "lamp in hand", .lamp = true, .x = 10, .filledBefore = false, .filled = true, .title = "Shell Filled"},
        {.what = "lamp not in hand",
         .lamp = false,
         .x = 10,
         .filledBefore = false,
         .filled = false,
         .title = "Empty Shell"},
        {.what = "beyond 20", .lamp = true, .x = 4.9f, .filledBefore = false, .filled = false, .title = ""},
        {.what = "already filled",
         .lamp = true,
         .x = 10,
         .filledBefore = true,
         .filled = true,
         .title = "Filled Shell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadArea(c.filledBefore);
        // From x 10 the shell is about 15.8 away. From x 4.9 the x gap alone is 20.1, and the
        // distance about 20.7.
        StandAt({c.x, 0, -20});
        Run(0.1f);
        // Every case has a lamp in the bag, so the cases differ in whether it is selected, not in
        // whether it is owned.
        inv->AddItem("LavaLamp", false);
        if (c.lamp) Hold("LavaLamp");
        // Clears any earlier hint, so the title read below comes from the click.
        hint->HideMessage();
        Click(shell);
        Frame();
        EXPECT_EQ(shell->isEggFill, c.filled);
        EXPECT_EQ(HintTitle(), c.title);
        EXPECT_EQ(Count("LavaLamp"), 1) << "the lamp stays in the bag";
        EXPECT_EQ(shell->transform()->GetChild(0)->gameObject()->activeSelf(), c.filled);
        Run(0.5f);
        EXPECT_EQ(bugs[0]->BugCurrentState == BugState::GotoEmptyShell, c.filled);
    }
}

TEST_F(ExplosiveBugsTest, LuredBugsStayAtTheShellForGoodEvenWithAReturnDueAndOnContact) {
    LoadArea();
    Enter();
    Leave();  // a return to the lava falls due in 3 s
    Run(1.0f);
    StandAt({10, 0, -14});  // out of the zone, within 20 of the shell
    Run(0.1f);
    FillShell();
    ASSERT_TRUE(shell->isEggFill);
    // Long enough for the overdue return to fire and for the walk: from the lava spot it is about
    // 28.7 units, or 9.6 s at speed 3, plus the 2 s before stopping.
    Run(20.0f);
    for (auto* b : bugs) {
        EXPECT_EQ(b->BugCurrentState, BugState::GotoEmptyShell);
        EXPECT_TRUE(b->GetComponent<NavMeshAgent>()->isStopped) << "stopped 2 s after reaching the shell";
        // The stopping place is 1 from the shell, which leaves 0.5 of slack.
        EXPECT_LT(Distance(b->transform()->position(), shell->transform()->position()), 1.5f);
    }
    // The zone and a touch leave them alone.
    Enter();
    StandAt(bugs[0]->transform()->position());
    // Well over the 1 s that a touch normally takes to kill.
    Run(3.0f);
    EXPECT_FALSE(hub->isDead);
    EXPECT_EQ(bugs[0]->BugCurrentState, BugState::GotoEmptyShell);
}

TEST_F(ExplosiveBugsTest, AReloadWithTheShellFilledPutsTheBugsAtTheShellStopped) {
    LoadArea();
    StandAt({10, 0, -14});
    Run(0.1f);
    FillShell();
    Save();
    Reload();
    // The reload replaced the scene's objects, so the old pointers are stale.
    Find();
    EXPECT_TRUE(shell->isEggFill);
    EXPECT_TRUE(shell->transform()->GetChild(0)->gameObject()->activeSelf());
    Run(0.5f);
    for (auto* b : bugs) {
        EXPECT_EQ(b->BugCurrentState, BugState::GotoEmptyShell);
        // Home is about 20.5 units away and 0.5 s of walking covers 1.5, so the bugs must have
        // been placed here, not walked.
        EXPECT_EQ(b->transform()->position(), Vector3(24, 0, -15));
        EXPECT_TRUE(b->GetComponent<NavMeshAgent>()->isStopped);
    }
}

TEST_F(ExplosiveBugsTest, DyingPutsTheDynamiteBackUnlessTheShellIsFilled) {
    // The two After fields describe a stick that was held; without one the count is expected to be
    // 0 and the stick still lying.
    struct Case {
        bool filled;
        bool held;
        int dynamiteAfter;
        bool lyingAfter;
    };
    const Case cases[] = {{.filled = false, .held = true, .dynamiteAfter = 0, .lyingAfter = true},
                          {.filled = false, .held = false, .dynamiteAfter = 0, .lyingAfter = true},
                          {.filled = true, .held = true, .dynamiteAfter = 1, .lyingAfter = false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filled ? "filled" : "empty") + (c.held ? ", held" : ", not held"));
        LoadArea(c.filled);
        if (c.held) {
            StandAt({-12, 0, 0});
            dynamite->Pickup();
            Run(6.0f);
            // An ASSERT leaves the whole test, so a failed pickup also skips the remaining cases.
            ASSERT_EQ(Count("Dynamite"), 1);
        }
        hub->KillPlayer("test");
        // No frame runs after KillPlayer, so the death event must have put the stick back within
        // that call.
        EXPECT_EQ(Count("Dynamite"), c.held ? c.dynamiteAfter : 0);
        EXPECT_EQ(dynamite->inInventory, c.held && !c.lyingAfter);
        // The reload that follows the death.
        Run(5.0f);
        Find();
        EXPECT_EQ(Count("Dynamite"), c.held ? c.dynamiteAfter : 0);
        EXPECT_EQ(dynamite->transform()->parent()->gameObject()->activeSelf(), !c.held || c.lyingAfter);
    }
}

TEST_F(ExplosiveBugsTest, TheDynamiteBlowsTheNestOpenForGoodAndKillsWithinTen) {
    struct Case {
        float distance;
        bool dies;
    };
    // Either side of the limit and exactly on it: 10.0 still kills, 10.01 does not.
    for (const Case c : {Case{9.99f, true}, Case{10.0f, true}, Case{10.01f, false}}) {
        SCOPED_TRACE(c.distance);
        // The opened road is remembered in PlayerPrefs, apart from the save files that Load
        // removes. Without this the second case would start with the road open.
        PlayerPrefs::DeleteAll();
        LoadArea();
        // Not in reach, no dynamite: a hint or nothing.
        StandAt({0, 0, -0.5f});
        // 20.5 from the nest, out of reach, so not even a hint appears.
        nest->OnPointerDown();
        EXPECT_EQ(HintTitle(), "");
        StandAt({0, 0, 20.0f - c.distance});
        nest->OnPointerDown();
        EXPECT_EQ(HintTitle(), "Explosives");
        Hold("Dynamite");
        nest->OnPointerDown();
        EXPECT_EQ(Count("Dynamite"), 0);
        EXPECT_TRUE(nest->TimeBomb->activeSelf());
        EXPECT_EQ(Message(), "Dynamite Planted");
        // The blast is due 10 s after planting: nothing has changed at 9.9 s, and at 10.1 the road
        // is open.
        Run(9.9f);
        EXPECT_TRUE(nest->RoadBlocks->activeSelf());
        Run(0.2f);
        EXPECT_FALSE(nest->RoadBlocks->activeSelf());
        EXPECT_TRUE(nest->waypointCollider->enabled());
        EXPECT_TRUE(nest->waypointMesh->activeSelf());
        EXPECT_TRUE(nest->BigExlopsion->activeSelf());
        EXPECT_EQ(hub->isDead, c.dies);
        EXPECT_EQ(PlayerPrefs::GetInt("isRoadBlockRemove"), 1);
    }
    // A new start finds the road open.
    LoadArea();
    // PlayerPrefs was not cleared before this load, so isRoadBlockRemove is still 1 from the last
    // case.
    EXPECT_FALSE(nest->RoadBlocks->activeSelf());
    EXPECT_TRUE(nest->waypointCollider->enabled());
}

}  // namespace
}  // namespace keld::test
