// The conversation engine: the press, the four steps and their timing, the
// items given and taken, resuming after a disable or a reload, and the
// static-event subscriptions.
#include "progress/characters/npc.h"

#include <gtest/gtest.h>

#include "frame/vr_waypoint1.h"
#include "platform/log.h"
#include "progress/characters/conversation_fixture.h"

namespace keld {

namespace test {

// The smallest talker that uses the engine. A conversation is chosen only when no progress is
// kept; otherwise the kept number is resumed, whatever nextConversation says. A conversation that
// did not complete is neither finished nor counted, but talking is still cleared at the end, so
// the next press can start again.
Routine TestTalker::AdvanceDialog() {
    if (saveConversation.empty()) saveConversationNumber = nextConversation;
    const int number = saveConversationNumber;
    co_yield HandleConversation(number);
    if (ConversationCompleted()) {
        FinishConversation(number);
        ++ended;
    }
    talking = false;
}

}  // namespace test

KELD_REGISTER(test::TestTalker, NPC)
    .Field("nextConversation", &test::TestTalker::nextConversation)
    .Field("ended", &test::TestTalker::ended);

namespace test {
namespace {

// Text without a voice takes 0.05 s a letter and then pauses for as long again: 5 s and 5 s here,
// so the line is cleared at 10 s.
const std::string k100 = std::string(99, 'a') + ".";  // 100 letters, no blank

using NPCTest = ConversationFixture;

TEST_F(NPCTest, LineTimingFollowsTheClipOrTheTextAndAClickCutsOnlyThePause) {
    struct Case {
        const char* name;
        bool clip;          // an 8 s voice, else 100 letters without one
        float clickAt;      // seconds after the press; 0 for none
        float lineEnds;     // when the line is cleared
        bool replyAtOnce;   // the reply shows without another click
    };
    // The text is said until 5 s and the clip plays until 8 s; both pauses end at 10 s. Clicks at
    // 3 s and 4 s therefore fall into the speech and change nothing, while those at 7 s and 9 s
    // end the line there. Only with a clip does that click bring the reply too.
    const std::vector<Case> cases = {
        {.name = "text, no click", .clip = false, .clickAt = 0.0f, .lineEnds = 10.0f, .replyAtOnce = false},
        {.name = "text, click in the pause", .clip = false, .clickAt = 7.0f, .lineEnds = 7.0f, .replyAtOnce = false},
        {.name = "text, click while it is said",
         .clip = false,
         .clickAt = 3.0f,
         .lineEnds = 10.0f,
         .replyAtOnce = false},
        {.name = "clip, no click", .clip = true, .clickAt = 0.0f, .lineEnds = 10.0f, .replyAtOnce = false},
        {.name = "clip, click in the pause", .clip = true, .clickAt = 9.0f, .lineEnds = 9.0f, .replyAtOnce = true},
        {.name = "clip, click while it plays", .clip = true, .clickAt = 4.0f, .lineEnds = 10.0f, .replyAtOnce = false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogArray line = Line(c.clip ? "Listen." : k100, {"Fine."});
        if (c.clip) line.hostSpeakClip = Clip(8.0f);
        Build({Talk({line})});
        Press();
        EXPECT_FALSE(Shown().empty());
        EXPECT_TRUE(anim->GetBool("Talking"));
        for (float t = kDt; t < 11.0f; t += kDt) {
            Frame(kDt);
            // Half a step to either side picks the one frame nearest to the wanted time, since the
            // summed floats seldom hit it exactly. The 0.05 s margins below keep the checks away
            // from the moment of the change for the same reason.
            if (c.clickAt > 0 && std::abs(t - c.clickAt) < kDt / 2) Press();
            if (t < c.lineEnds - 0.05f) {
                ASSERT_FALSE(Shown().empty()) << "at " << t;
            }
            if (t > c.lineEnds + 0.05f) {
                ASSERT_TRUE(Shown().empty()) << "at " << t;
                break;
            }
            // With a voice the mouth stops with the clip; without, it goes on through the pause.
            if (c.clip && t > 8.05f && t < c.lineEnds - 0.05f) {
                ASSERT_FALSE(anim->GetBool("Talking"));
            }
            if (!c.clip && t < c.lineEnds - 0.05f) {
                ASSERT_TRUE(anim->GetBool("Talking"));
            }
        }
        Wait(0.1f);
        EXPECT_EQ(!Reply().empty(), c.replyAtOnce);
        if (c.clip) {
            EXPECT_EQ(voice->history().size(), 1u);
        }
    }
}

TEST_F(NPCTest, FirstLineNeedsNoClickAndLaterOnesWaitForOne) {
    Build({Talk({Line("One"), Line("Two"), Line("Three")})});
    Press();
    EXPECT_EQ(Shown(), "One ");
    Wait(1.0f);  // 3 letters: 0.15 s and a pause of 0.15 s
    EXPECT_EQ(Shown(), "");
    Wait(5.0f);
    EXPECT_EQ(Shown(), "") << "the second line waits for a click";
    // The waiting conversation notices the click when it next runs, so a frame has to pass before
    // the new line can be read.
    Press();
    Frame(kDt);
    EXPECT_EQ(Shown(), "Two ");
    Wait(1.0f);
    EXPECT_EQ(Shown(), "");
    Press();
    Frame(kDt);
    EXPECT_EQ(Shown(), "Three ");
    Wait(1.0f);
    // Without a reply the last line needs no closing click: its pause ends the conversation, sets
    // the flag and drops the kept progress.
    EXPECT_FALSE(talker->talking);
    EXPECT_EQ(talker->ended, 1);
    EXPECT_TRUE(talker->conversationsFinished[0]);
    EXPECT_TRUE(talker->saveConversation.empty());
}

// Only letters count toward the length, and the break comes once they exceed it. Three words of
// ten letters make 30 and stay together, although the blanks bring the text to 32; one letter more
// makes 31 and breaks after that word. Each word gets a blank behind it, so even an empty text
// gives one, and a double blank is kept.
TEST_F(NPCTest, SpliceTextBreaksAfterTheWordThatPassesTheLength) {
    struct Case {
        std::string in, out;
    };
    const std::vector<Case> cases = {
        {"Hi there you", "Hi there you "},
        {std::string(10, 'a') + " " + std::string(10, 'b') + " " + std::string(10, 'c'),
         std::string(10, 'a') + " " + std::string(10, 'b') + " " + std::string(10, 'c') + " "},
        {std::string(10, 'a') + " " + std::string(10, 'b') + " " + std::string(11, 'c') + " d",
         std::string(10, 'a') + " " + std::string(10, 'b') + " " + std::string(11, 'c') + " \nd "},
        {std::string(31, 'x'), std::string(31, 'x') + " \n"},
        {"", " "},
        {"two  blanks", "two  blanks "},
    };
    for (const Case& c : cases) EXPECT_EQ(NPC::SpliceText(c.in, 30), c.out) << c.in;
}

// The line is over at 1.1 s and the first reward starts then, the others at 4.1 s and 7.1 s. The
// last one is followed by its own 3 s as well, so the step is marked finished only after about
// 10.1 s.
TEST_F(NPCTest, RewardsFlyIntoTheBagOneEveryThreeSeconds) {
    DialogArray give = Line("Take these.");
    give.rewardItems = {"Shell", "Feather", "Pearl"};
    Build({Talk({give, Line("Bye")})});
    Press();
    Wait(1.2f);  // 11 letters: 0.55 s, pause 0.55 s
    EXPECT_EQ(Count("Shell"), 1) << "added when its flight starts";
    EXPECT_EQ(Count("Feather"), 0);
    Wait(3.0f);
    EXPECT_EQ(Count("Feather"), 1);
    EXPECT_EQ(Count("Pearl"), 0);
    Wait(3.0f);
    EXPECT_EQ(Count("Pearl"), 1);
    EXPECT_FALSE(talker->saveConversation[0].finishedRewardItems);
    Wait(3.0f);
    EXPECT_TRUE(talker->saveConversation[0].finishedRewardItems);
    // What flies is a real object under the item's holder in the world. It must be marked as in
    // the bag, or the item would exist in both places.
    Transform* holder = talker->worldItems->transform()->Find("ShellWLOD");
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(holder->GetChild(0)->gameObject()->GetComponent<BasicWorldItem>()->inInventory);
}

// The line ends at 0.7 s. The key costs no time, so the coins take off at once and leave the bag
// about 1 s later: still 250 at 1.3 s, and 250 - 200 = 50 at 1.9 s. The feather follows, and each
// item really taken plays one sound.
TEST_F(NPCTest, TakesTheCoinValueAndSkipsAnItemNotHeld) {
    DialogArray take = Line("Pay up.");
    take.takenItems = {"Key", "Coins", "Feather"};
    take.coinsValue = 200;
    Build({Talk({take})});
    bag->AddItem("Coins", 250, false);
    bag->AddItem("Feather", false);
    Press();
    Wait(0.8f);  // the line: 0.35 s and its pause
    EXPECT_EQ(talker->takenItemClip ? voice->history().size() : 0u, 0u);
    Wait(0.5f);
    EXPECT_EQ(Count("Coins"), 250) << "the key is not held: skipped without a wait, the coins fly for 1 s";
    EXPECT_TRUE(GameObject::Find("CoinsModel(Clone)") || GameObject::Find("CoinsModel")) ;
    Wait(0.6f);
    EXPECT_EQ(Count("Coins"), 50);
    EXPECT_EQ(voice->history().size(), 1u);
    Wait(1.0f);
    EXPECT_EQ(Count("Feather"), 0);
    EXPECT_EQ(voice->history().size(), 2u);
    Wait(3.0f);
    EXPECT_FALSE(talker->talking);
    EXPECT_EQ(bag->inventoryItems[3].numberOfItems, 0);
}

TEST_F(NPCTest, WaypointClickClearsTheReplyButNotTheLine) {
    Build({Talk({Line(k100, {"That is a long story to listen to, my friend."})})});
    Press();
    EXPECT_EQ(VRWaypoint1::onwaypointClick.HasListeners(), true);
    VRWaypoint1::onwaypointClick.Invoke();
    EXPECT_FALSE(Shown().empty());
    EXPECT_FALSE(VRWaypoint1::onwaypointClick.HasListeners()) << "the reply clearing unsubscribes itself";
    Press();
    // The 100 letters are said for 5 s, so at 6 s the next click lands in the pause and can cut
    // it.
    Wait(6.0f);
    Press();  // the pause is cut, then the reply waits for one more click
    Wait(0.1f);
    Press();
    Wait(0.2f);
    ASSERT_FALSE(Reply().empty());
    VRWaypoint1::onwaypointClick.Invoke();
    EXPECT_TRUE(Reply().empty());
}

TEST_F(NPCTest, OfferingAnItemItCaresAboutMidConversationOnlyShowsTheBusyMessage) {
    Build({Talk({Line("One"), Line("Two")})});
    talker->conversationItems = {"Shell"};
    bag->AddItem("Shell", false);
    Press();
    Wait(1.0f);
    bag->currentlySelectedItem = bag->inventoryItems[1].itemSceneObject;
    // With no game script the message cannot appear and a log entry takes its place, which is how
    // the test sees that the press was treated as an offer and not as the click for the second
    // line.
    talker->gameScript = nullptr;
    Press();
    EXPECT_TRUE(LogContains("the busy message is not shown"));
    EXPECT_EQ(Shown(), "") << "the offer did not advance the conversation";
}

TEST_F(NPCTest, PressOutOfReachDoesNothingAndTheCharacterLooksAtTheCamera) {
    // The limit is strict: at exactly 5 units a press is already too far. Looking at the camera
    // does not depend on it.
    cam->transform()->localPosition = Vector3(0.0f, 0.0f, -5.0f);  // exactly at reach: not below it
    Press();
    EXPECT_FALSE(talker->talking);
    Frame(kDt);
    EXPECT_FLOAT_EQ(anim->lookAtWeight(), 0.8f);
    EXPECT_EQ(anim->lookAtPosition(), cam->transform()->position());
}

// The first exchange is complete and the second was cut in the middle. Its line is cleared, but
// talking stays true and the progress is kept, so the next press goes back to the start of that
// line, not to the first one.
TEST_F(NPCTest, DisabledMidLineResumesThereWithoutAClick) {
    Build({Talk({Line("First"), Line(k100, {"Ok"})})});
    Press();
    Wait(1.0f);
    Press();
    Wait(1.0f);  // inside the second line
    talker->gameObject()->SetActive(false);
    EXPECT_TRUE(talker->talking);
    EXPECT_TRUE(talker->disabledWhileTalking);
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(talker->advanceIcon->enabled);
    talker->gameObject()->SetActive(true);
    Frame(kDt);
    Press();
    EXPECT_TRUE(talker->startAdvanceSequence);
    EXPECT_FALSE(Shown().empty()) << "the line comes again at once";
    EXPECT_EQ(talker->saveConversation.size(), 2u);
    EXPECT_TRUE(talker->saveConversation[0].finishedTakenItems);
}

// A wrong number must not leave talking set, or the later press would count as a click in a
// conversation that does not exist.
TEST_F(NPCTest, ContentFaultsStopTheConversationAndLeaveTheCharacterReady) {
    talker->nextConversation = 4;  // there is no conversation 4
    Press();
    Frame(kDt);
    EXPECT_TRUE(LogContains("there is no conversation 4"));
    EXPECT_FALSE(talker->talking);
    talker->nextConversation = 0;
    Press();
    EXPECT_EQ(Shown(), "Hello there ");
}

// ---- saved and resumed ----

class NPCSaveTest : public ConversationFixture {
protected:
    void SetUp() override {
        // Set before the base SetUp, so that what it builds already has the save manager.
        withSaveManager = true;
        ConversationFixture::SetUp();
    }
    // The headset's pause writes the file; then the level comes back from it.
    void SaveAndReload() {
        engine->Pause(true);
        engine->Pause(false);
        // Without arguments the conversations given last are used again, so the saved progress
        // still fits them.
        Build();
    }
};

TEST_F(NPCSaveTest, SaveInsideTheRewardWaitGivesNoRewardTwice) {
    DialogArray give = Line("Take these.", {"Thanks"});
    give.rewardItems = {"Shell", "Feather", "Pearl"};
    Build({Talk({give})});
    Press();
    // At 5.2 s two rewards have been given, at 1.1 s and 4.1 s, and the third is due at 7.1 s. The
    // saved count of 2 makes the resumed step begin with the pearl.
    Wait(1.2f + 3.0f + 1.0f);  // inside the wait after the second reward
    ASSERT_EQ(Count("Feather"), 1);
    SaveAndReload();
    EXPECT_EQ(talker->itemsDoneInStep, 2);
    Press();
    Wait(3.5f);
    EXPECT_EQ(Count("Shell"), 1);
    EXPECT_EQ(Count("Feather"), 1);
    EXPECT_EQ(Count("Pearl"), 1);
    EXPECT_TRUE(talker->saveConversation[0].finishedRewardItems);
}

TEST_F(NPCSaveTest, SaveBetweenTheRemovalsOfOneStepTakesEachItemOnce) {
    DialogArray take = Line("Hand them over.");
    take.takenItems = {"Shell", "Feather"};
    Build({Talk({take, Line("Good.")})});
    // Two of each, so that a second taking would show as 0 and not be hidden by an item that is
    // already gone.
    bag->AddItem("Shell", 2, false);
    bag->AddItem("Feather", 2, false);
    Press();
    // The line ends at 1.5 s and the shell is removed at about 2.5 s, so at 2.7 s the feather has
    // started but is still counted. It has to fly again after the reload.
    Wait(1.6f + 1.1f);  // the shell is gone, the feather in flight
    ASSERT_EQ(Count("Shell"), 1);
    ASSERT_EQ(Count("Feather"), 2);
    SaveAndReload();
    Press();
    Wait(3.0f);
    EXPECT_EQ(Count("Shell"), 1);
    EXPECT_EQ(Count("Feather"), 1);
}

TEST_F(NPCSaveTest, SaveInsideTheTrailingWaitTakesNothingAgain) {
    DialogArray take = Line("Hand them over.");
    take.takenItems = {"Coins"};
    take.coinsValue = 200;
    Build({Talk({take, Line("Good.")})});
    bag->AddItem("Coins", 500, false);
    Press();
    // The coins go at about 2.5 s and the step waits on after that, so at 3.1 s it is not yet
    // finished though nothing is left to take. Paying a second time would bring the count from 300
    // to 100.
    Wait(1.6f + 1.5f);  // taken, and inside the last second
    ASSERT_EQ(Count("Coins"), 300);
    SaveAndReload();
    ASSERT_EQ(Count("Coins"), 300);
    Press();
    Wait(3.0f);
    EXPECT_EQ(Count("Coins"), 300);
    EXPECT_TRUE(talker->saveConversation.size() == 2 && talker->saveConversation[0].finishedTakenItems);
}

TEST_F(NPCSaveTest, ProgressThatDoesNotFitTheConversationIsDroppedAndFlagsArePadded) {
    Build({Talk({Line("One"), Line("Two")})});
    Press();
    Wait(1.0f);
    SaveAndReload();  // one conversation of two exchanges under way
    ASSERT_EQ(talker->saveConversation.size(), 2u);
    // The saved progress has two exchanges and conversation 0 now has one, so resuming could point
    // past its end. The flags were saved for a single conversation and are extended to the two
    // there are now.
    Build({Talk({Line("Only")}), Talk({Line("Other")})});  // content changed before this load
    EXPECT_TRUE(LogContains("does not fit conversation 0"));
    EXPECT_TRUE(talker->saveConversation.empty());
    EXPECT_EQ(talker->conversationsFinished.size(), 2u);
    Press();
    EXPECT_EQ(Shown(), "Only ");
}

// ---- static events ----

TEST_F(NPCTest, SubscriptionsAreMadeOnceAndEndWithTheCharacter) {
    // The events are static and outlive the character and its scene, so a listener left behind
    // would be called on a destroyed object. Repeated presses, disabling the component and
    // disabling the whole object are the ways a second copy could be added or one be left over.
    Build({Talk({Line("One"), Line("Two")})});
    int others = 0;
    const int id = VRWaypoint1::onwaypointClick.AddListener([&others] { ++others; });
    for (int i = 0; i < 5; ++i) Press();
    talker->SetEnabled(false);
    talker->SetEnabled(true);
    for (int i = 0; i < 5; ++i) Press();
    talker->gameObject()->SetActive(false);
    talker->gameObject()->SetActive(true);
    Press();
    // One listener of the character's at most, whatever the presses: the
    // reply clearing removes one copy, and none is left.
    VRWaypoint1::onwaypointClick.RemoveListener(id);
    // The test's own listener is gone by now, so this tells about the character alone. The one
    // call that follows must empty the event; a second copy would still be there.
    EXPECT_TRUE(VRWaypoint1::onwaypointClick.HasListeners());
    VRWaypoint1::onwaypointClick.Invoke();
    EXPECT_FALSE(VRWaypoint1::onwaypointClick.HasListeners());
    // The load announcement reaches it once, and not while it is disabled.
    KeldSaveManager::OnKeldLoaded.Invoke();
    EXPECT_EQ(talker->loaded, 1);
    Press();
    talker->gameObject()->SetActive(false);
    EXPECT_FALSE(VRWaypoint1::onwaypointClick.HasListeners()) << "the disable step ends it";
    KeldSaveManager::OnKeldLoaded.Invoke();
    EXPECT_EQ(talker->loaded, 1);
    talker->gameObject()->SetActive(true);
    // This press subscribes the character again, so the unloading below has a live listener to
    // remove.
    Press();

    // After the scene is unloaded nothing of the character is called.
    engine->BeginScene("Empty");
    engine->EndScene();
    Frame(kDt);
    EXPECT_FALSE(VRWaypoint1::onwaypointClick.HasListeners());
    VRWaypoint1::onwaypointClick.Invoke();
    KeldSaveManager::OnKeldLoaded.Invoke();
    // The counting listener was removed before the first click was announced, so it must not have
    // been called.
    EXPECT_EQ(others, 0);
}

}  // namespace
}  // namespace test
}  // namespace keld
