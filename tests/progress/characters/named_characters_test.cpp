// Ayla, the rock, Engilava and the ghost: their choice of conversation and
// what each keeps across a reload.
#include <algorithm>
#include <string>
#include <vector>

#include "frame/num_pad_controller.h"
#include "progress/characters/ayla_npc.h"
#include "progress/characters/character_level.h"
#include "progress/characters/engilava_npc.h"
#include "progress/characters/ghost_npc.h"
#include "progress/characters/pricess_ik_script.h"
#include "progress/characters/procket_npc.h"

namespace keld::test {

namespace {

// Returns the numbers of the set flags in rising order, so flags {true, false, true} give {0, 2}.
// Comparing the whole list with a literal catches a flag that was set by mistake as well as one
// that is missing.
std::vector<int> FinishedOf(const NPC& npc) {
    std::vector<int> out;
    for (std::size_t n = 0; n < npc.conversationsFinished.size(); ++n)
        if (npc.conversationsFinished[n]) out.push_back(static_cast<int>(n));
    return out;
}

// ---- Ayla ----

class AylaTest : public CharacterLevel<AylaNPC> {
protected:
    // The four conversations are c0 to c3 in the table below. The values are filled in after the
    // base SetUp and before a test body makes its first load.
    void SetUp() override {
        CharacterLevel::SetUp();
        characterType = "AylaNPC";
        conversationCount = 4;
    }
};

// The greeting comes first, whatever the purse holds: 500 coins still give c0. After it the price
// decides, and the edge is inclusive: 199 coins give c2, 200 give c1. Only c0 and c1 set their
// flag; c2 and c3 leave the flags as they were, so they can be heard again.
TEST_F(AylaTest, AsksForTwoHundredCoinsAndStaysAfterEveryReload) {
    struct Case {
        std::vector<int> finished;
        int coins;
        std::string line;
        std::vector<int> finishedAfter;
    };
    const std::vector<Case> cases = {
        {{}, 500, "c0", {0}},
        {{0}, 199, "c2", {0}},
        {{0}, 200, "c1", {0, 1}},
        {{0, 1}, 500, "c3", {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins");
        // The rows only set flags and never clear one, so each needs a load that starts with none
        // set. The plain Load further down is the opposite case: it has to bring back what Save
        // has just written.
        LoadFresh();
        for (int n : c.finished) character->conversationsFinished[n] = true;
        Give("Coins", c.coins);
        EXPECT_EQ(Talk(), c.line);
        EXPECT_EQ(FinishedOf(*character), c.finishedAfter);
        manager->Save();
        Load();
        EXPECT_TRUE(character->gameObject()->activeInHierarchy()) << "she stays after a load";
        EXPECT_EQ(FinishedOf(*character), c.finishedAfter);
    }
}

// ---- the rock ----

class ProcketTest : public CharacterLevel<ProcketNPC> {
protected:
    // The two hooks depend on each other: extra creates the waypoint and stores it in the fixture,
    // and setUp then reads it. The pointer is null until extra has run, and each load that runs
    // extra replaces it, so a test must not keep the old one.
    void SetUp() override {
        CharacterLevel::SetUp();
        characterType = "ProcketNPC";
        conversationCount = 3;
        items = {"Coins", "Torch"};
        savedFields = {{"awake", "System.Boolean", "False", "ProcketNPC"}};
        extra = [this] { waypoint = GameObject::Create("RockWaypoint"); };
        setUp = [this](ProcketNPC& rock) {
            waypoint->transform()->SetPosition(Vector3(0.0f, 0.0f, 20.0f));
            rock.awakenWaypoint = waypoint->transform();
            // With the waypoint at z = 20 and a distance of 4, a camera at z = 16 is exactly at
            // the edge and at z = 18 well inside.
            rock.awakenDistance = 4.0f;
            rock.procCollider = rock.GetComponent<BoxCollider>();
            for (const char* name : {"RockWakes", "RockYawns"}) {
                auto clip = std::make_shared<AudioClip>();
                clip->name = name;
                clip->length = 1.0f;
                rock.rockAwaken.push_back(clip);
            }
        };
    }
    // Counts the entries for this collider instead of looking for one, so a double registration
    // shows as 2 and a missing one as 0.
    int Listed() const {
        const auto& list = bag->otherCollidersToDisableList;
        return static_cast<int>(std::count(list.begin(), list.end(), Ref<Collider>(collider)));
    }
    void CameraAt(const Vector3& p) { cam->transform()->SetPosition(p); }
    // Woken, near its waypoint, then the camera back beside it.
    void Wake() {
        // Awaken only leaves a request; the rock wakes when the camera comes near the waypoint. At
        // z = 18 it is 2 units away, inside the distance of 4, and 2.2 s is ample for a wake that
        // takes about one second. The camera has to come back afterwards because a press counts
        // only within reach.
        character->Awaken();
        CameraAt(Vector3(0.0f, 0.0f, 18.0f));
        Run(2.2f, kDt);
        CameraAt(Vector3(0.0f, 0.0f, -2.0f));
    }

    GameObject* waypoint = nullptr;
};

// Follows the wake through its states. The request stays pending in startAwakening while the
// camera is far, for 3 s here. Coming near sets the animator flag in the next frame, but awake
// follows only about a second later, when the request is cleared as well. Two calls before the
// wake must still give a single one.
TEST_F(ProcketTest, WakesOnlyNearItsWaypointOnceHoweverOftenItIsCalledOrEnabled) {
    Load();
    EXPECT_FALSE(collider->enabled());
    character->Awaken();
    character->Awaken();
    Run(3.0f, kDt);
    EXPECT_FALSE(character->awake) << "the camera is 20 units away";
    EXPECT_TRUE(character->startAwakening);
    // Exactly 4 units from the waypoint: the edge of the distance still counts as near.
    CameraAt(Vector3(0.0f, 0.0f, 16.0f));
    Frame(kDt);
    EXPECT_TRUE(anim->GetBool("isAwake"));
    EXPECT_FALSE(character->awake);
    Run(1.1f, kDt);
    EXPECT_TRUE(character->awake);
    EXPECT_FALSE(character->startAwakening);
    EXPECT_TRUE(collider->enabled());
    EXPECT_EQ(voice->history().size(), 2u) << "one wake, not two";
    // Being enabled is a chance to enter the collider into the bag's list again. Three rounds
    // would let entries pile up if each one added its own, so the count must still be 1.
    for (int i = 0; i < 3; ++i) {
        holder->SetActive(false);
        holder->SetActive(true);
    }
    EXPECT_EQ(Listed(), 1);
}

// c0 is said once and c1 repeats for as long as there is no torch, without its flag being set:
// after two rounds of c1 only 0 is finished. The torch brings c2, which closes 1 and 2 together.
// The sleep is then complete in three places: the awake flag, the collider and the bag's list.
TEST_F(ProcketTest, TalksAboutTheTorchThenSleepsForGoodAcrossAReload) {
    Load();
    Wake();
    EXPECT_EQ(Talk(), "c0");
    EXPECT_EQ(Talk(), "c1");
    EXPECT_EQ(Talk(), "c1");
    EXPECT_EQ(FinishedOf(*character), std::vector<int>{0});
    Give("Torch");
    EXPECT_EQ(Talk(), "c2");
    EXPECT_EQ(FinishedOf(*character), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(character->awake);
    EXPECT_FALSE(collider->enabled());
    EXPECT_EQ(Listed(), 0) << "the bag can no longer switch the sleeping rock's collider on";
    EXPECT_EQ(Talk(), "");

    manager->Save();
    // The reload builds the rock anew, so the finished talk has to keep it from being listed with
    // the bag again. An entry there would let the bag switch the collider back on.
    Load();
    EXPECT_TRUE(character->gameObject()->activeInHierarchy()) << "it stays in the level";
    EXPECT_FALSE(collider->enabled());
    EXPECT_EQ(Listed(), 0);
}

// Nothing calls Awaken after the reload. The collider, the bag entry and the animator flag belong
// to the new objects, so they all have to be set again from the restored awake flag.
TEST_F(ProcketTest, AnAwakeRockIsAwakeAgainAfterAReload) {
    Load();
    Wake();
    manager->Save();
    Load();
    EXPECT_TRUE(character->gameObject()->activeInHierarchy());
    EXPECT_TRUE(character->awake);
    EXPECT_TRUE(collider->enabled());
    EXPECT_EQ(Listed(), 1);
    EXPECT_TRUE(anim->GetBool("isAwake"));
}

// ---- Engilava ----

class EngilavaTest : public CharacterLevel<EngilavaNPC> {
protected:
    // Coins are among the items she can be handed but not among her conversationItems, which makes
    // them the example of an offer that means nothing to her.
    void SetUp() override {
        CharacterLevel::SetUp();
        characterType = "EngilavaNPC";
        conversationCount = 9;
        items = {"Coins", "LavaPassInactive", "MagmaShell", "DropperedShell", "MagnoShell"};
        savedFields = {{"lavaPassTalkedAbout", "System.Boolean", "False", "EngilavaNPC"}};
        setUp = [](EngilavaNPC& e) { e.conversationItems = {"LavaPassInactive", "MagmaShell", "DropperedShell", "MagnoShell"}; };
    }
};

// The offer is looked at first: the pass gives c3 even before the greeting, and flag 0 then stays
// unset. A shell gives its own line each time, also when that line is already finished. Anything
// else offered gives c1. With no offer the flags decide: c0 while 0 is unset, c7 once 4, 5 and 6
// are all set, c8 after that, and c2 in between.
TEST_F(EngilavaTest, ChoosesByTheOfferedItemAndTheShellsGiven) {
    struct Case {
        const char* name;
        std::vector<int> finished;
        std::string selected;
        std::string line;
        std::vector<int> finishedAfter;
        std::vector<std::string> triggers;
    };
    const std::vector<Case> cases = {
        {"greeting", {}, "", "c0", {0}, {}},
        {"the pass before the greeting", {}, "LavaPassInactive", "c3", {3}, {"LavapassLearned"}},
        {"the pass", {0}, "LavaPassInactive", "c3", {0, 3}, {"LavapassLearned"}},
        {"magma shell", {0}, "MagmaShell", "c4", {0, 4}, {}},
        {"droppered shell", {0}, "DropperedShell", "c5", {0, 5}, {}},
        {"magno shell", {0}, "MagnoShell", "c6", {0, 6}, {}},
        {"a shell again", {0, 4}, "MagmaShell", "c4", {0, 4}, {}},
        {"something else", {0}, "Coins", "c1", {0}, {}},
        {"the pass once learned", {0, 3}, "LavaPassInactive", "c1", {0, 3}, {}},
        {"all shells", {0, 4, 5, 6}, "", "c7", {0, 4, 5, 6, 7}, {}},
        {"all said", {0, 4, 5, 6, 7}, "", "c8", {0, 4, 5, 6, 7}, {}},
        {"small talk", {0, 4}, "", "c2", {0, 4}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFresh();
        for (int n : c.finished) character->conversationsFinished[n] = true;
        // Every item is in the bag in every row, so owning one decides nothing. In the small talk
        // row she ignores two shells she has not been given, because neither is held out.
        for (const std::string& item : items) Give(item);
        if (!c.selected.empty()) Hold(c.selected);
        // Of the selected names only the three shells contain this word. For the pass and the
        // coins nothing is claimed about the bag.
        const bool shell = c.selected.find("Shell") != std::string::npos;
        EXPECT_EQ(Talk(), c.line);
        EXPECT_EQ(FinishedOf(*character), c.finishedAfter);
        EXPECT_EQ(Triggers(), c.triggers);
        EXPECT_EQ(character->selectedItem, "");
        if (shell) {
            EXPECT_EQ(Count(c.selected), 0) << "the shell left the bag";
        }
        // Learning the pass also takes it off the list of items she responds to. The row for the
        // pass once learned sets only flag 3 and leaves that list full, so the flag alone is
        // enough to turn the offer down.
        if (c.line == "c3") {
            EXPECT_TRUE(character->lavaPassTalkedAbout);
            EXPECT_EQ(std::count(character->conversationItems.begin(), character->conversationItems.end(),
                                 "LavaPassInactive"),
                      0);
        }
    }
}

// No frame runs between the press and the first count, so the shell must go in the press itself
// and not at the end of the talk. Disabling her then must not bring it back, unlike the mark for
// the pass in the next test, which is undone.
TEST_F(EngilavaTest, AShellLeavesTheBagEvenWhenTheTalkIsCutShort) {
    Load();
    character->conversationsFinished[0] = true;
    Give("MagmaShell");
    Hold("MagmaShell");
    character->OnPointerDown();
    EXPECT_EQ(Count("MagmaShell"), 0);
    holder->SetActive(false);
    EXPECT_EQ(Count("MagmaShell"), 0);
}

TEST_F(EngilavaTest, TheLavaPassTalkCutShortIsOfferedAgainAndResumedItStillTeaches) {
    // Ten exchanges make conversation 3 long enough that 0.04 s after the press it is surely still
    // under way.
    exchanges = {{3, 10}};
    Load();
    character->conversationsFinished[0] = true;
    Give("LavaPassInactive");
    Hold("LavaPassInactive");
    character->OnPointerDown();
    Run(0.04f, kDt);
    ASSERT_EQ(character->saveConversation.size(), 10u);
    EXPECT_TRUE(character->lavaPassTalkedAbout);
    holder->SetActive(false);  // saves the level
    // The mark and the shortened list were set when the talk began. Cutting it short takes both
    // back, and the pass must return exactly once, or the list would hold it twice.
    EXPECT_FALSE(character->lavaPassTalkedAbout);
    EXPECT_EQ(std::count(character->conversationItems.begin(), character->conversationItems.end(), "LavaPassInactive"), 1);

    Load();
    ASSERT_EQ(character->saveConversation.size(), 10u);
    // Nothing is held out after this load, so it is the restored progress that selects c3. The
    // lesson is triggered at the end of the talk, once, although the talk was started twice.
    EXPECT_EQ(Talk(), "c3");
    EXPECT_TRUE(character->conversationsFinished[3]);
    EXPECT_EQ(Triggers(), std::vector<std::string>{"LavapassLearned"});
    EXPECT_TRUE(character->lavaPassTalkedAbout);
}

// ---- the ghost ----

class GhostTest : public CharacterLevel<GhostNPC> {
protected:
    void SetUp() override {
        CharacterLevel::SetUp();
        characterType = "GhostNPC";
        conversationCount = 5;
        characterName = "ghost_fbx";
        items = {"Coins", "SingingShell"};
        savedFields = {{"disappeared", "System.Boolean", "False", "GhostNPC"},
                       {"waitingForNumber", "System.Boolean", "False", "GhostNPC"}};
        extra = [this] {
            pad = GameObject::Create("GhostPad");
            pad->SetActive(false);
            copy = GameObject::Create("GhostCopyHolder");
            copy->SetActive(false);
        };
        // The copy is created under an inactive holder, so its controller is not active until a
        // test switches the holder on, and by then its ghost is set. The hook needs the pad and
        // the holder from extra, so extra must have run first.
        setUp = [this](GhostNPC& ghost) {
            ghost.numPad = pad;
            ghost.correctNumber = 4096;
            ghost.col = ghost.GetComponent<BoxCollider>();
            ghost.conversationItems = {"SingingShell"};
            GameObject::Create("GhostCopy", copy->transform())->AddComponent<GhostLODController>()->ghost = &ghost;
        };
    }
    // Shown the shell: the riddle is asked and the pad waits.
    void ShowShell() {
        // Sets the greeting's flag directly to save a talk. A failed ASSERT leaves only this
        // helper, not the test that called it.
        character->conversationsFinished[0] = true;
        Give("SingingShell");
        Hold("SingingShell");
        ASSERT_EQ(Talk(), "c1");
    }
    // Sends the number through the static event, as any pad would, and reads the line before a
    // frame has passed, so it is the one the number itself started. The blank that ends a shown
    // line is trimmed. A click every 25 frames then moves the talk along, and the limit of 3000
    // frames turns a stuck talk into a failed check instead of a hang. An ignored number returns
    // an empty string at once.
    std::string Enter(int number) {
        NumPadController::OnEnterPressed.Invoke(number);
        std::string started = Line();
        while (!started.empty() && started.back() == ' ') started.pop_back();
        for (int i = 0; i < 3000 && character->talking; ++i) {
            Frame(kDt);
            if (i % 25 == 24) character->OnPointerDown();
        }
        return started;
    }

    GameObject* pad = nullptr;
    GameObject* copy = nullptr;
};

TEST_F(GhostTest, TheShellTheRiddleAndTheAnswers) {
    Load();
    EXPECT_EQ(Talk(), "c0");
    EXPECT_EQ(Talk(), "c2") << "nothing shown";
    Give("SingingShell");
    Hold("SingingShell");
    EXPECT_EQ(Talk(), "c1");
    EXPECT_EQ(Triggers(), std::vector<std::string>{"ShowedSingingShell"});
    EXPECT_TRUE(pad->activeSelf());
    EXPECT_TRUE(character->waitingForNumber);

    // Pressed while the pad waits: nothing, and still ready for the answer.
    EXPECT_EQ(Talk(), "");
    EXPECT_TRUE(character->waitingForNumber);

    // Closing the pad here gives the later check its meaning: if it is active again after the
    // wrong number, the ghost has opened it anew.
    pad->SetActive(false);
    EXPECT_EQ(Enter(1234), "c4");
    EXPECT_EQ(character->numberEntered, 1234);
    EXPECT_TRUE(pad->activeSelf()) << "asked again";
    EXPECT_TRUE(character->waitingForNumber);

    // The right number ends the waiting and switches the collider off at once, while the object
    // itself stays about 3 s longer: still there after 2.9 s, gone after 3.1 s.
    EXPECT_EQ(Enter(4096), "c3");
    EXPECT_FALSE(character->waitingForNumber);
    EXPECT_TRUE(character->disappeared);
    EXPECT_FALSE(collider->enabled());
    Run(2.9f, kDt);
    EXPECT_TRUE(holder->activeSelf());
    Run(0.2f, kDt);
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_FALSE(IconOn("GhostIcon"));
    EXPECT_EQ(Triggers(), (std::vector<std::string>{"ShowedSingingShell", "GhostDisappeared"}));
}

// Even the correct number must do nothing while waitingForNumber is false, because the event is
// shared and does not say which pad sent it. With the riddle already asked, the press afterwards
// gives c4, the line that also follows a wrong number.
TEST_F(GhostTest, ANumberFromAnotherPadIsIgnored) {
    Load();
    character->conversationsFinished[0] = true;
    character->conversationsFinished[1] = true;
    EXPECT_EQ(Enter(4096), "");
    EXPECT_EQ(character->numberEntered, 0);
    EXPECT_FALSE(character->talking);
    EXPECT_EQ(Talk(), "c4") << "the ghost still waits to be asked";
}

TEST_F(GhostTest, ASaveInsideTheVanishingKeepsTheTriggerTheIconAndTheHiding) {
    Load();
    ShowShell();
    EXPECT_EQ(Enter(4096), "c3");
    // One second into the vanishing, about two remain that the reload will not play out. The saved
    // flag has to hide the ghost at once, and the trigger must be there exactly once.
    Run(1.0f, kDt);
    manager->Save();
    Load();
    EXPECT_FALSE(holder->activeSelf());
    EXPECT_FALSE(IconOn("GhostIcon"));
    EXPECT_EQ(Triggers(), (std::vector<std::string>{"ShowedSingingShell", "GhostDisappeared"}));
    // No frame runs before the check, so the copy's controller must switch the holder off while it
    // is being enabled.
    copy->SetActive(true);
    EXPECT_FALSE(copy->activeSelf()) << "the copy hides with the ghost";
}

// ---- the right hand's aim ----

TEST(PricessIKScriptTest, TurnsTheRightHandTowardTheTargetOrKeepsItWithoutADirection) {
    Engine engine;
    engine.BeginScene("Aim");
    GameObject* body = GameObject::Create("Pricess");
    auto* anim = body->AddComponent<Animator>();
    auto* aim = body->AddComponent<PricessIKScript>();
    GameObject* target = GameObject::Create("Target");
    aim->Traget = target->transform();
    engine.EndScene();
    engine.Step(0.02f);

    target->transform()->SetPosition(Vector3(0.0f, 0.0f, 5.0f));
    aim->OnAnimatorIK(0);
    EXPECT_FLOAT_EQ(anim->ikRotationWeight(AvatarIKGoal::RightHand), 1.0f);
    // Turning the forward axis by the rotation shows where the hand points. This is steadier than
    // comparing quaternions, since q and -q are the same rotation.
    const Vector3 forward = anim->ikRotation(AvatarIKGoal::RightHand) * Vector3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(forward.z, 1.0f, 1e-5f);
    target->transform()->SetPosition(Vector3(3.0f, 0.0f, 0.0f));
    aim->OnAnimatorIK(0);
    const Vector3 right = anim->ikRotation(AvatarIKGoal::RightHand) * Vector3(0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(right.x, 1.0f, 1e-5f);
    // The target now sits at the body's own position, which leaves no direction to turn toward.
    // The result must be the identity, not the turn toward +x from the call before.
    target->transform()->SetPosition(Vector3(0.0f));
    aim->OnAnimatorIK(0);
    EXPECT_EQ(anim->ikRotation(AvatarIKGoal::RightHand), kIdentityRotation);
}

}  // namespace

}  // namespace keld::test
