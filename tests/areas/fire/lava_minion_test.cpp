// The lava minion and its game of fetch with lava bones and the magma shell,
// in a small lava area built in code.
#include <string>
#include <vector>

#include "areas/fire/lava_bone_perabola_manager.h"
#include "areas/fire/lava_bone_spawn_manager.h"
#include "areas/fire/lava_bone_spwn_manager.h"
#include "areas/fire/lava_bone_throw_manager.h"
#include "areas/fire/lava_bone_w.h"
#include "areas/fire/lava_minion.h"
#include "areas/fire/magma_shell.h"
#include "areas/fire/lava_area_fixture.h"
#include "frame/lod_collisions.h"
#include "platform/animator.h"
#include "platform/pool.h"
#include "platform/random.h"

namespace keld::test {
namespace {

using Interaction = LavaMinionIntractionState;
using Movement = LavaMinionMovementState;

// Plays the minion's story from first meeting to fetch: it walks between two ends, a click while
// it stands at the player makes it watch for nods, three nods win its friendship, and from then on
// thrown bones send it running. The helpers follow that order, so Befriend includes MeetAtPlayer,
// and Throw and Fetched make sense as a pair. The throwing place, the minion and the test share
// one collider, whose enabled state tells whether another bone may be thrown. Thrown bones live on
// a clock of their own, and many waits below are chosen around its 30 s.
class LavaMinionTest : public LavaAreaTest {
protected:
    struct Options {
        bool friendSaved = false;  // the scene's saved-field list names the friendship
        float runningSpeed = 8.0f;
    };

    // An overload and not a default argument, because the member initialisers of the nested
    // Options are not usable in a default argument until the enclosing class is complete.
    void LoadArea() { LoadArea(Options{}); }
    void LoadArea(Options o) {
        // Stored before Load, since BuildArea takes no arguments and reads the options from the
        // member.
        options_ = o;
        Load([this] { BuildArea(); });
        Find();
    }
    // Separate from LoadArea because a Reload makes new objects as well: a test has to call this
    // after it, or the pointers refer to the old area.
    void Find() {
        minion = LavaMinion::Instance.get();
        place = LavaBoneThrowManager::Instance.get();
        shell = MagmaShell::Instance.get();
        pile = FindObjectOfType<LavaBoneSpawnManager>();
        anim = minion->GetComponent<Animator>();
        agent = minion->GetComponent<NavMeshAgent>();
        hand = minion->MinionHandOrigin.get();
        drop = minion->DropingPoint.get();
    }

    // Until the minion stands at the player's waypoint with the agent stopped.
    bool AtPlayer(float limit = 20.0f) {
        // Looks before it runs a frame, so a minion that already stands there costs no time. The
        // state alone is not enough: nods are ignored while the agent is moving, so it must be
        // stopped too.
        for (float t = 0.0f; t < limit; t += 0.02f) {
            if (minion->movementCurrentState == Movement::stopNearToPlayer && agent->isStopped) return true;
            Frame();
        }
        return false;
    }
    // Clicked while it stands at the player: nods are watched.
    void MeetAtPlayer() {
        // A fatal check in a helper leaves the helper and not the test, so a failure here is
        // followed by further ones in the caller.
        ASSERT_TRUE(AtPlayer());
        minion->OnPointerDown();
        ASSERT_TRUE(minion->playerCanInteractByHead);
    }
    // A nod over `seconds`: level, down, level.
    void Nod(float seconds = 0.6f) {
        // The 60 degrees lie in the zone that counts as down, between 40 and 80. With the default
        // of 0.6 s each half of the nod takes 0.3 s, which is fast enough to count.
        Headset::Script().ScriptHeadPitch({{0.0f, 0.0f}, {seconds / 2, 60.0f}, {seconds, 0.0f}});
        Run(seconds + 0.1f);
    }
    void Befriend() {
        MeetAtPlayer();
        for (int i = 0; i < 3; ++i) {
            Nod();
            // Waits out the minion's answer, during which a further nod would not be counted.
            Run(1.3f);
        }
        ASSERT_TRUE(minion->isLavaMinionfriend);
    }
    // A bone from the bag, thrown after a Yes.
    void Throw() {
        // The place asks its question only for a bone in the hand, so the bone has to be there
        // before the click.
        Hold("LavaBone");
        Click(place);
        ASSERT_TRUE(place->questionOpen());
        prompt->ChoiceSelected(true);
        // The throw is done after this frame; callers may read LavaClone straight away.
        Frame();
    }
    // Until the minion is back with the player after a fetch.
    bool Fetched() {
        // Right after a throw the minion still stands at the player, and AtPlayer would be true at
        // once. The half second lets it set off.
        Run(0.5f);
        // Being back is not enough: the fetch is over when the throwing place is open again.
        return AtPlayer(30.0f) && place->col->enabled();
    }
    // Child 0 of the hand is the palm that BuildArea puts there, so whatever is carried is child
    // 1.
    GameObject* InHand() const { return hand->childCount() > 1 ? hand->GetChild(1)->gameObject() : nullptr; }
    int Triggers(const std::string& t) const {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise. The text must match the animator's
        // history entry exactly.
        for (const std::string& h : anim->history()) n += h == "SetTrigger(" + t + ")";
        return n;
    }

    LavaMinion* minion = nullptr;
    LavaBoneThrowManager* place = nullptr;
    MagmaShell* shell = nullptr;
    LavaBoneSpawnManager* pile = nullptr;
    Animator* anim = nullptr;
    NavMeshAgent* agent = nullptr;
    Transform* hand = nullptr;
    Transform* drop = nullptr;

private:
    static Transform* Point(const char* name, Vector3 p, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->SetPosition(p);
        return go->transform();
    }
    static void TriggerBox(const char* name, Vector3 p, Vector3 size) {
        auto* box = GameObject::Create(name)->AddComponent<BoxCollider>();
        box->transform()->SetPosition(p);
        box->size = size;
        box->isTrigger = true;
    }

    // The minion comes last because it is wired to the shell, the pile and the throwing place,
    // which must exist by then.
    void BuildArea() {
        // The walk: the lava end at z 15 beyond the trigger "1", the player's end at z 1.
        TriggerBox("PlayerWaypoint", {0, 0, 2}, Vector3(2.0f, 2.0f, 0.5f));
        TriggerBox("1", {0, 0, 14}, Vector3(2.0f, 2.0f, 0.5f));
        Transform* lavaEnd = Point("LavaEnd", {0, 0, 15});
        Transform* playerEnd = Point("PlayerEnd", {0, 0, 1});
        GameObject* area = GameObject::Create("PlayerArea");
        auto* areaBox = area->AddComponent<BoxCollider>();
        // A cube of 4 around the origin, so the player is inside it unless a test moves the player
        // away; outside it nods do not count.
        areaBox->size = Vector3(4.0f);
        areaBox->isTrigger = true;
        area->AddComponent<LavaMinionPlayerTrigger>();

        // The pool's bones, the thrown-bone template, the pile.
        GameObject* pooled = GameObject::Create("PooledBone");
        pooled->AddComponent<BoxCollider>();
        pooled->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
        auto* boneItem = pooled->AddComponent<LavaBoneW>();
        boneItem->inventoryItemNumber = 1;
        // A different material from the one on the renderer, so that a test can tell whether a
        // bone wears its own look or the one for the bag.
        boneItem->inventoryMat = std::make_shared<Material>();
        pooled->SetActive(false);
        // Two bones in the pool. The pile test counts on getting back to exactly this number.
        ObjectPool::AddTemplate(LavaBoneW::kPoolKey, pooled, 2);

        GameObject* thrown = GameObject::Create("ThrownBone");
        GameObject* core = GameObject::Create("Core", thrown->transform());
        GameObject::Create("Visual", core->transform());
        thrown->AddComponent<LavaBonePerabolaManager>()->Core = core;
        // A template for the throws; the copies are what LavaClone and the list of thrown bones
        // refer to.
        thrown->SetActive(false);

        GameObject* pileObject = GameObject::Create("BonePile");
        pileObject->transform()->SetPosition({-2, 0, 2});
        pileObject->AddComponent<BoxCollider>();
        auto* pileItem = pileObject->AddComponent<LavaBoneSpawnManager>();

        // The throwing place and its four landing points.
        GameObject* placeObject = GameObject::Create("ThrowingPlace");
        placeObject->transform()->SetPosition({0, 0, 1.5f});
        auto* placeCollider = placeObject->AddComponent<BoxCollider>();
        auto* throwing = placeObject->AddComponent<LavaBoneThrowManager>();
        throwing->LavaBoneThrowPef = thrown;
        throwing->choices = prompt->gameObject();
        // The same collider goes to the minion further down. It is closed from the moment of a
        // throw and open again after a fetch.
        throwing->col = placeCollider;
        // The index is the landing place: 0 to 3 stand for x -3, -1, 1 and 3, all at z 10.
        for (float x : {-3.0f, -1.0f, 1.0f, 3.0f}) throwing->BoneDestiantionPoint.emplace_back(Point("Landing", {x, 0, 10}));

        // The shell in the lava, with its glow shown once it is put down.
        GameObject* shellObject = GameObject::Create("MagmaShell");
        shellObject->transform()->SetPosition({3, 0, 12});
        shellObject->AddComponent<BoxCollider>();
        shellObject->AddComponent<MeshRenderer>();
        shellObject->AddComponent<LODCollisions>();
        // Has to stay the first child, since the fetch test finds the glow by index 0.
        GameObject::Create("Glow", shellObject->transform())->SetActive(false);
        auto* shellItem = shellObject->AddComponent<MagmaShell>();
        shellItem->inventoryItemNumber = 2;
        auto* shellSaved = shellObject->AddComponent<KeldSavedItem>();
        // Both flags are saved, so that a shell already taken stays hidden after a reload.
        shellSaved->objectsToSave = {SavedBool("inInventory", "MagmaShell"), SavedBool("isMegmaShellPickUp", "MagmaShell")};

        // The minion, halfway along its walk.
        GameObject* body = GameObject::Create("LavaMinion");
        body->transform()->SetPosition({0, 0, 8});
        body->AddComponent<SphereCollider>()->radius = 0.3f;
        body->AddComponent<Animator>();
        body->AddComponent<AudioSource>();
        body->AddComponent<NavMeshAgent>()->speed = 4.0f;
        GameObject* handObject = GameObject::Create("Hand", body->transform());
        // Occupies child 0 of the hand; InHand and the child counts in the fetch test rely on it.
        GameObject::Create("Palm", handObject->transform());
        auto* m = body->AddComponent<LavaMinion>();
        // The lava end comes first, the player's end second.
        m->WalkingPoints = {lavaEnd, playerEnd};
        m->magmaShell = shellObject->transform();
        m->MinionHandOrigin = handObject->transform();
        m->DropingPoint = Point("DropPoint", {2, 0, 2});
        m->centerCamera = head->transform();
        m->hintObj = hint->gameObject();
        m->MinionRuningSpeed = options_.runningSpeed;
        m->lavaBoneSpawner = pileItem;
        m->throwingPlaceCollider = placeCollider;
        m->aud = body->GetComponent<AudioSource>();
        auto voice = std::make_shared<AudioClip>();
        // Short, so that the minion's voice does not stretch the waits in the tests.
        voice->length = 0.5f;
        m->audioClips = {voice};
        // Without this component nothing about the friendship is saved. The reload test is the one
        // that asks for it.
        if (options_.friendSaved) body->AddComponent<KeldSavedItem>()->objectsToSave = {SavedBool("isLavaMinionfriend", "LavaMinion")};
    }

    Options options_;
};

TEST_F(LavaMinionTest, BeforeTheFirstClickItWalksToAndFroPausingAtEachEnd) {
    LoadArea();
    // At the player's waypoint it pauses 3 s, then walks into the lava and back.
    ASSERT_TRUE(AtPlayer());
    const float arrived = Time::time();
    // Just short of the 3 s pause. The next step goes to 4.1 s, which leaves it about a second to
    // walk out past z 2.5.
    Run(2.9f);
    EXPECT_EQ(minion->movementCurrentState, Movement::stopNearToPlayer);
    EXPECT_LT(minion->transform()->position().z, 2.5f);
    Run(1.2f);
    EXPECT_GT(minion->transform()->position().z, 2.5f) << "walking again " << Time::time() - arrived << " s after";
    float t = 0.0f;
    while (minion->movementCurrentState != Movement::stopInLava && t < 10.0f) {
        Frame();
        t += 0.02f;
    }
    EXPECT_EQ(minion->movementCurrentState, Movement::stopInLava);
    // It stops at the trigger near z 14 and not necessarily at the end point itself, so the check
    // leaves a margin.
    EXPECT_GT(minion->transform()->position().z, 13.0f);
    // Nods count nothing before a click.
    ASSERT_TRUE(AtPlayer());
    // The nod is fast and the minion stands still, so the missing click is the one thing that
    // keeps it from counting.
    Nod();
    EXPECT_EQ(minion->intractionCurrentState, Interaction::NotIntract);
}

TEST_F(LavaMinionTest, NodsAreCountedOnlyWhenFastEnoughAndWhileTheMinionListens) {
    struct Case {
        const char* what;
        std::vector<HeadPitchSample> pitch;
        std::function<void()> before;
        bool counted;
    };
    // A nod needs a change between level, below 25 degrees, and down, from 40 to 80, made quickly
    // enough; it may start in either zone. The slow case takes 1 s a half where the fast one takes
    // 0.3 s. Two samples at the same time make a jump, so the case beyond 80 goes from 0 to 85
    // without passing through the down zone.
    const std::vector<Case> cases{
        {"fast nod, level first", {{0, 0}, {0.3f, 60}, {0.6f, 0}}, nullptr, true},
        {"fast nod, down first", {{0, 60}, {0.3f, 0}, {0.6f, 60}}, nullptr, true},
        {"slow nod", {{0, 0}, {1.0f, 60}, {2.0f, 0}}, nullptr, false},
        {"head held between 25 and 40", {{0, 30}, {0.3f, 38}, {0.6f, 26}, {0.9f, 38}}, nullptr, false},
        {"beyond 80", {{0, 0}, {0.3f, 0}, {0.3f, 85}, {0.6f, 85}, {0.6f, 0}}, nullptr, false},
        {"player outside the area", {{0, 0}, {0.3f, 60}, {0.6f, 0}},
         [this] {
             StandAt({20, 0, 0});
             Run(0.1f);
         },
         false},
        {"agent moving", {{0, 0}, {0.3f, 60}, {0.6f, 0}}, [this] { agent->isStopped = false; }, false},
        {"during the answer", {{0, 0}, {0.3f, 60}, {0.6f, 0}},
         [this] {
             // The first nod counts and starts the answer. The one scripted right after it then
             // falls into that answer.
             Nod();
             ASSERT_EQ(minion->intractionCurrentState, Interaction::isPlayersFirstInteraction);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadArea();
        // Rests the head in neither zone, so no half of a nod is registered before the script
        // begins.
        Pitch(30);  // between the zones
        MeetAtPlayer();
        if (c.before) c.before();
        // Read after the preparation, which in the last case has itself moved the state on by one.
        const Interaction before = minion->intractionCurrentState;
        Headset::Script().ScriptHeadPitch(c.pitch);
        // Longer than the slowest script, which takes 2 s.
        Run(2.5f);
        EXPECT_EQ(minion->intractionCurrentState != before, c.counted);
    }
}

// Each counted nod moves the state on by one, and the third sets the friendship. What is saved is
// that flag and not the state, so after a reload the first click begins the greeting again while
// the friendship itself holds.
TEST_F(LavaMinionTest, ThreeNodsMakeAFriendThatAReloadKeepsAndThatGreetsAsAStrangerFirst) {
    LoadArea({.friendSaved = true});
    MeetAtPlayer();
    EXPECT_EQ(minion->intractionCurrentState, Interaction::FirstClick);
    EXPECT_EQ(HintTitle(), "Lava Minion");
    EXPECT_EQ(HintText(), "An unknown lava creature!\nIt seems hostile.");
    const std::vector<std::pair<Interaction, std::string>> steps{
        {Interaction::isPlayersFirstInteraction, "Communicated back\nand seems to enjoy playing."},
        {Interaction::isPlayersSecondInteraction, "Seems to be\nstarting to like you."},
        {Interaction::isPlayersThirdInteraction, "Now seems very friendly."},
    };
    for (const auto& [state, text] : steps) {
        Nod();
        EXPECT_EQ(minion->intractionCurrentState, state);
        Run(1.3f);
        // Clears the old hint, so that the text read next can come only from the following click.
        hint->HideMessage();
        minion->OnPointerDown();
        EXPECT_EQ(HintText(), text);
    }
    EXPECT_TRUE(minion->isLavaMinionfriend);
    EXPECT_EQ(Triggers("Jump"), 2);
    EXPECT_EQ(Triggers("Cast Spell"), 1);
    EXPECT_NE(std::find(anim->history().begin(), anim->history().end(), "SetBool(Defend, false)"), anim->history().end());

    // Saved and reloaded: a friend again, first greeted as a stranger, silent in the middle states.
    Save();
    Reload();
    Find();
    EXPECT_TRUE(minion->isLavaMinionfriend);
    // Worked out from the saved flag when the area starts; the click in MeetAtPlayer then takes it
    // back to the first greeting.
    EXPECT_EQ(minion->intractionCurrentState, Interaction::isPlayersThirdInteraction);
    MeetAtPlayer();
    EXPECT_EQ(minion->intractionCurrentState, Interaction::FirstClick);
    EXPECT_EQ(HintText(), "An unknown lava creature!\nIt seems hostile.");
    for (int i = 0; i < 2; ++i) {
        Nod();
        Run(1.3f);
        hint->HideMessage();
        minion->OnPointerDown();
        EXPECT_EQ(HintText(), "") << "no hint in the middle states of a friend";
    }
    // Going back to the greeting and nodding only twice must not cost the friendship.
    EXPECT_TRUE(minion->isLavaMinionfriend);
}

// The count of thrown bones follows those still lying about. The first stays where it fell, since
// that run was for the shell, so the count is 1; the second raises it to 2 and being fetched
// brings it back to 1. It reaches 0 when the first bone is cleaned up.
TEST_F(LavaMinionTest, AFetchOverThreeThrowsBringsTheShellThenTheBonesOneAtATime) {
    LoadArea();
    Befriend();
    inv->AddItem("LavaBone", 3, false);

    // 1st: the shell from the lava, in the hand; the bone is not fetched.
    Throw();
    EXPECT_EQ(Count("LavaBone"), 2);
    EXPECT_FALSE(place->col->enabled()) << "closed from the throw";
    // Counts the first bone, which is in the world but not yet fetched or cleaned up.
    EXPECT_EQ(place->throwedLavaBoneNum, 1);
    ASSERT_TRUE(Fetched());
    EXPECT_EQ(shell->transform()->parent(), hand);
    EXPECT_TRUE(shell->isMegmaShellPickUp);
    EXPECT_FALSE(shell->GetComponent<LODCollisions>()->enabled());
    EXPECT_FALSE(minion->isMagmaShellDropped);
    EXPECT_EQ(place->throwedLavaBoneNum, 1);

    // 2nd: the shell down at the drop point with its glow, and the new bone fetched.
    Throw();
    // A checked reference, because this bone is destroyed when the third is thrown and the test
    // looks at it after that.
    Ref<GameObject> second = place->LavaClone;
    ASSERT_TRUE(Fetched());
    EXPECT_TRUE(minion->isMagmaShellDropped);
    EXPECT_EQ(shell->transform()->parent(), drop);
    EXPECT_TRUE(shell->transform()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_EQ(InHand(), second.get());
    EXPECT_TRUE(second->GetComponent<LavaBonePerabolaManager>()->pickedUp);
    EXPECT_EQ(place->throwedLavaBoneNum, 1) << "the first bone is still lying";

    // 3rd: the bone held is put down as a pickup and the new one fetched.
    Throw();
    GameObject* third = place->LavaClone.get();
    Frame();
    // What remains is the palm.
    EXPECT_EQ(hand->childCount(), 1) << "the bone held is let go";
    // The thrown bone itself is destroyed; the one put down is a new object that can be picked up.
    EXPECT_FALSE(second);
    // The shell from the previous fetch is child 0 and the bone just put down is child 1.
    ASSERT_EQ(drop->childCount(), 2);
    EXPECT_NE(drop->GetChild(1)->gameObject()->GetComponent<LavaBoneW>(), nullptr);
    ASSERT_TRUE(Fetched());
    EXPECT_EQ(InHand(), third);

    // The first, never fetched, was cleaned up 30 s after its throw.
    Run(35.0f);
    EXPECT_EQ(place->throwedLavaBoneNum, 0);
    EXPECT_TRUE(place->ThrowedLavaBone.empty());

    // The shell is taken with one press.
    Click(shell);
    // A second press while the shell is already on its way to the bag must not add another; the
    // count below stays at 1.
    Click(shell);
    Run(6.0f);
    EXPECT_EQ(Count("MagmaShell"), 1);
    EXPECT_FALSE(shell->GetComponent<Renderer>()->enabled);
}

TEST_F(LavaMinionTest, ABoneCleanedUpBeforeTheMinionArrivesLeavesItsHandEmpty) {
    // At 0.2 units a second it covers 6 units in 30 s, and the landing points are more than 7
    // away, so the bone is cleaned up first.
    LoadArea({.runningSpeed = 0.2f});
    Befriend();
    shell->isMegmaShellPickUp = true;
    // Marks the shell as fetched and put down. Otherwise the first throw would send the minion for
    // the shell and not for the bone.
    minion->isMagmaShellDropped = true;
    inv->AddItem("LavaBone", false);
    Throw();
    Ref<GameObject> bone = place->LavaClone;
    ASSERT_TRUE(bone);
    // Too slow to get there in 30 s: the bone sinks from 30 s and is gone at 32 s.
    Run(29.5f);
    // Leaving the list and vanishing are two steps: at 29.5 s the bone is still listed, at 31 s it
    // is off the list and sinking, and at 32.2 s the object is gone.
    EXPECT_TRUE(place->Listed(bone.get()));
    const float y = bone->transform()->position().y;
    Run(1.5f);
    EXPECT_FALSE(place->Listed(bone.get()));
    EXPECT_LT(bone->transform()->position().y, y);
    Run(1.2f);
    EXPECT_FALSE(bone);
    // Then it arrives, finds nothing, and comes back with an empty hand.
    agent->speed = 20.0f;
    // The agent is already under way at the slow speed, so its own speed is raised together with
    // the setting of the minion.
    minion->MinionRuningSpeed = 20.0f;
    // Even without a bone the fetch has to finish and open the throwing place again, or the player
    // could not throw any more.
    ASSERT_TRUE(Fetched());
    EXPECT_EQ(InHand(), nullptr);
    EXPECT_EQ(place->throwedLavaBoneNum, 0);
}

TEST_F(LavaMinionTest, AStrangerIgnoresThrownBonesWhichSinkAndLeaveThePlaceClosed) {
    LoadArea();
    MeetAtPlayer();
    inv->AddItem("LavaBone", false);
    // Of four landing points 0.6 picks index 2, since 0.6 times 4 is 2.4; that point is at x 1.
    // The script must be in place before the throw draws from it.
    Random::Engine().Script({0.6f, 0.6f});  // two turns... then landing point 2
    Throw();
    Ref<GameObject> bone = place->LavaClone;
    Run(1.4f);
    EXPECT_NEAR(bone->transform()->position().x, 1.0f, 1e-3f) << "landed on point " << minion->boneLandPlace;
    EXPECT_EQ(minion->boneLandPlace, 2);
    // Brings the time since the throw to about 29.4 s, just before the clean-up. A friend would
    // have left long before.
    Run(28.0f);
    EXPECT_EQ(minion->movementCurrentState, Movement::stopNearToPlayer) << "the minion never left";
    Run(3.0f);
    EXPECT_FALSE(bone);
    // The place is opened by a finished fetch and not by the clean-up, and a stranger makes no
    // fetch.
    EXPECT_FALSE(place->col->enabled());
}

// The bone leaves the bag when Yes is answered and not when the question is asked. A No therefore
// costs nothing, and a bone that has gone in the meantime turns a Yes into no throw.
TEST_F(LavaMinionTest, TheThrowQuestionThrowsOneBonePerYesAndOnlyWithABoneFromTheBag) {
    struct Case {
        const char* what;
        int bones;       // in the bag before
        bool answer;
        bool pressAgain;  // a second press with a bone in the hand while the question is open
        int bonesAfter;
        int thrown;
    };
    const Case cases[] = {
        {.what = "yes", .bones = 2, .answer = true, .pressAgain = false, .bonesAfter = 1, .thrown = 1},
        {.what = "no", .bones = 2, .answer = false, .pressAgain = false, .bonesAfter = 2, .thrown = 0},
        {.what = "second press while open",
         .bones = 2,
         .answer = true,
         .pressAgain = true,
         .bonesAfter = 1,
         .thrown = 1},
        {.what = "the bone gone before the answer",
         .bones = 1,
         .answer = true,
         .pressAgain = false,
         .bonesAfter = 0,
         .thrown = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadArea();
        inv->AddItem("LavaBone", c.bones, false);
        Hold("LavaBone");
        Click(place);
        EXPECT_EQ(Message(), "Throw?");
        EXPECT_TRUE(prompt->IsAsking(place));
        EXPECT_EQ(inv->SelectedItem(), "") << "the hand is emptied";
        // While a question is open a further press must not queue a second throw: one Yes takes
        // the count from 2 to 1, not to 0.
        if (c.pressAgain) {
            Hold("LavaBone");
            Click(place);
        }
        // The case with a single bone is the one that loses it before the answer.
        if (c.bones == 1) inv->RemoveItem("LavaBone");
        prompt->ChoiceSelected(c.answer);
        Frame();
        EXPECT_EQ(Count("LavaBone"), c.bonesAfter);
        EXPECT_EQ(place->throwedLavaBoneNum, c.thrown);
        // Closed after a real throw; a No or a missing bone leaves the place open for another try.
        EXPECT_EQ(place->col->enabled(), c.thrown == 0);
        EXPECT_FALSE(place->questionOpen());
        // Without a bone in the hand the place asks nothing.
        inv->ResetCurrentlySelectedItem();
        Click(place);
        EXPECT_FALSE(prompt->IsAsking(place));
    }
}

TEST_F(LavaMinionTest, ThePileGivesOneBoneASecondAndPooledBonesGoBackInTheirOwnLook) {
    LoadArea();
    Click(pile);
    Run(0.5f);
    // Half a second after the first press, so within the pile's second, and it gives nothing.
    Click(pile);
    Run(6.0f);
    EXPECT_EQ(Count("LavaBone"), 1) << "one bone within the pile's second";
    // The bone on its way to the bag is one of the pool's two. It has to go back, or the pile
    // would use up the pool.
    EXPECT_EQ(ObjectPool::FreeCount(LavaBoneW::kPoolKey), 2) << "back in the pool after the flight";
    Click(pile);
    Run(6.0f);
    EXPECT_EQ(Count("LavaBone"), 2);

    // A bone handed out to lie in the world wears its own material at its own scale.
    GameObject* lying = ObjectPool::Take(LavaBoneW::kPoolKey, Vector3(1, 0, 1), kIdentityRotation);
    auto* item = lying->GetComponent<LavaBoneW>();
    // Checked after two bones have flown to the bag and returned, so a look left over from the
    // flight would show here.
    EXPECT_NE(lying->GetComponent<Renderer>()->sharedMaterial(), item->inventoryMat);
    EXPECT_FLOAT_EQ(lying->transform()->localScale.x, 0.6f);
    EXPECT_TRUE(lying->GetComponent<Collider>()->enabled());
    // Left lying, it goes back after 30 s; picked up before, it never does.
    Run(29.0f);
    EXPECT_TRUE(lying->activeSelf());
    // Passes 30 s since it was taken: 29 s and then 1.1 s.
    Run(1.1f);
    EXPECT_FALSE(lying->activeSelf());
    lying = ObjectPool::Take(LavaBoneW::kPoolKey, Vector3(1, 0, 1), kIdentityRotation);
    Run(10.0f);
    // Picked up 10 s after it was taken, so its 30 s clock must stop here.
    lying->GetComponent<LavaBoneW>()->Pickup();
    Run(6.0f);
    EXPECT_EQ(Count("LavaBone"), 3);
    GameObject* again = ObjectPool::Take(LavaBoneW::kPoolKey, Vector3(1, 0, 1), kIdentityRotation);
    // If the clock of the earlier use were still running, it would end 14 s into this one, as 16 s
    // of it were spent. After 25 s the bone must still be there.
    Run(25.0f);
    EXPECT_TRUE(again->activeSelf()) << "a fresh 30 s for a bone taken again";
}

// The fetched flag decides first. A shell still in the lava depends on the hand: empty gives a
// puzzled hint, a bone passes the press on to the throwing place, and another item does nothing.
TEST_F(LavaMinionTest, AShellPressTakesFetchesForwardsOrHintsByWhatIsInTheHand) {
    struct Case {
        const char* what;
        bool fetched;
        std::string hand;
        int shells;
        bool asksToThrow;
        std::string hint;
    };
    const std::vector<Case> cases{
        {.what = "fetched", .fetched = true, .hand = "", .shells = 1, .asksToThrow = false, .hint = "MagmaShell"},
        {.what = "in the lava, empty hand",
         .fetched = false,
         .hand = "",
         .shells = 0,
         .asksToThrow = false,
         .hint = "???"},
        {.what = "in the lava, bone in hand",
         .fetched = false,
         .hand = "LavaBone",
         .shells = 0,
         .asksToThrow = true,
         .hint = ""},
        {.what = "in the lava, other item",
         .fetched = false,
         .hand = "Key",
         .shells = 0,
         .asksToThrow = false,
         .hint = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadArea();
        // Set directly, which spares each case a friendship and a fetch.
        shell->isMegmaShellPickUp = c.fetched;
        if (!c.hand.empty()) Hold(c.hand);
        // Taking something in the hand may have left a hint; the check below is about the press on
        // the shell.
        hint->HideMessage();
        Click(shell);
        Frame();
        EXPECT_EQ(HintTitle(), c.hint);
        EXPECT_EQ(prompt->IsAsking(place), c.asksToThrow);
        // Closes the question with a No, so that no bone is thrown during the wait that follows.
        if (c.asksToThrow) prompt->ChoiceSelected(false);
        Run(6.0f);
        EXPECT_EQ(Count("MagmaShell"), c.shells);
    }
    // Taken and saved: after the reload the shell stays hidden and takes no press.
    LoadArea();
    shell->isMegmaShellPickUp = true;
    Click(shell);
    Run(6.0f);
    Save();
    Reload();
    // The saved flags act on the new shell, so the old pointer would prove nothing.
    Find();
    EXPECT_FALSE(shell->GetComponent<Renderer>()->enabled);
    EXPECT_FALSE(shell->GetComponent<Collider>()->enabled());
    EXPECT_EQ(Count("MagmaShell"), 1);
}

TEST_F(LavaMinionTest, TheTimedSpawnerPutsABoneAtItsPointAfterItsDelay) {
    LoadArea();
    GameObject* spawnerObject = GameObject::Create("Spawner");
    auto* spawner = spawnerObject->AddComponent<LavaBoneSpwnManager>();
    // One of the pool's bones serves as the original to copy. It is switched off, so it does not
    // lie about or run down its own time.
    spawner->LavaBoneObj = ObjectPool::Take(LavaBoneW::kPoolKey);
    spawner->LavaBoneObj->SetActive(false);
    for (Vector3 p : {Vector3(5, 0, 5), Vector3(-5, 0, 5)}) {
        GameObject* point = GameObject::Create("SpawnPoint");
        point->transform()->SetPosition(p);
        spawner->SpwnPoints.emplace_back(point->transform());
    }
    Frame();
    // Taken after the original has left the pool, so the check at the end compares like with like.
    const int free = ObjectPool::FreeCount(LavaBoneW::kPoolKey);
    struct Case {
        std::string parent;
        float delay;
        int point;
    };
    // The name "1" means 20 s and the first point. The two other names tried here, one of them
    // empty, mean 25 s and the second point.
    for (const Case& c : {Case{"1", 20.0f, 0}, Case{"2", 25.0f, 1}, Case{"", 25.0f, 1}}) {
        SCOPED_TRACE("'" + c.parent + "'");
        // Cleared so that the checks cannot mistake the bone of the previous round for a new one.
        spawner->LavaBoneClone = nullptr;
        spawner->StartSpwningLavaBone(c.parent);
        // Looks 0.1 s before the delay is over and then 0.1 s after it, which pins the moment down
        // from both sides.
        Run(c.delay - 0.1f);
        EXPECT_FALSE(spawner->LavaBoneClone);
        Run(0.2f);
        ASSERT_TRUE(spawner->LavaBoneClone);
        EXPECT_EQ(spawner->LavaBoneClone->transform()->parent(), spawner->SpwnPoints[c.point].get());
        // The bone hangs on its point without an offset.
        EXPECT_EQ(spawner->LavaBoneClone->transform()->localPosition, Vector3(0.0f));
        EXPECT_TRUE(spawner->LavaBoneClone->activeSelf());
    }
    // This one appears at once and hangs on the drop point of the minion, not on one of the
    // spawner's own points.
    spawner->DropingPointInstiate();
    EXPECT_EQ(spawner->LavaBoneClone->transform()->parent(), drop);
    // Copies the pool never made go into it all the same, 30 s after each appeared.
    Run(31.0f);
    // Four copies: three from the rounds above and one at the drop point. The last appeared 31 s
    // ago, so its 30 s are over as well.
    EXPECT_EQ(ObjectPool::FreeCount(LavaBoneW::kPoolKey), free + 4);
}

}  // namespace
}  // namespace keld::test
