// The small pointer-facing components and the older input modules and walkers.
#include "frame/animator_state_machine_behaviour.h"
#include "frame/button_transition_helper.h"
#include "frame/collider_event_trigger.h"
#include "frame/curved_background.h"
#include "frame/pointer_fixture.h"
#include "frame/rotation_check.h"
#include "frame/vr_autowalk.h"
#include "frame/vr_bluetooth_controller.h"
#include "frame/vr_gaze_input_module.h"
#include "frame/vr_look_walk.h"
#include "frame/vr_walkable_surface.h"
#include "platform/animator.h"
#include "platform/character_controller.h"
#include "platform/legacy_input.h"
#include "platform/registry.h"
#include "platform/render_settings.h"

namespace keld {

// Receives the calls that scene events and state behaviours send by name.
class CallSink : public Behaviour {
public:
    // Keeps the calls in order of arrival, so a test can compare the whole sequence at once.
    std::vector<std::string> calls;
    void Entered() { calls.push_back("enter"); }
    void Exited() { calls.push_back("exit"); }
    void Pressed() { calls.push_back("down"); }
    void Released() { calls.push_back("up"); }
    void Clicked() { calls.push_back("click"); }
};
// Listeners and state behaviours look these methods up by string, so each name must match the text
// a test passes to AddListener or puts in methodName; the type is likewise found by name through
// scriptName.
KELD_REGISTER(CallSink, Behaviour)
    .Method("Entered", &CallSink::Entered)
    .Method("Exited", &CallSink::Exited)
    .Method("Pressed", &CallSink::Pressed)
    .Method("Released", &CallSink::Released)
    .Method("Clicked", &CallSink::Clicked);

namespace {

using PointerInputComponents = test::PointerSceneTest;
using test::PointerProbe;

// An event takes two hops here: the trigger entry calls the relay's method by name, and the relay
// raises its own scene event, which calls the sink. Each kind has its own word, so crossed wiring
// would show.
TEST_F(PointerInputComponents, ColliderEventTriggerPassesEachEntryToItsSceneEvent) {
    CallSink* sink = nullptr;
    BuildScene("Quarnel", [&] {
        sink = GameObject::Create("Sink")->AddComponent<CallSink>();
        auto* go = GameObject::Create("Panel");
        go->transform()->SetPosition(Vector3(0.0f, 0.0f, 4.0f));
        go->AddComponent<BoxCollider>();
        auto* relay = go->AddComponent<ColliderEventTrigger>();
        relay->onPointerEnter.AddListener(sink, "Entered");
        relay->onPointerExit.AddListener(sink, "Exited");
        relay->onPointerDown.AddListener(sink, "Pressed");
        relay->onPointerUp.AddListener(sink, "Released");
        relay->onPointerClick.AddListener(sink, "Clicked");
        // The scene binds the object's trigger entries to the relay's methods.
        auto* trigger = go->AddComponent<EventTrigger>();
        const std::pair<EventTriggerType, const char*> bindings[] = {
            {EventTriggerType::PointerEnter, "OnPointerEnter"}, {EventTriggerType::PointerExit, "OnPointerExit"},
            {EventTriggerType::PointerDown, "OnPointerDown"},   {EventTriggerType::PointerUp, "OnPointerUp"},
            {EventTriggerType::PointerClick, "OnPointerClick"},
        };
        for (const auto& [kind, method] : bindings) trigger->AddEntry(kind).persistent.AddListener(relay, method);
    });
    Run(1.5f);
    // Press and release fall in one frame, which yields down, up and click together. The enter has
    // already come during the 1.5 second run.
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    // Facing backwards takes the ray off the panel at z = 4 and adds the exit that ends the list.
    head->transform()->SetRotation(Euler(0.0f, 180.0f, 0.0f));
    Frame();
    EXPECT_EQ(sink->calls, (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
}

// The first object has no trigger, so the entries that carry enter and exit to the animator must
// come from CurvedBackground itself. The second already owns a trigger, which must stay empty.
TEST_F(PointerInputComponents, CurvedBackgroundShowsWhileLookedAt) {
    Animator* anim = nullptr;
    CurvedBackground* own = nullptr;
    BuildScene("Quarnel", [&] {
        auto* go = GameObject::Create("Background");
        go->transform()->SetPosition(Vector3(0.0f, 0.0f, 4.0f));
        go->AddComponent<BoxCollider>();
        anim = go->AddComponent<Animator>();
        go->AddComponent<CurvedBackground>();
        // Has no collider for the ray to hit, so its handlers run only when the test calls them
        // directly.
        auto* other = GameObject::Create("OwnTrigger");
        other->AddComponent<EventTrigger>();
        own = other->AddComponent<CurvedBackground>();
    });
    Run(1.5f);
    EXPECT_TRUE(anim->GetBool("lookedAt"));
    head->transform()->SetRotation(Euler(0.0f, 180.0f, 0.0f));
    Frame();
    EXPECT_FALSE(anim->GetBool("lookedAt"));
    // An object with its own trigger gets no entries; without an animator the handlers do nothing.
    EXPECT_TRUE(own->myTrigger->triggers.empty());
    own->OnPointerEnter();
    own->OnPointerExit();
}

// No frame runs between a handler and its checks, so the cross-fade has to be requested inside the
// call.
TEST_F(PointerInputComponents, ButtonTransitionHelperCrossFadesToTheStatesTint) {
    BuildScene("Quarnel");
    auto* go = GameObject::Create("Button");
    auto* image = go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    button->targetGraphic = image;
    button->colors.normalColor = Color{1, 1, 1, 1};
    button->colors.highlightedColor = Color{1, 1, 0, 0.5f};
    button->colors.pressedColor = Color{0.5f, 0, 0, 1};
    button->colors.fadeDuration = 0.3f;
    auto* helper = go->AddComponent<ButtonTransitionHelper>();
    helper->button = button;
    struct Case {
        void (ButtonTransitionHelper::*call)();
        Color expected;
    };
    // Order matters, as one image serves the whole table: neighbouring rows expect different
    // tints, so a handler that did nothing would leave the previous colour and fail. A release
    // gives the normal tint even with no exit before it.
    const Case cases[] = {
        {&ButtonTransitionHelper::OnPointerEnter, Color{1, 1, 0, 0.5f}},
        {&ButtonTransitionHelper::OnPointerDown, Color{0.5f, 0, 0, 1}},
        {&ButtonTransitionHelper::OnPointerUp, Color{1, 1, 1, 1}},
        {&ButtonTransitionHelper::OnPointerEnter, Color{1, 1, 0, 0.5f}},
        {&ButtonTransitionHelper::OnPointerExit, Color{1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        (helper->*c.call)();
        EXPECT_EQ(image->crossFadeColor, c.expected);
        EXPECT_FLOAT_EQ(image->crossFadeDuration, 0.3f);
        EXPECT_TRUE(image->crossFadeIgnoresTimeScale);
    }
    helper->DebugLog("button says hi");
    EXPECT_TRUE(LogContains("button says hi"));
    helper->button = nullptr;
    helper->OnPointerDown();  // logged, nothing else
    EXPECT_TRUE(LogContains("no button set"));
}

// Pitch 35 and roll 10 are there to be dropped: from (35, 120, 10) the menu may take only the yaw
// and must end at (0, 120, 0). A plain copy of the rotation would fail on x and z.
TEST_F(PointerInputComponents, RotationCheckFollowsTheCamerasYawOnly) {
    BuildScene("Quarnel");
    auto* camera = GameObject::Create("Camera");
    camera->transform()->localRotation = Euler(35.0f, 120.0f, 10.0f);
    auto* check = GameObject::Create("Menu")->AddComponent<RotationCheck>();
    check->CameraTranformRef = camera->transform();
    Frame();
    const Vector3 e = EulerAngles(check->transform()->localRotation);
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.y, 120.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
}

// A behaviour on the Intro state finds a component by type name and calls its method by name.
// Intro lasts 0.5 seconds, so a run of 0.6 covers it and reaches Idle, which has no behaviours;
// the sink must then hold one call, not one per frame.
TEST_F(PointerInputComponents, AnimatorStateMachineBehaviourSendsToTheFirstActiveComponent) {
    struct Case {
        const char* scriptName;
        const char* method;
        bool sent;
    };
    const Case cases[] = {
        {"CallSink", "Clicked", true},
        {"NoSuchType", "Clicked", false},
        {"CameraCullLayerDistance", "Clicked", false},  // a type with no active component
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scriptName);
        // Without this, lines logged by the previous case could satisfy the log checks of this
        // one.
        ClearLog();
        CallSink* inactive = nullptr;
        CallSink* active = nullptr;
        Animator* anim = nullptr;
        BuildScene("Quarnel", [&] {
            // The switched-off sink is created before the active one, so a search in creation
            // order that ignored the active flag would stop at it and fail the test.
            auto* off = GameObject::Create("Off");
            inactive = off->AddComponent<CallSink>();
            off->SetActive(false);
            active = GameObject::Create("On")->AddComponent<CallSink>();
            auto behaviour = std::make_shared<AnimatorStateMachineBehaviour>();
            behaviour->scriptName = c.scriptName;
            behaviour->methodName = c.method;
            auto controller = std::make_shared<AnimatorController>();
            controller->states = {{.name = "Intro", .length = 0.5f, .next = "Idle", .behaviours = {behaviour}},
                                  {.name = "Idle"}};
            anim = GameObject::Create("Face")->AddComponent<Animator>();
            anim->controller = controller;
        });
        Run(0.6f);
        EXPECT_TRUE(LogContains("Animator: Face"));
        EXPECT_TRUE(LogContains("AnimatorStateInfo: Intro  LayerIndex: 0"));
        EXPECT_TRUE(inactive->calls.empty());
        EXPECT_EQ(active->calls.size(), c.sent ? 1u : 0u);
    }
}

TEST_F(PointerInputComponents, GazeModuleSendsDownUpAndClickInOneFrameOnFire1) {
    PointerProbe* probe = nullptr;
    VRGazeInputModule* gaze = nullptr;
    BuildScene("Quarnel", [&] {
        head->tag = "MainCamera";
        head->AddComponent<Camera>();
        probe = Box("Gazed", Vector3(0.0f, 0.0f, 4.0f));
    });
    // Swap the level module for the gaze module.
    GameObject* es = GameObject::Find("EventSystem");
    // Left enabled, this module would answer button One with a click of its own and spoil the
    // count checked below.
    es->GetComponent<PointerRayModule>()->SetEnabled(false);
    gaze = es->AddComponent<VRGazeInputModule>();
    Run(1.5f);
    EXPECT_EQ(gaze->CurrentRaycast.gameObject.get(), probe->gameObject());
    EXPECT_EQ(gaze->currentLookAtHandler.get(), probe->gameObject());
    probe->events.clear();
    Input::Script().Click("Fire1");
    Frame();
    EXPECT_EQ(probe->events, (std::vector<std::string>{"down", "up", "click"}));
    // Headset button One does nothing here.
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    // Still 1 from Fire1, as the list was not cleared in between.
    EXPECT_EQ(probe->Count("click"), 1);
    head->transform()->SetRotation(Euler(0.0f, 180.0f, 0.0f));
    Frame();
    EXPECT_FALSE(gaze->currentLookAtHandler);
}

// ---- desktop walkers ----

class PointerInputWalkers : public test::EngineTest {
protected:
    // Positive pitch tilts the camera down. The caller adds the component under test once the
    // scene is closed, so its first update comes with the next Frame or Run.
    GameObject* BuildWalker(float pitch) {
        engine->BeginScene("Walk");
        auto* ground = GameObject::Create("Ground");
        ground->transform()->localScale = Vector3(200.0f, 1.0f, 200.0f);
        // A box of height 1 centred at -0.5 puts the walking surface at exactly y = 0.
        ground->transform()->localPosition = Vector3(0.0f, -0.5f, 0.0f);
        ground->AddComponent<BoxCollider>();
        auto* body = GameObject::Create("Player");
        body->tag = "Player";
        body->AddComponent<CharacterController>();
        // Must stay the player's first child, as the look-walk test fetches it with GetChild(0).
        auto* cam = GameObject::Create("Camera", body->transform());
        cam->tag = "MainCamera";
        cam->transform()->localPosition = Vector3(0.0f, 1.6f, 0.0f);
        cam->transform()->localRotation = Euler(pitch, 0.0f, 0.0f);
        cam->AddComponent<Camera>();
        engine->EndScene();
        return body;
    }
};

TEST_F(PointerInputWalkers, AutowalkTogglesOnFire1AndWalksOnTheGround) {
    GameObject* body = BuildWalker(0.0f);
    auto* walk = body->AddComponent<VRAutowalk>();
    Run(0.5f);
    EXPECT_NEAR(body->transform()->position().z, 0.0f, 1e-4f);
    Input::Script().Click("Fire1");
    Run(1.0f);
    EXPECT_TRUE(walk->moveForward);
    // One second at 3 units a second gives 3.0. A frame of 0.02 seconds is worth 0.06, so the
    // tolerance allows about one frame more or less.
    EXPECT_NEAR(body->transform()->position().z, 3.0f, 0.07f);
    EXPECT_NEAR(body->transform()->position().y, 0.0f, 1e-3f);
    Input::Script().Click("Fire1");
    Frame();
    // Read after the frame that handles the second click; from here on the position must not
    // change.
    const float stopped = body->transform()->position().z;
    Run(0.5f);
    EXPECT_FALSE(walk->moveForward);
    EXPECT_FLOAT_EQ(body->transform()->position().z, stopped);
}

// The threshold lies between 10 and 30 degrees down. Looking up by 40 must not pass for looking
// down merely because the angle is large.
TEST_F(PointerInputWalkers, LookWalkWalksWhileLookingDownFarEnough) {
    struct Case {
        float pitch;
        bool walks;
    };
    for (const Case c : {Case{10.0f, false}, Case{30.0f, true}, Case{60.0f, true}, Case{-40.0f, false}}) {
        SCOPED_TRACE(c.pitch);
        GameObject* body = BuildWalker(c.pitch);
        auto* walk = body->AddComponent<VRLookWalk>();
        walk->vrCamera = body->transform()->GetChild(0);
        walk->myCC = body->GetComponent<CharacterController>();
        Run(0.5f);
        EXPECT_EQ(walk->moveForward, c.walks);
        EXPECT_EQ(body->transform()->position().z > 0.1f, c.walks);
    }
}

TEST_F(PointerInputWalkers, BluetoothControllerRampsTowardRunWhileTheRunKeyIsHeld) {
    GameObject* body = BuildWalker(0.0f);
    auto* walk = body->AddComponent<VRBluetoothController>();
    walk->walkSpeed = 2.0f;
    walk->runSpeed = 4.0f;
    // With no key or axis set, the first frame settles the speed on walkSpeed, where the ramp
    // starts.
    Frame();
    EXPECT_FLOAT_EQ(walk->currentSpeed, 2.0f);
    Input::Script().SetAxis("Vertical", 1.0f);
    Input::Script().Press("left shift");
    Run(0.1f);  // 5 frames: +0.5 each up to the run speed
    // From 2.0 the frames give 2.5, 3.0, 3.5 and 4.0, and the fifth stays at 4.0, so the cap is
    // tested as well.
    EXPECT_FLOAT_EQ(walk->currentSpeed, 4.0f);
    Input::Script().Release("left shift");
    Run(0.04f);
    // Two frames of 0.02 seconds step back to 3.5 and then 3.0: the speed ramps down too, with no
    // sudden drop to walkSpeed.
    EXPECT_FLOAT_EQ(walk->currentSpeed, 3.0f);
    EXPECT_GT(body->transform()->position().z, 0.2f);
}

// From 1.6 above the ground, a view tilted 45 degrees down meets y = 0 at 1.6 ahead, which gives
// the expected destination.
TEST_F(PointerInputWalkers, WalkableSurfaceSendsTheAgentToThePointLookedAt) {
    GameObject* body = BuildWalker(45.0f);
    auto* agent = body->AddComponent<NavMeshAgent>();
    auto* surface = GameObject::Find("Ground")->AddComponent<VRWalkableSurface>();
    // Gives the surface its set-up frame, in which it gets its trigger and finds the player's
    // agent; the test assigns neither.
    Frame();
    ASSERT_TRUE(surface->myTrigger);
    EXPECT_EQ(surface->navmeshAgent.get(), agent);
    surface->OnPointerDown();
    EXPECT_FALSE(surface->blocked);
    EXPECT_NEAR(agent->destination().z, 1.6f, 1e-3f);
    EXPECT_NEAR(agent->destination().y, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace keld
