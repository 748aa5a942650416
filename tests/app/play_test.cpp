// `keld play` run in this process on a small level of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "app/play_fixture.h"
#include "app/play_script.h"
#include "frame/game_controller.h"
#include "platform/engine.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"
#include "progress/inventory/inventory_controller.h"

namespace keld {

// A present lying in the level: a press puts its item in the bag, shows a
// hint and hides the present.
class PlayTestGift : public Behaviour {
public:
    std::string item, title, description;
    void Give() {
        if (auto* bag = FindObjectOfType<InventoryController>()) bag->AddItem(item, 1, false);
        if (auto* hint = FindObjectOfType<HintObject>()) hint->ShowMessage(title, description);
        gameObject()->SetActive(false);
    }
};
KELD_REGISTER(PlayTestGift, Behaviour)
    .Field("item", &PlayTestGift::item)
    .Field("title", &PlayTestGift::title)
    .Field("description", &PlayTestGift::description)
    .Method("Give", &PlayTestGift::Give);

// Switches the pointer's event system off, as the game does behind a teleport's fade.
class PlayTestSwitch : public Behaviour {
public:
    void Off() {
        if (EventSystem* events = EventSystem::current()) events->SetEnabled(false);
    }
};
KELD_REGISTER(PlayTestSwitch, Behaviour).Method("Off", &PlayTestSwitch::Off);

// Glides its object along at a steady velocity.
class PlayTestDrift : public Behaviour {
public:
    Vector3 velocity{0.0f};
    void Update() override { transform()->SetPosition(transform()->position() + velocity * Time::deltaTime()); }
};
KELD_REGISTER(PlayTestDrift, Behaviour).Field("velocity", &PlayTestDrift::velocity);

// A slider of the test: a drag shows where across it went from and to (and
// whether it moved while dragged), a scroll how far it has scrolled in all.
class PlayTestSlider : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler, public IScrollHandler {
public:
    void OnBeginDrag(PointerEventData&) override { moved_ = false; }
    void OnDrag(PointerEventData& d) override { moved_ |= d.worldDelta.x > 0.0f; }
    void OnEndDrag(PointerEventData& d) override {
        Say(std::string(moved_ ? "Slid" : "Jumped") + " from " + Fixed(d.pointerPressRaycast.worldPosition.x) + " to " +
            Fixed(d.worldPosition.x));
    }
    void OnScroll(PointerEventData& d) override {
        scrolled_ += d.scrollDelta;
        Say("Scrolled " + Fixed(scrolled_.x) + " " + Fixed(scrolled_.y));
    }

private:
    static std::string Fixed(float v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", v);
        return buf;
    }
    static void Say(const std::string& text) {
        if (auto* hub = FindObjectOfType<GameController>()) hub->ShowMessage(text);
    }
    bool moved_ = false;
    Vector2 scrolled_{0.0f};
};
KELD_REGISTER(PlayTestSlider, Behaviour);

namespace {

using test::PlayResult;

class PlayLevel : public test::PlayTest {};

// The walk through the test level: every kind of transcript line, in order.
const char* kWalk = R"(# around the test level
wait 2
aim head Signpost
click one
aim remote Lever      # from here on the pointer comes from the remote
click trigger
aim remote Gift
click trigger
wait 3.5
headset off
headset on
wait 2                # the drifter glides on; it is aimed at where it is now
aim remote Drifter
click trigger
aim remote Lava
click trigger
wait 5
)";

TEST_F(PlayLevel, TheTranscriptFollowsTheWalk) {
    const PlayResult r = Play({"--script", Script("walk.txt", kWalk)});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const char* expected[] = {
        "Scene 'PlayTest' loaded",
        "Bag holds: Coins 5",
        "> wait 2",
        "Quest opened: PullTheLever",
        "Fade in 1s",
        "Fade in done",
        "> aim head Signpost",
        "> click one",
        "Message \"Welcome to the test level\"",
        "> aim remote Lever",
        "> click trigger",
        "Trigger LeverPulled",
        "Quest completed: PullTheLever",
        "Quest opened: FindTheKey",
        "> aim remote Gift",
        "> click trigger",
        "Bag: Key +1 (now 1)",
        "Hint \"Key\": \"A small key\"",
        "Quest completed: FindTheKey",
        "Message cleared",
        "Hint hidden",
        "Headset off",
        "Saved PlayTest.txt",
        "Headset on",
        "Message \"Caught\"",
        "Message \"You Died!\\nthe lava\"",
        "Player died: the lava",
        "Saved PlayTest.txt",
        "Scene 'PlayTest' loaded",
        "Application quit",
    };
    int at = 0;
    for (const char* line : expected) {
        const int found = r.Find(line, at);
        ASSERT_GE(found, 0) << "no \"" << line << "\" after line " << at << " of\n" << r.out;
        at = found + 1;
    }
    // Each input command takes one frame at 72 fps: the click lands in the
    // second frame after the two seconds of waiting, and the hint stays 3 s.
    EXPECT_TRUE(r.Has("[  2.028] Message \"Welcome to the test level\"")) << r.out;
    EXPECT_TRUE(r.Has("[  2.083] Hint \"Key\": \"A small key\"")) << r.out;
    EXPECT_TRUE(r.Has("[  5.083] Hint hidden")) << r.out;
    EXPECT_NE(r.lines.back().find("Played 'PlayTest' for 12.667 s: 912 frames at 72 fps, seed 1"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("] error: "), std::string::npos) << r.out;
}

TEST_F(PlayLevel, APausedApplicationGetsNoFramesAndQuitEndsThePlay) {
    const PlayResult r = Play({"--script", Script("pause.txt", R"(wait 1
pause
wait 3
resume
wait 0.5
quit
aim head Nowhere
)")});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(r.Has("[  1.000] Application paused")) << r.out;
    EXPECT_TRUE(r.Has("[  1.000] Saved PlayTest.txt")) << r.out;  // the save manager saves on a pause
    EXPECT_TRUE(r.Has("[  1.000] Application resumed")) << r.out;
    EXPECT_TRUE(r.Has("[  1.500] Application quit")) << r.out;
    // Nothing after the quit runs, so the unknown name is never looked up.
    EXPECT_EQ(r.Find("> aim head Nowhere"), -1) << r.out;
    EXPECT_TRUE(r.lines.back().find("Played 'PlayTest' for 1.500 s: 108 frames at 72 fps, seed 1") !=
                std::string::npos)
        << r.out;
}

TEST_F(PlayLevel, FpsChangesTheFrameRateFromItsLineOn) {
    const PlayResult r = Play({"--script", Script("fps.txt", "wait 1\nfps 10\nwait 1\naim head Signpost\nquit\n")});
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_TRUE(r.Has("[  1.000] > fps 10")) << r.out;
    // 72 frames, then 10 for the second wait and one of 0.1 s for the aim.
    EXPECT_TRUE(r.Has("[  2.100] > quit")) << r.out;
    EXPECT_TRUE(r.lines.back().find("for 2.100 s: 83 frames at 72 fps (10 at the end), seed 1") != std::string::npos)
        << r.out;
}

TEST_F(PlayLevel, ALineThatCannotRunStopsThePlayWithItsLine) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"wait 1\n\naim head Nowhere\n", ":3: there is no active object 'Nowhere' in scene 'PlayTest'"},
        // The gift hides itself once taken.
        {"aim remote Gift\nclick trigger\naim head Gift\n", ":3: there is no active object 'Gift' in scene 'PlayTest'"},
        {"aim head VRMain/TrackingSpace/CenterEyeAnchor\n",
         ":1: 'VRMain/TrackingSpace/CenterEyeAnchor' is where the head is; there is no way to look at it"},
        {"resume\n", ":1: the application is not paused"},
        {"pause\n# still paused\npause\n", ":3: the application is paused already"},
    };
    for (const Case& c : cases) {
        const std::string path = Script("bad.txt", c.script);
        const PlayResult r = Play({"--script", path});
        EXPECT_EQ(r.exit, 2) << c.script;
        EXPECT_EQ(r.err, path + c.error + "\n") << c.script;
        EXPECT_EQ(r.Find("Scene 'PlayTest' loaded"), 0) << c.script;  // it ran up to the line
    }

    // A line that is no command stops the play before anything runs.
    const std::string path = Script("typo.txt", "wait 1\naim head Signpost\njump\n");
    const PlayResult r = Play({"--script", path});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err, path +
                         ":3: unknown command 'jump' (aim, press, release, click, hold, drag, stick, "
                         "touch, lift, swipe, nod, pitch, wait, fps, headset, pause, resume, quit)\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(PlayLevel, CommandLineMistakesAndMissingContent) {
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* err;  // a part of the error
    };
    const std::string script = Script("ok.txt", "wait 1\n");
    const Case cases[] = {
        {{"extra"}, 2, "keld play: takes no arguments, only options; got 'extra'"},
        {{"--fps", "0"}, 2, "--fps must be a whole number from 1 to 1000, not '0'"},
        {{"--bogus"}, 2, "unknown option '--bogus'"},
        {{"--script", (dir / "none.txt").string()}, 2, "cannot read the script '"},
        {{"--script", script, "--interactive"}, 2, "--script and --interactive exclude each other"},
        {{}, 1, "scene 'PlayTest' has no walkthrough ("},
        {{"--scene", "Nowhere", "--script", script}, 1, "keld play: Scene 'Nowhere' couldn't be loaded"},
    };
    for (const Case& c : cases) {
        const PlayResult r = Play(c.args);
        EXPECT_EQ(r.exit, c.exit) << testing::PrintToString(c.args);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }

    // The scene's own walkthrough is played when no script is given.
    Write(dir / "content" / "walkthroughs" / "playtest.txt", "aim head Signpost\nclick one\n");
    const PlayResult own = Play({});
    ASSERT_EQ(own.exit, 0) << own.err;
    EXPECT_GE(own.Find("Message \"Welcome to the test level\""), 0) << own.out;

    const PlayResult help = Play({"--help"});
    EXPECT_EQ(help.exit, 0);
    EXPECT_NE(help.out.find("aim remote NAME"), std::string::npos);
    EXPECT_NE(help.out.find("--interactive"), std::string::npos);
}

TEST_F(PlayLevel, AtThePromptABadLineIsReportedAndThePlayGoesOn) {
    const PlayResult r = Play({"--interactive"}, "wait 1\njump\naim head Nowhere\naim head Signpost\nclick one\n");
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_NE(r.err.find("<stdin>:2: unknown command 'jump'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("<stdin>:3: there is no active object 'Nowhere' in scene 'PlayTest'"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("> "), std::string::npos);
    EXPECT_GE(r.Find("Message \"Welcome to the test level\""), 0) << r.out;
    // The end of the input quits the application.
    EXPECT_GE(r.Find("Application quit"), 0) << r.out;

    const PlayResult quit = Play({"--interactive"}, "quit\nwait 1\n");
    ASSERT_EQ(quit.exit, 0);
    EXPECT_TRUE(quit.Has("[  0.000] Application quit")) << quit.out;
    EXPECT_EQ(quit.Find("> wait 1"), -1) << quit.out;
}

// A switch above the signpost turns the event system off; the presses
// after it reach nothing, and the prompt says so. A walkthrough says nothing.
TEST_F(PlayLevel, AtThePromptAPressWhileInputIsBlockedIsExplained) {
    std::string scene = test::kPlayTestScene;
    scene.insert(scene.rfind(']'), R"(,
  {"name": "Switch", "position": [0, 3.6, 5], "components": [
      {"type": "BoxCollider", "fields": {"size": [1, 1, 0.2]}},
      {"type": "PlayTestSwitch"},
      {"type": "EventTrigger", "fields": {"triggers": [{"eventID": 2, "callback": [
          {"target": "Switch", "component": "PlayTestSwitch", "method": "Off"}]}]}}]})");
    Write(dir / "content" / "scenes" / "SwitchTest.json", scene);
    const std::string walk = "wait 1\naim head Switch\nclick one\naim head Signpost\nclick one\n";
    const PlayResult r = Play({"--scene", "SwitchTest", "--interactive"}, walk);
    ASSERT_EQ(r.exit, 0) << r.err;
    const int blocked = r.Find("Press did nothing: input is blocked (no event system takes the pointer)");
    ASSERT_GE(blocked, 0) << r.out;
    EXPECT_EQ(r.lines[static_cast<std::size_t>(blocked) - 1].substr(10), "> click one") << r.out;
    EXPECT_GT(blocked, r.Find("> aim head Signpost")) << "the switch's own press is not explained\n" << r.out;
    EXPECT_EQ(r.Find("Message \"Welcome to the test level\""), -1) << r.out;

    const PlayResult walked = Play({"--scene", "SwitchTest", "--script", Script("walk.txt", walk)});
    ASSERT_EQ(walked.exit, 0) << walked.err;
    EXPECT_EQ(walked.out.find("Press did nothing"), std::string::npos) << walked.out;
}

TEST_F(PlayLevel, AHeldPadTurnsTheRigAndAimingAllowsForTheTurn) {
    const PlayResult r = Play({"--script", Script("turn.txt", R"(aim head Signpost
hold right 0.6
click one
aim head Lever
click one
)")});
    ASSERT_EQ(r.exit, 0) << r.err;
    // Turned away, the head no longer points at the signpost; aimed again
    // from the turned rig, it hits the lever.
    EXPECT_EQ(r.Find("Message \"Welcome to the test level\""), -1) << r.out;
    EXPECT_GE(r.Find("Trigger LeverPulled"), 0) << r.out;
}

// The test level with a slider above the signpost, and a mark 1.5 to its right.
std::string SliderLevel() {
    std::string scene = test::kPlayTestScene;
    const std::size_t end = scene.rfind("]}");
    scene.insert(end, R"(,
  {"name": "Slider", "position": [0, 4, 5], "components": [
      {"type": "BoxCollider", "fields": {"size": [4, 0.5, 0.2]}},
      {"type": "PlayTestSlider"}]},
  {"name": "SliderMark", "position": [1.5, 4, 4.9]})");
    return scene;
}

TEST_F(PlayLevel, AWalkthroughDragsScrollsAndSwipes) {
    Write(dir / "content" / "scenes" / "SliderTest.json", SliderLevel());
    const PlayResult r = Play({"--scene", "SliderTest", "--script", Script("slide.txt", R"(wait 2
aim head Slider
drag SliderMark
stick 0 0.5
stick 0 0
touch 0 0
swipe 0 1.5
aim remote Slider
drag SliderMark 0.25
)")});
    ASSERT_EQ(r.exit, 0) << r.err;
    const int headDrag = r.Find("Message \"Slid from 0.00 to 1.50\"");
    EXPECT_GE(headDrag, 0) << r.out;
    const int scrolled = r.Find("Message \"Scrolled 0.00 2.00\"", headDrag);
    EXPECT_GT(scrolled, headDrag) << "the stick's half, then the swipe's 1.5\n" << r.out;
    EXPECT_GT(r.Find("Message \"Slid from 0.00 to 1.50\"", scrolled), scrolled) << "the remote drags too\n" << r.out;
}

using Walkthrough = test::PlayTest;

TEST_F(Walkthrough, TheSameScriptGivesTheSameTranscriptByteForByte) {
    const std::string path = Script("walk.txt", kWalk);
    const PlayResult first = Play({"--script", path, "--log"}, "", "data1");
    const PlayResult second = Play({"--script", path, "--log"}, "", "data2");
    ASSERT_EQ(first.exit, 0) << first.err;
    EXPECT_GT(first.lines.size(), 40u);
    EXPECT_EQ(first.out, second.out);
}

}  // namespace
}  // namespace keld
