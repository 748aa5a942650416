/*
 * Drives a simulated headset through its script object and checks what game code then reads from
 * it. A test sets poses, buttons, sticks or connections on Headset::Script(), advances the engine
 * with Frame() or Step(), and reads the result through HeadsetInput, Headset, the presence events
 * or a driven transform. Input reads change at the next sample, so the frame between a scripted
 * change and its check is essential. Calls that name no controller work on the active one, which
 * shifts as remotes connect, disconnect or are chosen.
 */
#include "platform/headset.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace keld {
namespace {

using HeadsetTest = test::EngineTest;
using B = HeadsetButton;
using C = HeadsetController;

TEST_F(HeadsetTest, HeadPitchFollowsItsTimedSamplesAndKeepsTheYaw) {
    engine->BeginScene("Input");
    engine->EndScene();
    HeadsetScript& script = Headset::Script();
    script.SetHeadPose(Vector3(0.0f), Euler(10.0f, 90.0f, 0.0f));
    // This step samples the starting pose, so the pitch script below sets out from 10 degrees.
    engine->Step(0.1f);
    script.ScriptHeadPitch({{0.2f, 50.0f}, {0.4f, -10.0f}});
    // Angles above 180 are brought to the negative side, so that a pitch read as 350 compares as
    // -10.
    auto pitch = [] {
        const float x = EulerAngles(Headset::headRotation()).x;
        return x > 180.0f ? x - 360.0f : x;
    };
    // The first step after scripting reads time 0, not 0.1. The values run straight between
    // samples: 30 is halfway from 10 to 50, and 20 is halfway from 50 to -10. After the last
    // sample the pitch holds.
    const float expected[] = {10.0f, 30.0f, 50.0f, 20.0f, -10.0f, -10.0f};  // at 0, 0.1, ... 0.5 s
    for (float want : expected) {
        engine->Step(0.1f);
        EXPECT_NEAR(pitch(), want, 0.01f);
        EXPECT_NEAR(EulerAngles(Headset::headRotation()).y, 90.0f, 0.01f) << "the yaw stays";
    }
    // The script ends by itself once its last sample is reached.
    EXPECT_FALSE(script.headPitchScripted());

    // Out of order or not finite: refused, the head stays.
    script.ScriptHeadPitch({{0.5f, 20.0f}, {0.2f, 40.0f}});
    // Both refused calls must leave no script behind, or the next step would move the head from
    // -10.
    script.ScriptHeadPitch({{0.5f, std::nanf("")}});
    EXPECT_FALSE(script.headPitchScripted());
    engine->Step(0.1f);
    EXPECT_NEAR(pitch(), -10.0f, 0.01f);
    EXPECT_TRUE(LogContains("head pitch samples need finite values in time order"));

    // A pose set by hand ends a pitch script still running.
    script.ScriptHeadPitch({{1.0f, 60.0f}});
    // This step starts the script at time 0 from -10. Were it still running after the next 0.5 s,
    // the pitch would be 25, halfway to 60, and not the 0 set by hand.
    engine->Step(0.1f);
    script.SetHeadPose(Vector3(0.0f), kIdentityRotation);
    engine->Step(0.5f);
    EXPECT_NEAR(pitch(), 0.0f, 0.01f);
}

TEST_F(HeadsetTest, ButtonStatesFollowTheScriptFrameByFrame) {
    engine->BeginScene("Input");
    engine->EndScene();
    HeadsetScript& script = Headset::Script();
    // The first row scripts nothing, which gives the remote a frame to show as connected before
    // the first press.
    script.Connect(C::RightRemote);

    struct Row {
        const char* script;  // P press, R release, in order, before the frame
        // held is the state at the end of the script, while down and up tell whether such a change
        // happened since the last frame. So "PR" from a free button gives held false with both
        // down and up true.
        bool held, down, up;
    };
    const Row rows[] = {
        {.script = "", .held = false, .down = false, .up = false},
        {.script = "P", .held = true, .down = true, .up = false},   // down for exactly one frame
        {.script = "", .held = true, .down = false, .up = false},   // then held
        {.script = "R", .held = false, .down = false, .up = true},  // up for one frame
        {.script = "", .held = false, .down = false, .up = false},
        {.script = "PR", .held = false, .down = true, .up = true},  // a click between two frames: down and up together
        {.script = "", .held = false, .down = false, .up = false},
        {.script = "P", .held = true, .down = true, .up = false},
        {.script = "RP", .held = true, .down = true, .up = true},   // released and pressed again
        {.script = "P", .held = true, .down = false, .up = false},  // pressing a held button changes nothing
        {.script = "R", .held = false, .down = false, .up = true},
        {.script = "R", .held = false, .down = false, .up = false},  // releasing a free button changes nothing
    };
    int frame = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE("frame " + std::to_string(frame++) + " after \"" + r.script + "\"");
        // The whole string is applied before one Frame(), so all its changes fall into the same
        // sample.
        for (const char* c = r.script; *c; ++c) {
            if (*c == 'P') script.Press(B::Trigger);
            else script.Release(B::Trigger);
        }
        Frame();
        EXPECT_EQ(HeadsetInput::Get(B::Trigger), r.held);
        EXPECT_EQ(HeadsetInput::GetDown(B::Trigger), r.down);
        EXPECT_EQ(HeadsetInput::GetUp(B::Trigger), r.up);
        // Trigger is the only button scripted here, so Any must report the same downs.
        EXPECT_EQ(HeadsetInput::GetDown(B::Any), r.down);
        EXPECT_FALSE(HeadsetInput::GetDown(B::One)) << "other buttons stay untouched";
    }
}

// The active controller may change while a button is down (a remote is
// connected, or chosen): the release still frees the button where it is held.
TEST_F(HeadsetTest, AReleaseFreesTheButtonOnEveryControllerHoldingIt) {
    engine->BeginScene("Input");
    engine->EndScene();
    HeadsetScript& script = Headset::Script();
    struct Case {
        const char* name;
        // Both changes make a remote active while the head still holds the button, so a release
        // sent to the active controller alone would leave it stuck.
        std::function<void()> between;  // after the press on the head, before the release
    };
    const Case cases[] = {
        {"a remote connected", [&] { script.Connect(C::LeftRemote); }},
        {"another controller chosen", [&] {
             script.Connect(C::RightRemote);
             script.SetActiveController(C::RightRemote);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no remotes and no chosen controller, which makes the head's pad
        // active and the target of the unnamed press.
        script.Disconnect(C::Remotes);
        script.SetActiveController(C::None);
        Frame();
        script.Press(B::One);
        Frame();
        // The case means nothing unless the head really holds the button, so the test stops here
        // if it does not.
        ASSERT_TRUE(HeadsetInput::Get(B::One, C::Touch));
        c.between();
        Frame();
        // No controller is named, and by now the active one is a remote that never had this button
        // pressed.
        script.Release(B::One);
        Frame();
        EXPECT_FALSE(HeadsetInput::Get(B::One, C::Touch));
        EXPECT_TRUE(HeadsetInput::GetUp(B::One, C::Touch));
        // Without remotes the head is active again, even where the right remote was chosen. The
        // press therefore lands on it, and gives a down only if the earlier release really freed
        // the button.
        script.Disconnect(C::Remotes);
        script.Press(B::One);
        Frame();
        EXPECT_TRUE(HeadsetInput::GetDown(B::One, C::Touch)) << "a later press gives a down again";
        // Frees the button again, so the next case does not begin with it held.
        script.Release(B::One);
        Frame();
    }
    // A release named for one controller frees it there only.
    script.Connect(C::LeftRemote);
    script.Press(B::Trigger, C::LeftRemote);
    // Both controllers hold the trigger and every call names its target, so the result does not
    // depend on which one is active.
    script.Press(B::Trigger, C::Touch);
    Frame();
    script.Release(B::Trigger, C::LeftRemote);
    Frame();
    EXPECT_FALSE(HeadsetInput::Get(B::Trigger, C::LeftRemote));
    EXPECT_TRUE(HeadsetInput::Get(B::Trigger, C::Touch));
}

TEST_F(HeadsetTest, SticksAndTouchPadsReadAsScriptedOnConnectedControllers) {
    engine->BeginScene("Input");
    engine->EndScene();
    HeadsetScript& script = Headset::Script();
    script.SetStick(Vector2(0.5f, -2.0f));  // the head's pad is active: clamped to -1..1
    script.Touch(Vector2(3.0f, 4.0f));
    // The script already holds the new stick value, but reads keep the old one until a frame
    // samples it.
    EXPECT_EQ(HeadsetInput::GetStick(), Vector2(0.0f)) << "seen from the next sample";
    Frame();
    EXPECT_EQ(HeadsetInput::GetStick(), Vector2(0.5f, -1.0f));
    EXPECT_TRUE(HeadsetInput::IsTouching());
    EXPECT_EQ(HeadsetInput::GetTouchPosition(), Vector2(3.0f, 4.0f)) << "touch positions are not bounded";

    // The remote becomes active: it has its own stick and pad.
    script.Connect(C::LeftRemote);
    // Each axis is treated on its own: the one that is not a number becomes 0, and 0.25 is kept.
    script.SetStick(Vector2(std::nanf(""), 0.25f));
    Frame();
    EXPECT_EQ(HeadsetInput::GetStick(), Vector2(0.0f, 0.25f));
    // The finger put down earlier stays on the head's pad and does not move to the newly active
    // remote.
    EXPECT_FALSE(HeadsetInput::IsTouching());
    EXPECT_TRUE(HeadsetInput::IsTouching(C::Touch));
    // This touch goes to the remote, which is gone before the next sample. The position read
    // further down must therefore be the head's own (3, 4) and not (1, 1).
    script.Touch(Vector2(1.0f, 1.0f));
    script.Disconnect(C::LeftRemote);
    Frame();
    EXPECT_EQ(HeadsetInput::GetStick(C::LeftRemote), Vector2(0.0f)) << "a disconnected remote reads zero";
    EXPECT_FALSE(HeadsetInput::IsTouching(C::LeftRemote));
    EXPECT_EQ(HeadsetInput::GetTouchPosition(), Vector2(3.0f, 4.0f));
    script.Lift();  // every finger
    // Reconnecting shows that the remote does not bring back the touch it had when it was
    // disconnected.
    script.Connect(C::LeftRemote);
    Frame();
    EXPECT_FALSE(HeadsetInput::IsTouching(C::Touch));
    EXPECT_FALSE(HeadsetInput::IsTouching(C::LeftRemote));
    EXPECT_EQ(HeadsetInput::GetTouchPosition(C::Touch), Vector2(0.0f));
}

TEST_F(HeadsetTest, ActiveControllerConnectionsAndPoses) {
    engine->BeginScene("Controllers");
    engine->EndScene();
    HeadsetScript& script = Headset::Script();
    Frame();
    // The head's own pad counts as a controller, connected from the start and active while there
    // is no remote.
    EXPECT_EQ(HeadsetInput::GetConnectedControllers(), C::Touch);
    EXPECT_EQ(HeadsetInput::GetActiveController(), C::Touch);

    script.Connect(C::RightRemote);
    script.SetRemotePose(C::RightRemote, {0.2f, -0.3f, 0.4f}, Euler(0, 90, 0));
    EXPECT_FALSE(HeadsetInput::IsControllerConnected(C::RightRemote)) << "shows at the next sample";
    Frame();
    EXPECT_TRUE(HeadsetInput::IsControllerConnected(C::RightRemote));
    // A mask of several controllers counts as connected when one of them is: the left remote is
    // still missing here.
    EXPECT_TRUE(HeadsetInput::IsControllerConnected(C::Remotes));
    EXPECT_FALSE(HeadsetInput::IsControllerConnected(C::LeftRemote));
    EXPECT_EQ(HeadsetInput::GetActiveController(), C::RightRemote);
    EXPECT_EQ(HeadsetInput::GetLocalControllerPosition(C::RightRemote), Vector3(0.2f, -0.3f, 0.4f));
    // A yaw of 90 degrees turns forward into right. The length of the difference allows for
    // rounding in the rotation.
    EXPECT_NEAR(glm::length(HeadsetInput::GetLocalControllerRotation(C::RightRemote) * kForward - kRight), 0.0f, 1e-5f);
    EXPECT_EQ(HeadsetInput::GetLocalControllerPosition(C::LeftRemote), Vector3(0.0f)) << "not connected";

    script.Connect(C::LeftRemote);
    Frame();
    EXPECT_EQ(HeadsetInput::GetActiveController(), C::LeftRemote) << "left before right";
    // An explicit choice overrides the automatic one, which would stay with the left remote.
    script.SetActiveController(C::RightRemote);
    Frame();
    EXPECT_EQ(HeadsetInput::GetActiveController(), C::RightRemote);

    // Presses land on the controller they name; reads default to the active one.
    script.Press(B::One, C::Touch);
    script.Press(B::Trigger);
    Frame();
    // The default read looks at the right remote, and One was pressed on the head only.
    EXPECT_FALSE(HeadsetInput::GetDown(B::One));
    EXPECT_TRUE(HeadsetInput::GetDown(B::One, C::Touch));
    EXPECT_TRUE(HeadsetInput::Get(B::Trigger, C::RightRemote));
    EXPECT_FALSE(HeadsetInput::Get(B::Trigger, C::LeftRemote));
    // Masks combine on both sides: it is enough that one of the buttons is held on one of the
    // controllers.
    EXPECT_TRUE(HeadsetInput::Get(B::Trigger | B::One, C::All));

    // Losing the chosen remote falls back to the automatic choice and its buttons go quiet.
    script.Disconnect(C::RightRemote);
    Frame();
    EXPECT_EQ(HeadsetInput::GetActiveController(), C::LeftRemote);
    EXPECT_FALSE(HeadsetInput::Get(B::Trigger, C::RightRemote));
    // All includes the head's pad, so nothing is left to be active and the next unnamed press has
    // no target. It is logged and otherwise has no effect to check.
    script.Disconnect(C::All);
    Frame();
    EXPECT_EQ(HeadsetInput::GetActiveController(), C::None);
    EXPECT_FALSE(HeadsetInput::Get(B::Any));
    script.Press(B::One);
    EXPECT_TRUE(LogContains("no controller to press a button on"));
}

TEST_F(HeadsetTest, RemovingTheHeadsetIsAnnouncedOnce) {
    engine->BeginScene("Presence");
    engine->EndScene();
    std::vector<std::string> heard;
    // The ids are kept because the listeners capture the local list by reference. They must be
    // removed before the test returns, or a later event would write to a list that is gone.
    const int removed = HeadsetEvents::HeadsetRemoved.AddListener([&] { heard.push_back("removed"); });
    const int putOn = HeadsetEvents::HeadsetPutOn.AddListener([&] { heard.push_back("put on"); });
    HeadsetScript& script = Headset::Script();

    // This frame samples a headset that is being worn. It must raise no "put on", which the check
    // for an empty list below confirms.
    Frame();
    EXPECT_TRUE(Headset::userPresent());
    script.RemoveHeadset();
    EXPECT_TRUE(heard.empty()) << "raised by the next sample";
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"removed"}));
    EXPECT_FALSE(Headset::userPresent());
    Frame();
    // The headset is already off, so a second removal is no change and must not be announced
    // again.
    script.RemoveHeadset();
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"removed"})) << "already off";
    script.PutOnHeadset();
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"removed", "put on"}));
    EXPECT_TRUE(Headset::userPresent());
    // Events come from comparing the state at one sample with that at the last, so a change undone
    // in between is never seen.
    script.RemoveHeadset();
    script.PutOnHeadset();
    Frame();
    EXPECT_EQ(heard.size(), 2u) << "off and on between two frames cancel out";

    HeadsetEvents::HeadsetRemoved.RemoveListener(removed);
    HeadsetEvents::HeadsetPutOn.RemoveListener(putOn);
}

TEST_F(HeadsetTest, HeadPoseDriverMovesItsTransformWithTheHead) {
    engine->BeginScene("Head");
    GameObject* rig = GameObject::Create("Rig");
    // The offset of the parent separates local from world space: the head pose must land in the
    // local position, and the world position then becomes 10 + 0 in x.
    rig->transform()->SetPosition({10, 0, 0});
    auto* driver = GameObject::Create("Camera", rig->transform())->AddComponent<HeadPoseDriver>();
    engine->EndScene();

    Headset::Script().SetHeadPose({0, 1.6f, 0}, Euler(20, 30, 0));
    Frame();
    Transform* cam = driver->transform();
    EXPECT_EQ(cam->localPosition, Vector3(0, 1.6f, 0));
    EXPECT_NEAR(Angle(cam->localRotation, Euler(20, 30, 0)), 0.0f, 1e-3f);
    EXPECT_EQ(cam->position(), Vector3(10, 1.6f, 0));

    // With position tracking off the height stays at 1.6 though the head moves to 1.0, while the
    // rotation still follows.
    driver->trackPosition = false;
    Headset::Script().SetHeadPose({0, 1.0f, 0}, kIdentityRotation);
    Frame();
    EXPECT_EQ(cam->localPosition, Vector3(0, 1.6f, 0));
    EXPECT_NEAR(Angle(cam->localRotation, kIdentityRotation), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace keld
