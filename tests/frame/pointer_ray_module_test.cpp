/*
 * Drives the pointer module through scripted headset and legacy input, frame by frame, and checks
 * what reaches the probes placed in the scene. The module takes its ray from a remote or the head,
 * finds the object it hits and turns buttons, head turns, swipes and sticks into events, which the
 * probes record in order. Input scripts are shared state, so looping tests set the connection,
 * touch or stick again for each case. The scene helpers first run 1.5 seconds to get past the
 * start-up fade, and tests clear early events before comparing whole lists.
 */
#include "areas/fire/meteorite_puzzle.h"
#include "frame/pointer_fixture.h"

#include <cmath>
#include <functional>

#include "platform/legacy_input.h"

namespace keld {
namespace {

using test::PointerProbe;

class PointerInputTest : public test::PointerSceneTest {
protected:
    // Left remote aims at "Left", right remote at "Right", the head at "Head".
    void BuildAimScene(const std::string& scene = "Quarnel") {
        BuildScene(scene, [this] {
            left = Box("Left", Vector3(-2.0f, 1.0f, 6.0f));
            right = Box("Right", Vector3(2.0f, 1.0f, 6.0f));
            ahead = Box("Head", Vector3(0.0f, 0.0f, 6.0f));
        });
        // A pose alone connects nothing: SetUp disconnected both remotes, so the head aims until a
        // test calls Connect. Each remote points straight along z from z = 0 and meets its box's
        // front face at 5.5.
        auto& s = Headset::Script();
        s.SetRemotePose(HeadsetController::LeftRemote, Vector3(-2.0f, 1.0f, 0.0f), kIdentityRotation);
        s.SetRemotePose(HeadsetController::RightRemote, Vector3(2.0f, 1.0f, 0.0f), kIdentityRotation);
        Run(1.5f);  // the start-up fade-in is over
    }
    PointerProbe* left = nullptr;
    PointerProbe* right = nullptr;
    PointerProbe* ahead = nullptr;
};

// One row of the connection table. remoteMode is the expected answer for three things that must
// agree: the hub's flag, the click button and the laser.
struct ModeCase {
    const char* name;
    HeadsetController connected;
    bool trackingSpace;
    const char* aimedAt;
    bool remoteMode;
};

TEST_F(PointerInputTest, RaySourceClickButtonAndConnectionFollowTheRemotes) {
    const ModeCase cases[] = {
        {.name = "no remote",
         .connected = HeadsetController::None,
         .trackingSpace = true,
         .aimedAt = "Head",
         .remoteMode = false},
        {.name = "left remote",
         .connected = HeadsetController::LeftRemote,
         .trackingSpace = true,
         .aimedAt = "Left",
         .remoteMode = true},
        {.name = "right remote",
         .connected = HeadsetController::RightRemote,
         .trackingSpace = true,
         .aimedAt = "Right",
         .remoteMode = true},
        {.name = "both: left wins",
         .connected = HeadsetController::Remotes,
         .trackingSpace = true,
         .aimedAt = "Left",
         .remoteMode = true},
        {.name = "remote but no tracking space",
         .connected = HeadsetController::LeftRemote,
         .trackingSpace = false,
         .aimedAt = "Head",
         .remoteMode = false},
    };
    BuildAimScene();
    // Kept because a row may set the field to null; without the copy, later rows would have
    // nothing to restore.
    Transform* tracking = module->trackingSpace.get();
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = Headset::Script();
        // The rows share one scene, so a connection left over from the row before would change
        // which device aims.
        s.Disconnect(HeadsetController::Remotes);
        if (HasAny(c.connected)) s.Connect(c.connected);
        module->trackingSpace = c.trackingSpace ? tracking : nullptr;
        Frame();
        ASSERT_NE(Hovered(), nullptr);
        EXPECT_EQ(Hovered()->name, c.aimedAt);
        EXPECT_EQ(hub->isControllerConnected, c.remoteMode);
        EXPECT_EQ(module->joyPadClickButton, c.remoteMode ? HeadsetButton::Trigger : HeadsetButton::One);
        EXPECT_EQ(laser->enabled, c.remoteMode);
    }
}

TEST_F(PointerInputTest, OnlyTheModesButtonClicks) {
    struct Case {
        const char* name;
        bool remote;
        HeadsetButton button;
        bool clicks;
    };
    const Case cases[] = {
        {.name = "remote: trigger", .remote = true, .button = HeadsetButton::Trigger, .clicks = true},
        {.name = "remote: button One", .remote = true, .button = HeadsetButton::One, .clicks = false},
        {.name = "head: button One", .remote = false, .button = HeadsetButton::One, .clicks = true},
        {.name = "head: trigger", .remote = false, .button = HeadsetButton::Trigger, .clicks = false},
    };
    BuildAimScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = Headset::Script();
        s.Disconnect(HeadsetController::Remotes);
        if (c.remote) s.Connect(HeadsetController::LeftRemote);
        Frame();
        PointerProbe* target = c.remote ? left : ahead;
        // Cleared after the frame that changes the mode, because that frame can move the pointer
        // to this target and send it an enter.
        target->events.clear();
        s.Press(c.button);
        Frame();
        s.Release(c.button);
        Frame();
        EXPECT_EQ(target->Count("down"), c.clicks ? 1 : 0);
        EXPECT_EQ(target->Count("click"), c.clicks ? 1 : 0);
    }
}

TEST_F(PointerInputTest, PressAndReleaseInOneFrameGiveDownUpClick) {
    BuildAimScene();
    ahead->events.clear();
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    EXPECT_EQ(ahead->events, (std::vector<std::string>{"down", "up", "click"}));
}

// The head turns away and the button is released in the same frame. The pressed object still gets
// its up, ahead of the exit, so it is not left held; the click is withheld because the pointer is
// no longer on it.
TEST_F(PointerInputTest, ReleaseElsewhereGivesUpButNoClick) {
    BuildAimScene();
    ahead->events.clear();
    Headset::Script().Press(HeadsetButton::One);
    Frame();
    head->transform()->SetRotation(Euler(0.0f, 90.0f, 0.0f));  // looks away
    Headset::Script().Release(HeadsetButton::One);
    Frame();
    EXPECT_EQ(ahead->events, (std::vector<std::string>{"down", "up", "exit"}));
}

TEST_F(PointerInputTest, NearestHitWinsAndLayerTwoIsNeverHit) {
    PointerProbe* near = nullptr;
    PointerProbe* far = nullptr;
    BuildScene("Quarnel", [&] {
        // The far box is created first, so creation order cannot explain the near one winning.
        far = Box("Far", Vector3(0.0f, 0.0f, 9.0f));
        near = Box("Near", Vector3(0.0f, 0.0f, 4.0f));
    });
    Run(1.5f);
    EXPECT_EQ(Hovered(), near->gameObject());
    // The reticle stands on the hit, at the head's distance, and shows.
    EXPECT_NEAR(reticle->depth, 3.5f, 1e-4f);
    // The boxes are 1 deep, so their front faces are at 4 - 0.5 = 3.5 and 9 - 0.5 = 8.5. The head
    // is at the origin, hence depth and z agree.
    EXPECT_NEAR(reticle->transform()->position().z, 3.5f, 1e-4f);
    EXPECT_FLOAT_EQ(reticle->visibility(), 1.0f);
    near->gameObject()->layer = 2;
    Frame();
    EXPECT_EQ(Hovered(), far->gameObject());
    EXPECT_NEAR(reticle->depth, 8.5f, 1e-4f);
}

TEST_F(PointerInputTest, TheDarkFadeImageCatchesTheRay) {
    BuildAimScene();
    ahead->events.clear();
    fade->FadeOut(0.5f, false, false);
    Frame();
    ASSERT_NE(Hovered(), nullptr);
    // The scene set this image's raycastTarget to false, so finding it hovered one frame into the
    // fade-out shows that it catches rays as soon as the fade starts, well before it is dark.
    EXPECT_EQ(Hovered()->name, "FadeImage");
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    Run(1.0f);  // dark: still caught
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    EXPECT_EQ(ahead->Count("down"), 0);
    EXPECT_EQ(ahead->Count("click"), 0);
    // From the first frame of a fade-in rays pass.
    fade->FadeIn(1.0f, false, false);
    // One click in total at the end also means that neither of the earlier two was held back and
    // delivered late.
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    EXPECT_EQ(Hovered()->name, "Head");
    EXPECT_EQ(ahead->Count("click"), 1);
}

TEST_F(PointerInputTest, EventSystemOffLetsNoEventThrough) {
    BuildAimScene();
    // Input goes off with this call and is back by the end of the one-second run below, with no
    // second call.
    hub->WaypointTeleportInputControl();
    ahead->events.clear();
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    EXPECT_EQ(ahead->Count("down"), 0);
    Run(1.0f);
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    // 1, not 2: the click made while input was off is lost, not saved up.
    EXPECT_EQ(ahead->Count("down"), 1);
}

// Switches the scene's pointer input off in its frame step, once armed, as a
// teleport jump does after a click.
struct InputSwitch : Behaviour {
    GameController* hub = nullptr;
    bool armed = false;
    void Update() override {
        if (!armed) return;
        // Disarmed before the call, so one arming gives one switch-off however many frames follow.
        armed = false;
        hub->WaypointTeleportInputControl();
    }
};

// In the second case Head moves away and input goes off in the same frame. By then Head has had
// its exit and Left its enter, so the switch-off owes an exit to Left alone; a second one to Head
// would mean stale hover data.
TEST_F(PointerInputTest, SwitchingInputOffSendsOneExitPerObject) {
    struct Case {
        const char* name;
        bool leaveFirst;  // the pointer leaves "Head" for "Left" in the frame input goes off
    };
    for (const Case& c : {Case{"hovered", false}, Case{"left earlier in the frame", true}}) {
        SCOPED_TRACE(c.name);
        InputSwitch* off = nullptr;
        BuildScene("Quarnel", [&] {
            ahead = Box("Head", Vector3(0.0f, 0.0f, 6.0f));
            // Stands straight behind Head on the same ray, so it is hidden until Head moves to z =
            // -60.
            left = Box("Left", Vector3(0.0f, 0.0f, 60.0f));
            off = GameObject::Create("Switch")->AddComponent<InputSwitch>();
            off->hub = hub;
        });
        Run(1.5f);
        ASSERT_EQ(Hovered(), ahead->gameObject());
        if (c.leaveFirst) ahead->transform()->SetPosition(Vector3(0.0f, 0.0f, -60.0f));
        off->armed = true;
        Frame();
        EXPECT_EQ(ahead->Count("exit"), 1);
        EXPECT_EQ(left->Count("exit"), c.leaveFirst ? 1 : 0);
    }
}

// insideCannon is true in all four cases and the objects are the same, so the scene's name alone
// decides whether the cannon's rays are used.
TEST_F(PointerInputTest, CannonTakesTheRayOnlyInTheSecondChaptersLevel) {
    struct Case {
        const char* scene;
        bool remote;
        const char* aimedAt;
    };
    const Case cases[] = {
        {"Tolvanir", true, "CannonRemoteTarget"},
        {"Tolvanir", false, "CannonHeadTarget"},
        {"Quarnel", true, "Left"},
        {"Quarnel", false, "Head"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.remote ? " remote" : " head"));
        BuildScene(c.scene, [this] {
            Box("Left", Vector3(-2.0f, 1.0f, 6.0f));
            Box("Head", Vector3(0.0f, 0.0f, 6.0f));
            Box("CannonRemoteTarget", Vector3(-2.0f, 51.0f, 6.0f));
            Box("CannonHeadTarget", Vector3(0.0f, 80.0f, 106.0f));
            auto* cannon = GameObject::Create("Cannon");
            cannon->AddComponent<MeteoritePuzzle>()->insideCannon = true;
            auto* space = GameObject::Create("CannonSpace", cannon->transform());
            // A remote's pose is relative to the space in use: (-2, 1, 0) in a space at height 50
            // starts the ray at (-2, 51, 0), level with CannonRemoteTarget. In the other level the
            // same pose aims at Left.
            space->transform()->SetPosition(Vector3(0.0f, 50.0f, 0.0f));
            module->trackingSpaceCannon = space->transform();
            auto* eye = GameObject::Create("CannonEye", cannon->transform());
            // The head's ray starts here when the cannon has it, 5.5 in front of
            // CannonHeadTarget's near face at z = 105.5.
            eye->transform()->SetPosition(Vector3(0.0f, 80.0f, 100.0f));
            module->meteroiteRayTransform = eye->transform();
        });
        auto& s = Headset::Script();
        s.SetRemotePose(HeadsetController::LeftRemote, Vector3(-2.0f, 1.0f, 0.0f), kIdentityRotation);
        s.Disconnect(HeadsetController::Remotes);
        if (c.remote) s.Connect(HeadsetController::LeftRemote);
        Run(1.5f);
        ASSERT_NE(Hovered(), nullptr);
        EXPECT_EQ(Hovered()->name, c.aimedAt);
    }
}

TEST_F(PointerInputTest, NoCannonStationInTheSecondChaptersLevelMeansOutside) {
    // The scene has the level's name but no puzzle object, so the ordinary head ray must be used.
    BuildAimScene("Tolvanir");
    Frame();
    ASSERT_NE(Hovered(), nullptr);
    EXPECT_EQ(Hovered()->name, "Head");
}

TEST_F(PointerInputTest, LaserEndsOnTheHitOrAtTheReticleDepthAndNeverFadesBelowAFifth) {
    BuildAimScene();
    Headset::Script().Connect(HeadsetController::LeftRemote);
    Frame();
    ASSERT_TRUE(laser->enabled);
    EXPECT_NEAR(Distance(laser->GetPosition(0), Vector3(-2.0f, 1.0f, 0.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(Distance(laser->GetPosition(1), Vector3(-2.0f, 1.0f, 5.5f)), 0.0f, 1e-4f);  // the box's front face
    EXPECT_FLOAT_EQ(laser->material()->color.a, 1.0f);

    // Aimed at nothing: the laser ends at the reticle's depth along the remote's ray.
    const float depth = reticle->depth;
    Headset::Script().SetRemotePose(HeadsetController::LeftRemote, Vector3(-2.0f, 1.0f, 0.0f),
                                    Euler(0.0f, -90.0f, 0.0f));
    Frame();
    const Vector3 end = laser->GetPosition(1);
    // A yaw of -90 sends the ray along -x from the remote at x = -2, so the end lies depth units
    // further that way.
    EXPECT_NEAR(end.x, -2.0f - depth, 1e-3f);
    EXPECT_NEAR(end.z, 0.0f, 1e-3f);
    EXPECT_NEAR(Distance(reticle->transform()->position(), end), 0.0f, 1e-3f);
    Run(0.5f);
    // With no hit the laser loses about 1.0 of alpha a second, so half a second leaves 0.5; the
    // tolerance covers a frame of 0.02 either way.
    EXPECT_NEAR(laser->material()->color.a, 0.5f, 0.03f);
    Run(1.0f);
    // At that rate 1.5 seconds would take alpha below zero, so this value is the floor being held.
    EXPECT_FLOAT_EQ(laser->material()->color.a, 0.2f);

    Headset::Script().Disconnect(HeadsetController::LeftRemote);
    Frame();
    EXPECT_FALSE(laser->enabled);
}

TEST_F(PointerInputTest, EachSetUpFaultIsLoggedOnItsOwn) {
    // A remote in the cannon without a cannon space, then the head without a ray.
    BuildScene("Tolvanir", [] {
        Box("Head", Vector3(0.0f, 0.0f, 6.0f));
        GameObject::Create("Cannon")->AddComponent<MeteoritePuzzle>()->insideCannon = true;
    });
    Headset::Script().Connect(HeadsetController::LeftRemote);
    Run(0.1f);
    EXPECT_TRUE(LogContains("no trackingSpaceCannon set"));
    module->rayTransform = nullptr;
    Headset::Script().Disconnect(HeadsetController::Remotes);
    Run(0.1f);
    // The log is not cleared after the first check. The messages differ, so the first cannot stand
    // in for this one, and having logged one fault must not silence the next.
    EXPECT_TRUE(LogContains("no rayTransform set"));
}

// Both links are missing at once and each needs its own line; stopping at the first would hide the
// second.
TEST_F(PointerInputTest, MissingHubOrHeadIsLoggedNotFatal) {
    BuildAimScene();
    module->gamecontroller = nullptr;
    module->rayTransform = nullptr;
    Run(0.1f);
    EXPECT_TRUE(LogContains("PointerRayModule: no gamecontroller set"));
    EXPECT_TRUE(LogContains("PointerRayModule: no rayTransform set"));
}

// ---- drag, scroll and selection ----

// Notes the drag, scroll and selection events its object receives, besides the pointer ones.
struct DragProbe : PointerProbe,
                   IInitializePotentialDragHandler,
                   IBeginDragHandler,
                   IDragHandler,
                   IEndDragHandler,
                   IDropHandler,
                   IScrollHandler,
                   IUpdateSelectedHandler,
                   ISelectHandler,
                   IDeselectHandler,
                   IMoveHandler,
                   ISubmitHandler,
                   ICancelHandler {
    std::vector<Vector3> dragDeltas;
    Vector3 endPosition{0.0f};
    Vector2 scrolled{0.0f};
    std::vector<MoveDirection> moves;
    bool useUpdate = false;
    void OnInitializePotentialDrag(PointerEventData&) override { events.push_back("potential"); }
    void OnBeginDrag(PointerEventData&) override { events.push_back("begin"); }
    void OnDrag(PointerEventData& d) override {
        // Consecutive drags fold into one word, so expected lists do not depend on how many frames
        // a drag lasts; dragDeltas still gets an entry per call.
        if (events.empty() || events.back() != "drag") events.push_back("drag");
        dragDeltas.push_back(d.worldDelta);
    }
    void OnEndDrag(PointerEventData& d) override {
        events.push_back("end");
        endPosition = d.worldPosition;
    }
    void OnDrop(PointerEventData&) override { events.push_back("drop"); }
    void OnScroll(PointerEventData& d) override {
        events.push_back("scroll");
        scrolled += d.scrollDelta;
    }
    void OnUpdateSelected(BaseEventData& d) override {
        if (useUpdate) d.Use();
    }
    void OnSelect(BaseEventData&) override { events.push_back("select"); }
    void OnDeselect(BaseEventData&) override { events.push_back("deselect"); }
    void OnMove(AxisEventData& d) override {
        moves.push_back(d.moveDir);
        // A used move takes the frame, so a submit in that same frame would not arrive; the test
        // therefore resets the axis before it clicks.
        d.Use();
    }
    void OnSubmit(BaseEventData&) override { events.push_back("submit"); }
    void OnCancel(BaseEventData&) override { events.push_back("cancel"); }
};

class PointerDragTest : public test::PointerSceneTest {
protected:
    // A drag target straight ahead of the head, its front face 5.5 away.
    void BuildDragScene(const std::function<void()>& extra = {}) {
        BuildScene("Quarnel", [&] {
            auto* go = GameObject::Create("Slider");
            go->transform()->SetPosition(Vector3(0.0f, 0.0f, 6.0f));
            go->AddComponent<BoxCollider>();
            slider = go->AddComponent<DragProbe>();
            if (extra) extra();
        });
        Run(1.5f);
        slider->events.clear();
    }
    void TurnHead(float yawDegrees) { head->transform()->localRotation = Euler(0.0f, yawDegrees, 0.0f); }
    DragProbe* slider = nullptr;
};

TEST_F(PointerDragTest, APressBecomesADragPastOneDegreeOrASwipeOfTwo) {
    struct Case {
        const char* name;
        float turn;     // degrees of head yaw while the button is down
        float swipe;    // touch-pad travel while the button is down
        bool dragged;
    };
    const Case cases[] = {
        {"held still", 0.0f, 0.0f, false},
        {"turned half a degree", 0.5f, 0.0f, false},
        {"turned two degrees", 2.0f, 0.0f, true},
        {"swiped 1.5", 0.0f, 1.5f, false},
        {"swiped 2.5", 0.0f, 2.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildDragScene();
        auto& s = Headset::Script();
        // A finger resting at zero before the press gives the swipe a known starting point.
        s.Touch(Vector2(0.0f));
        s.Press(HeadsetButton::One);
        Frame();
        // Two degrees come as 0.5 a frame, so no single step passes one degree: the drag starts
        // only if the turn is measured from the press, not from the last frame.
        for (int i = 1; i <= 4; ++i) {
            TurnHead(c.turn * static_cast<float>(i) / 4.0f);
            s.Touch(Vector2(c.swipe * static_cast<float>(i) / 4.0f, 0.0f));
            Frame();
        }
        s.Release(HeadsetButton::One);
        s.Lift();
        Frame();
        const std::vector<std::string> still = {"down", "potential", "up", "click"};
        // The slider is both pressed and dragged, and at 2 degrees the ray is still on it (about
        // 0.19 off centre, with a half width of 0.5), so it gets the click and the drop as well.
        // The drop comes before the end.
        const std::vector<std::string> drag = {"down", "potential", "begin", "drag", "up", "click", "drop", "end"};
        // Swipes scroll as well as drag, so scroll events are left out of the comparison.
        std::vector<std::string> seen;
        for (const std::string& e : slider->events)
            if (e != "scroll") seen.push_back(e);
        EXPECT_EQ(seen, c.dragged ? drag : still);
    }
}

TEST_F(PointerDragTest, DragEventsFollowThePressedPlane) {
    BuildDragScene();
    auto& s = Headset::Script();
    s.Press(HeadsetButton::One);
    Frame();
    // The press fixes a plane at z = 5.5, and later rays are met with that plane even beyond the
    // box. The box's half width is 0.5: 4 degrees lands at x = 0.38, 20 degrees at 2.0.
    for (float yaw : {2.0f, 4.0f, 8.0f, 20.0f}) {  // the last points past the box
        TurnHead(yaw);
        Frame();
    }
    s.Release(HeadsetButton::One);
    Frame();
    // With no deltas the loop below would check nothing.
    ASSERT_FALSE(slider->dragDeltas.empty());
    // Steps of about 0.19, 0.19, 0.39 and 1.23 add up to 2.00. The first has to be reported too,
    // though it is the turn that starts the drag.
    float travelled = 0.0f;
    for (const Vector3& d : slider->dragDeltas) {
        EXPECT_NEAR(d.z, 0.0f, 1e-4f) << "along the pressed face";
        travelled += d.x;
    }
    EXPECT_NEAR(slider->endPosition.z, 5.5f, 1e-4f);
    EXPECT_NEAR(slider->endPosition.x, 5.5f * std::tan(glm::radians(20.0f)), 1e-3f) << "off the box, still on its plane";
    EXPECT_NEAR(travelled, slider->endPosition.x, 1e-3f) << "the deltas add up from the pressed point";
    EXPECT_EQ(slider->Count("drop"), 0) << "nothing under the pointer at the release";
}

TEST_F(PointerDragTest, ADragOfAnotherObjectLetsThePressGoWithoutAClick) {
    PointerProbe* knob = nullptr;
    // The knob takes the press but has no drag handlers, so the drag goes to its parent, the
    // slider.
    BuildDragScene([&] {
        auto* go = GameObject::Create("Knob", slider->transform());
        // Puts the knob's front at 5.4 - 0.2 = 5.2. At 3 degrees the ray is 0.27 off centre there,
        // past the knob's half width of 0.2, but 0.29 at the slider's face, inside its 0.5.
        go->transform()->localPosition = Vector3(0.0f, 0.0f, -0.6f);
        go->AddComponent<BoxCollider>()->size = Vector3(0.4f);
        knob = go->AddComponent<PointerProbe>();
    });
    knob->events.clear();
    auto& s = Headset::Script();
    s.Press(HeadsetButton::One);
    Frame();
    TurnHead(3.0f);
    Frame();
    EXPECT_EQ(knob->events, (std::vector<std::string>{"down", "exit", "up"})) << "let go as the drag starts";
    s.Release(HeadsetButton::One);
    Frame();
    EXPECT_EQ(knob->Count("click"), 0);
    EXPECT_EQ(knob->Count("up"), 1);
    // No up or click, as the press belonged to the knob, and no enter, as the slider already
    // counted as entered while the ray was on its child.
    EXPECT_EQ(slider->events, (std::vector<std::string>{"potential", "begin", "drag", "drop", "end"}));
}

TEST_F(PointerDragTest, InputSwitchedOffMidDragEndsIt) {
    BuildDragScene();
    auto& s = Headset::Script();
    s.Press(HeadsetButton::One);
    Frame();
    TurnHead(3.0f);
    Frame();
    hub->WaypointTeleportInputControl();
    // No frame runs between the switch and this check, so the end is sent inside the call.
    EXPECT_EQ(slider->Count("end"), 1);
    // The release falls while input is off. The 1.2 seconds carry the test past its return, where
    // a second end or a late up would show.
    s.Release(HeadsetButton::One);
    Run(1.2f);
    EXPECT_EQ(slider->Count("end"), 1);
    EXPECT_EQ(slider->Count("up"), 0);
}

TEST_F(PointerDragTest, TheSecondStickAndSwipesScrollTheObjectPointedAt) {
    struct Case {
        const char* name;
        Vector2 stick;
        float swipe;  // touch-pad travel in y over one frame
        bool stickScroll;
        Vector2 scrolled;
    };
    // The dead zone works on each axis by itself: (0.1, 0.5) loses its x and keeps the full 0.5 in
    // y, with no rescaling.
    const Case cases[] = {
        {"stick up", Vector2(0.1f, 0.5f), 0.0f, true, Vector2(0.0f, 0.5f)},
        {"stick in its dead zone", Vector2(0.14f, -0.14f), 0.0f, true, Vector2(0.0f)},
        {"stick scroll off", Vector2(0.0f, 0.9f), 0.0f, false, Vector2(0.0f)},
        {"swipe", Vector2(0.0f), 0.75f, true, Vector2(0.0f, 0.75f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BuildDragScene();
        module->useRightStickScroll = c.stickScroll;
        auto& s = Headset::Script();
        s.Touch(Vector2(0.0f));
        // The first touch needs a frame of its own, as a swipe is the travel from one frame to the
        // next.
        Frame();
        s.SetStick(c.stick);
        s.Touch(Vector2(0.0f, c.swipe));
        Frame();
        // Stick and finger are let go after one frame, so a scrolling row gives exactly one event;
        // lifting the finger must add no travel.
        s.SetStick(Vector2(0.0f));
        s.Lift();
        Frame();
        EXPECT_NEAR(slider->scrolled.x, c.scrolled.x, 1e-6f);
        EXPECT_NEAR(slider->scrolled.y, c.scrolled.y, 1e-6f);
        EXPECT_EQ(slider->Count("scroll"), c.scrolled == Vector2(0.0f) ? 0 : 1);
    }
}

TEST_F(PointerDragTest, TheSelectedObjectHearsMovesSubmitAndCancel) {
    BuildDragScene();
    EventSystem* es = module->GetComponent<EventSystem>();
    es->SetSelectedGameObject(slider->gameObject());
    // The select comes from the call itself, with no frame in between.
    EXPECT_EQ(slider->events, std::vector<std::string>{"select"});
    auto& input = Input::Script();

    // A push repeats at 10 a second while held; a half push moves nothing.
    input.SetAxis("Horizontal", 1.0f);
    // In steps of 0.01 seconds the first move comes at once and repeats follow after about 0.1 and
    // 0.2, so 0.25 seconds hold three.
    Run(0.25f, 1.0f / 100.0f);
    EXPECT_EQ(slider->moves.size(), 3u);
    input.SetAxis("Horizontal", 0.0f);
    input.SetAxis("Vertical", -0.5f);
    Frame();
    input.SetAxis("Vertical", -0.8f);
    Frame();
    // Stops the test on a wrong count, since the checks below index up to 3.
    ASSERT_EQ(slider->moves.size(), 4u);
    EXPECT_EQ(slider->moves[0], MoveDirection::Right);
    EXPECT_EQ(slider->moves[3], MoveDirection::Down);
    input.SetAxis("Vertical", 0.0f);

    // A used move takes the frame; submit and cancel come in others.
    input.Click("Submit");
    Frame();
    input.Click("Cancel");
    Frame();
    slider->useUpdate = true;  // a handler that uses update-selected takes the whole frame
    input.Click("Submit");
    Frame();
    slider->useUpdate = false;
    // The second Submit fell in the frame taken by the used update, so the count stays at 1.
    EXPECT_EQ(slider->Count("submit"), 1);
    EXPECT_EQ(slider->Count("cancel"), 1);

    // A press on something else deselects.
    slider->events.clear();
    // Its front face at 2.5 hides the slider's at 5.5. It has no select handler, and the press
    // leaves nothing selected.
    Box("Other", Vector3(0.0f, 0.0f, 3.0f));
    Frame();
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    EXPECT_EQ(es->currentSelectedGameObject(), nullptr);
    EXPECT_EQ(slider->Count("deselect"), 1);
}

}  // namespace
}  // namespace keld
