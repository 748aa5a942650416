#include "areas/fire/meteorite_puzzle.h"
#include "frame/pointer_fixture.h"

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
        auto& s = Headset::Script();
        s.SetRemotePose(HeadsetController::LeftRemote, Vector3(-2.0f, 1.0f, 0.0f), kIdentityRotation);
        s.SetRemotePose(HeadsetController::RightRemote, Vector3(2.0f, 1.0f, 0.0f), kIdentityRotation);
        Run(1.5f);  // the start-up fade-in is over
    }
    PointerProbe* left = nullptr;
    PointerProbe* right = nullptr;
    PointerProbe* ahead = nullptr;
};

struct ModeCase {
    const char* name;
    HeadsetController connected;
    bool trackingSpace;
    const char* aimedAt;
    bool remoteMode;
};

TEST_F(PointerInputTest, RaySourceClickButtonAndConnectionFollowTheRemotes) {
    const ModeCase cases[] = {
        {"no remote", HeadsetController::None, true, "Head", false},
        {"left remote", HeadsetController::LeftRemote, true, "Left", true},
        {"right remote", HeadsetController::RightRemote, true, "Right", true},
        {"both: left wins", HeadsetController::Remotes, true, "Left", true},
        {"remote but no tracking space", HeadsetController::LeftRemote, false, "Head", false},
    };
    BuildAimScene();
    Transform* tracking = module->trackingSpace.get();
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = Headset::Script();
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
        {"remote: trigger", true, HeadsetButton::Trigger, true},
        {"remote: button One", true, HeadsetButton::One, false},
        {"head: button One", false, HeadsetButton::One, true},
        {"head: trigger", false, HeadsetButton::Trigger, false},
    };
    BuildAimScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = Headset::Script();
        s.Disconnect(HeadsetController::Remotes);
        if (c.remote) s.Connect(HeadsetController::LeftRemote);
        Frame();
        PointerProbe* target = c.remote ? left : ahead;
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
        far = Box("Far", Vector3(0.0f, 0.0f, 9.0f));
        near = Box("Near", Vector3(0.0f, 0.0f, 4.0f));
    });
    Run(1.5f);
    EXPECT_EQ(Hovered(), near->gameObject());
    // The reticle stands on the hit, at the head's distance, and shows.
    EXPECT_NEAR(reticle->depth, 3.5f, 1e-4f);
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
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    EXPECT_EQ(Hovered()->name, "Head");
    EXPECT_EQ(ahead->Count("click"), 1);
}

TEST_F(PointerInputTest, EventSystemOffLetsNoEventThrough) {
    BuildAimScene();
    hub->WaypointTeleportInputControl();
    ahead->events.clear();
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    EXPECT_EQ(ahead->Count("down"), 0);
    Run(1.0f);
    Headset::Script().Click(HeadsetButton::One);
    Frame();
    EXPECT_EQ(ahead->Count("down"), 1);
}

// Switches the scene's pointer input off in its frame step, once armed, as a
// teleport jump does after a click.
struct InputSwitch : Behaviour {
    GameController* hub = nullptr;
    bool armed = false;
    void Update() override {
        if (!armed) return;
        armed = false;
        hub->WaypointTeleportInputControl();
    }
};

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
            space->transform()->SetPosition(Vector3(0.0f, 50.0f, 0.0f));
            module->trackingSpaceCannon = space->transform();
            auto* eye = GameObject::Create("CannonEye", cannon->transform());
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
    EXPECT_NEAR(end.x, -2.0f - depth, 1e-3f);
    EXPECT_NEAR(end.z, 0.0f, 1e-3f);
    EXPECT_NEAR(Distance(reticle->transform()->position(), end), 0.0f, 1e-3f);
    Run(0.5f);
    EXPECT_NEAR(laser->material()->color.a, 0.5f, 0.03f);
    Run(1.0f);
    EXPECT_FLOAT_EQ(laser->material()->color.a, 0.2f);

    Headset::Script().Disconnect(HeadsetController::LeftRemote);
    Frame();
    EXPECT_FALSE(laser->enabled);
}

TEST_F(PointerInputTest, EachSetUpFaultIsLoggedOnItsOwn) {
    // A remote in the cannon without a cannon space, then the head without a ray.
    BuildScene("Tolvanir", [this] {
        Box("Head", Vector3(0.0f, 0.0f, 6.0f));
        GameObject::Create("Cannon")->AddComponent<MeteoritePuzzle>()->insideCannon = true;
    });
    Headset::Script().Connect(HeadsetController::LeftRemote);
    Run(0.1f);
    EXPECT_TRUE(LogContains("no trackingSpaceCannon set"));
    module->rayTransform = nullptr;
    Headset::Script().Disconnect(HeadsetController::Remotes);
    Run(0.1f);
    EXPECT_TRUE(LogContains("no rayTransform set"));
}

TEST_F(PointerInputTest, MissingHubOrHeadIsLoggedNotFatal) {
    BuildAimScene();
    module->gamecontroller = nullptr;
    module->rayTransform = nullptr;
    Run(0.1f);
    EXPECT_TRUE(LogContains("PointerRayModule: no gamecontroller set"));
    EXPECT_TRUE(LogContains("PointerRayModule: no rayTransform set"));
}

}  // namespace
}  // namespace keld
