/*
 * Drives small scene components frame by frame and checks what they leave on materials, lights,
 * transforms and active flags. A test builds its scene between BeginScene and EndScene, sets
 * fields or calls setters, then steps engine time before it reads the outcome. The slider test
 * goes the long way round: a scripted pointer drags a slider whose change event calls the colour
 * setters by name. The setters only store a value and a later frame applies it, so a read without
 * a step in between would see the old state.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/light.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/slider.h"
#include "scenery/effects/camera_shake.h"
#include "scenery/effects/camera_zoom.h"
#include "scenery/effects/emision_color_slider.h"
#include "scenery/effects/floating.h"
#include "scenery/effects/light_dimer.h"
#include "scenery/effects/material_color_slider.h"
#include "scenery/effects/object_set_active.h"
#include "scenery/effects/ping_ponf_rotate.h"
#include "scenery/effects/rotate_objects.h"
#include "scenery/gate_fixture.h"
#include "support/scripted_pointer.h"

namespace keld::test {
namespace {

using ShowcaseControlsTest = EngineTest;

Color Emission(GameObject* go) { return go->GetComponent<MeshRenderer>()->material()->GetColor("_EmissionColor"); }
Color Main(GameObject* go) { return go->GetComponent<MeshRenderer>()->material()->color; }

// ---------------------------------------------------------------- sliders, dragged

class DraggedSliderTest : public EngineTest {
protected:
    // A 4.6-unit slider from 0 to 46 in whole steps at (0, 0, 5), facing the
    // pointer at the origin, bound to both colour targets.
    void Build() {
        engine->BeginScene("Sliders");
        GameObject* events = GameObject::Create("EventSystem");
        events->AddComponent<EventSystem>();
        pointer = events->AddComponent<ScriptedPointerModule>();
        events->AddComponent<PhysicsRaycaster>();

        GameObject* sliderObject = GameObject::Create("ColourSlider");
        sliderObject->transform()->SetPosition({0, 0, 5});
        // The box is as long as the slider and 0.02 deep, so its front face lies at z = 5 - 0.01 =
        // 4.99, the depth at which At() places its points.
        sliderObject->AddComponent<BoxCollider>()->size = {4.6f, 0.3f, 0.02f};
        slider = sliderObject->AddComponent<Slider>();
        slider->minValue = 0;
        slider->maxValue = 46;
        slider->wholeNumbers = true;
        slider->length = 4.6f;

        emissive = GameObject::Create("Emissive");
        emissive->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
        emissive->AddComponent<EmisionColorSlider>();
        painted = GameObject::Create("Painted");
        painted->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
        painted->AddComponent<MaterialColorSlider>();
        slider->onValueChanged.AddListener(emissive, "AdjustColor");
        slider->onValueChanged.AddListener(painted, "AdjustColor");
        engine->EndScene();
        Frame();
    }
    // Where value v lies on the track's front face.
    static Vector3 At(float v) { return {(v / 46.0f - 0.5f) * 4.6f, 0, 4.99f}; }

    ScriptedPointerModule* pointer = nullptr;
    Slider* slider = nullptr;
    GameObject* emissive = nullptr;
    GameObject* painted = nullptr;
};

TEST_F(DraggedSliderTest, ADragAlongTheTrackDrivesBothColourSetters) {
    Build();
    // Each value is 4.6 / 46 = 0.1 wide and the track is centred on x = 0, so At(10) is (10 / 46 -
    // 0.5) * 4.6 = -1.3.
    pointer->PointAt({0, 0, 0}, At(10));
    pointer->Press();
    Frame();
    EXPECT_EQ(slider->value, 10.0f);
    EXPECT_TRUE(slider->dragging());
    // The value is set in the frame of the press, but the colour is read a frame later, so the
    // check does not depend on whether the target updates before or after the pointer is
    // processed.
    Frame();
    EXPECT_EQ(Emission(emissive), (Color{0, 1, 0, 1}));

    // Dragged on while held: the value follows the pointer, whole steps only.
    struct Stop {
        float at, value;
        Color emission, main;
    };
    // 3.4 rounds to 3, and 60 lies at x = 3.7, past the track's end at 2.3, so the value stops at
    // the maximum of 46. The stop after it shows that the drag is still held although the pointer
    // has left the track.
    const Stop stops[] = {{3.0f, 3, {1, 0.6f, 0, 1}, {1, 0.6784314f, 0, 1}},
                          {46.0f, 46, Color::white, Color::white},
                          {60.0f, 46, Color::white, Color::white},
                          {3.4f, 3, {1, 0.6f, 0, 1}, {1, 0.6784314f, 0, 1}},
                          {35.0f, 35, Color::black, Color::black}};
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.at);
        pointer->PointAt({0, 0, 0}, At(s.at));
        Frame();
        Frame();
        EXPECT_EQ(slider->value, s.value);
        EXPECT_EQ(Emission(emissive), s.emission);
        EXPECT_EQ(Main(painted), s.main);
    }
    pointer->Release();
    Frame();
    EXPECT_FALSE(slider->dragging());
    pointer->PointAt({0, 0, 0}, At(20));
    Run(0.1f);
    EXPECT_EQ(slider->value, 35.0f);
}

// ---------------------------------------------------------------- colour targets

TEST_F(ShowcaseControlsTest, ColourTargetsTakeOnlyExactWholeEntriesOfThePalette) {
    engine->BeginScene("Colours");
    GameObject* emissive = GameObject::Create("Emissive");
    emissive->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
    auto* emission = emissive->AddComponent<EmisionColorSlider>();
    GameObject* painted = GameObject::Create("Painted");
    painted->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
    auto* material = painted->AddComponent<MaterialColorSlider>();
    engine->EndScene();

    struct Case {
        float selection;
        Color emission, main;  // after the setting
    };
    const Color orange{1, 0.6f, 0, 1}, amber{1, 0.6784314f, 0, 1};
    // The order matters, since each case starts from the colours the one before it left. After 3,
    // the values 3.5, -1 and 47 name no entry, so orange and amber must remain; 15 then shows that
    // an unusable value does not block later ones.
    const Case cases[] = {
        {0, Color::red, Color::red},
        {3, orange, amber},  // the one entry where the two differ
        {3.5f, orange, amber},
        {-1, orange, amber},
        {47, orange, amber},
        {15, {0, 1, 1, 1}, {0, 1, 1, 1}},
        {38, {0.2f, 0.2f, 0.4f, 1}, {0.2f, 0.2f, 0.4f, 1}},
        {46, Color::white, Color::white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        TypeRegistry::Call(emission, "AdjustColor", MethodArg(c.selection));
        TypeRegistry::Call(material, "AdjustColor", MethodArg(c.selection));
        EXPECT_EQ(emission->ColorSelection, c.selection);  // the setter only stores
        Frame();
        EXPECT_EQ(Emission(emissive), c.emission);
        EXPECT_EQ(Main(painted), c.main);
    }
}

// ---------------------------------------------------------------- object selector

TEST_F(ShowcaseControlsTest, TheSelectorShowsTheObjectsWhoseConnectionEqualsTheSelection) {
    engine->BeginScene("Selector");
    auto* selector = GameObject::Create("Selector")->AddComponent<ObjectSetActive>();
    // Runs parallel to the slots, with index i for slot i + 1; the null entry keeps later indexes
    // aligned.
    std::vector<GameObject*> shown;
    for (int i = 0; i < ObjectSetActive::kSlots; ++i) {
        if (i == 30) {
            shown.push_back(nullptr);  // an empty slot
            continue;
        }
        GameObject* go = GameObject::Create("Item" + std::to_string(i + 1));
        selector->*ObjectSetActive::ObjectSlots()[i] = go;
        shown.push_back(go);
    }
    selector->connection_60 = 5.0f;  // shows together with object 5
    engine->EndScene();

    struct Case {
        float selected;
        std::vector<int> visible;  // 1-based slots
    };
    // 31 selects the empty slot, so nothing shows. 12.5 equals no connection, which rules out
    // rounding to 12 or 13. One selector serves all the cases, so objects shown by one case must
    // also disappear in the next.
    const Case cases[] = {{0, {}}, {12, {12}}, {5, {5, 60}}, {31, {}}, {12.5f, {}}, {1, {1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        selector->AdjustSelected(c.selected);
        Frame();
        for (int i = 0; i < ObjectSetActive::kSlots; ++i) {
            if (!shown[i]) continue;
            const bool expected = std::find(c.visible.begin(), c.visible.end(), i + 1) != c.visible.end();
            EXPECT_EQ(shown[i]->activeSelf(), expected) << "slot " << i + 1;
        }
    }
}

// ---------------------------------------------------------------- turns

TEST_F(ShowcaseControlsTest, RotateOnceTurnsExactlyOneWholeTurnAtAnyFrameRate) {
    // At none of these steps is the turn's 0.72 s a whole number of frames, so the last step has
    // to be cut short for the object to end at 30 degrees again.
    for (float dt : {1.0f / 72.0f, 1.0f / 30.0f, 0.1f, 0.5f}) {
        SCOPED_TRACE(dt);
        engine->BeginScene("Once");
        GameObject* go = GameObject::Create("Turntable");
        go->transform()->SetEulerAngles({0, 30, 0});
        auto* once = go->AddComponent<RotateOnce>();
        engine->EndScene();
        Frame(dt);
        ExpectNear(go->transform()->eulerAngles(), {0, 30, 0}, 1e-4f);  // finished: still

        TypeRegistry::Call(once, "Adjustfinished", MethodArg(0.0f));
        float turned = 0.0f;
        Vector3 last = go->transform()->forward();
        int frames = 0;
        // The frame limit keeps a turn that never finishes from hanging the test; the check on
        // finished below then fails.
        while (once->finished == 0.0f && frames < 1000) {
            Frame(dt);
            turned += Angle(last, go->transform()->forward());
            last = go->transform()->forward();
            ++frames;
        }
        EXPECT_EQ(once->finished, 1.0f);
        EXPECT_EQ(once->rotationleft, 360.0f);
        // The turn takes whole frames: at 0.1 s it needs 8 of them, 0.8 s, which is within one
        // frame of 0.72 s.
        EXPECT_NEAR(frames * dt, 0.72f, dt + 1e-4f);
        ExpectNear(go->transform()->eulerAngles(), {0, 30, 0}, 0.05f);
        // Angle gives at most 180 degrees, so larger steps cannot be summed. 360 degrees in 0.72 s
        // is 500 per second: 50 per frame at 0.1 s, but 250 at 0.5 s, which would be measured as
        // 110.
        if (dt < 0.3f) {
            EXPECT_NEAR(turned, 360.0f, 0.1f);
        }
    }
}

TEST_F(ShowcaseControlsTest, SettersStoreTheirValueAndTheComponentsApplyItEveryFrame) {
    engine->BeginScene("Setters");
    GameObject* zoomObject = GameObject::Create("Zoom", GameObject::Create("Rig")->transform());
    auto* zoom = zoomObject->AddComponent<CameraZoom>();
    GameObject* pointObject = GameObject::Create("Point");
    auto* point = pointObject->AddComponent<RotatePerPoint>();
    GameObject* spinObject = GameObject::Create("Spin");
    auto* spin = spinObject->AddComponent<RotatePerFrame>();
    GameObject* turnObject = GameObject::Create("Turn");
    auto* turn = turnObject->AddComponent<RotateObjects>();
    turn->speedX = 10.0f;
    engine->EndScene();
    Frame();
    ExpectNear(zoomObject->transform()->localPosition, {1, 1, 1});

    TypeRegistry::Call(zoom, "AdjustPosition_X", MethodArg(2.5f));
    TypeRegistry::Call(zoom, "AdjustPosition_Z", MethodArg(-4.0f));
    TypeRegistry::Call(point, "AdjustPoint_y", MethodArg(120.0f));
    TypeRegistry::Call(point, "AdjustPoint_x", MethodArg(15.0f));
    TypeRegistry::Call(spin, "AdjustSpeed", MethodArg(90.0f));
    EXPECT_EQ(zoom->position_X, 2.5f);
    EXPECT_EQ(spin->speed, 90.0f);
    // Y of the zoom was never set, so it keeps 1 while X and Z change. The point angles are
    // absolute and stay put over the second, whereas the two spinners add speed times step in each
    // frame.
    Run(1.0f);
    ExpectNear(zoomObject->transform()->localPosition, {2.5f, 1, -4});
    ExpectNear(pointObject->transform()->eulerAngles(), {15, 120, 0}, 1e-3f);
    EXPECT_NEAR(spinObject->transform()->eulerAngles().y, 90.0f + 0.2f, 0.05f);  // after a frame at 10
    EXPECT_NEAR(turnObject->transform()->eulerAngles().x, 10.0f + 0.2f, 0.05f);  // 51 frames of 0.02 s
}

TEST_F(ShowcaseControlsTest, PingPongRotationBouncesBetweenZeroAndItsRange) {
    engine->BeginScene("PingPong");
    auto* rocker = GameObject::Create("Rocker")->AddComponent<PingPonf_Rotate>();
    rocker->Rotate_X = 30.0f;
    rocker->Speed_X = 60.0f;
    rocker->Rotate_Y = 0.0f;  // no range: stays at 0
    rocker->Speed_Y = 50.0f;
    // A negative range is treated like none: the angle must stay at 0 despite the speed.
    rocker->Rotate_Z = -5.0f;
    rocker->Speed_Z = 50.0f;
    engine->EndScene();
    float highest = 0.0f;
    for (int i = 0; i < 200; ++i) {
        Frame(0.01f);
        const Vector3 e = rocker->transform()->localEulerAngles();
        // The angle follows engine time, not a sum of steps: at 0.25 s it is 15 and rising, at
        // 0.75 s the 45 degrees fold back to 15. The 200 frames last for two full swings.
        const float expected = Mathf::PingPong(60.0f * static_cast<float>(engine->time()), 30.0f);
        EXPECT_NEAR(e.x, expected, 1e-2f);
        // An angle a hair below 0 can read as nearly 360; shifting by 180 before the modulo turns
        // 359.999 into -0.001, so it counts as near 0.
        EXPECT_NEAR(std::fmod(e.y + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);
        EXPECT_NEAR(std::fmod(e.z + 180.0f, 360.0f) - 180.0f, 0.0f, 1e-3f);
        EXPECT_FALSE(std::isnan(e.y));
        highest = std::max(highest, e.x);
    }
    EXPECT_NEAR(highest, 30.0f, 0.7f);
}

// ---------------------------------------------------------------- things that run on their own

TEST_F(ShowcaseControlsTest, TheAlarmLightPulsesWithinItsRangeAndFadesOutWithoutTheAlarm) {
    engine->BeginScene("Alarm");
    GameObject* go = GameObject::Create("Alarm");
    auto* light = go->AddComponent<Light>();
    auto* dimmer = go->AddComponent<LightDimer>();
    dimmer->alarmOn = true;
    engine->EndScene();
    EXPECT_EQ(light->intensity, 0.0f);
    EXPECT_EQ(dimmer->targetIntensity, 2.0f);

    float lastTarget = dimmer->targetIntensity;
    int flips = 0;
    for (int i = 0; i < 72 * 20; ++i) {
        const float before = light->intensity;
        Frame(1.0f / 72.0f);
        if (dimmer->targetIntensity != lastTarget) {
            ++flips;
            // lastTarget is still the level the light was heading for, so it must be compared
            // before the new target replaces it.
            EXPECT_LT(std::fabs(lastTarget - light->intensity), 0.2f);  // flipped within the margin
            lastTarget = dimmer->targetIntensity;
        }
        // The first two seconds are left out because the light climbs from 0, below the lower
        // bound. After that both bounds are strict: the light has to turn back before it reaches
        // either.
        if (i > 72 * 2) {
            EXPECT_GT(light->intensity, 0.5f);
            EXPECT_LT(light->intensity, 2.0f);
        }
        (void)before;
    }
    EXPECT_GT(flips, 10);

    dimmer->alarmOn = false;
    float last = light->intensity;
    for (int i = 0; i < 72 * 10; ++i) {
        Frame(1.0f / 72.0f);
        EXPECT_LE(light->intensity, last);
        last = light->intensity;
    }
    EXPECT_LT(last, 1e-5f);
}

TEST_F(ShowcaseControlsTest, CameraShakeRestsExactlyAtItsPlaceAfterShakingAndWhenSwitchedOffMidShake) {
    engine->BeginScene("Shake");
    GameObject* cam = GameObject::Create("Camera", GameObject::Create("Rig")->transform());
    cam->transform()->localPosition = {1, 2, 3};
    auto* shake = cam->AddComponent<CameraShake>();
    engine->EndScene();
    EXPECT_EQ(shake->camTransform.get(), cam->transform());
    EXPECT_EQ(shake->originalPos, Vector3(1, 2, 3));

    shake->shake = 1.0f;
    float farthest = 0.0f;
    int shakingFrames = 0;
    // The shake field counts down seconds, so 1 s covers about 50 of the 60 frames and the rest
    // must find the camera still. The comparison afterwards is exact: the camera has to be put
    // back, not merely brought close.
    for (int i = 0; i < 60; ++i) {
        Frame(0.02f);
        const float d = Distance(cam->transform()->localPosition, {1, 2, 3});
        farthest = std::max(farthest, d);
        if (d > 0.0f) ++shakingFrames;
        EXPECT_LE(d, 0.7f + 1e-5f);
    }
    EXPECT_GT(farthest, 0.1f);
    EXPECT_NEAR(shakingFrames, 50, 1);  // 1 s of 0.02 s frames, give or take rounding
    EXPECT_EQ(cam->transform()->localPosition, Vector3(1, 2, 3));
    EXPECT_EQ(shake->shake, 0.0f);

    // Switched off mid-shake and on again: no drift.
    shake->shake = 1.0f;
    Run(0.3f);
    // The camera must really be displaced here, or the checks on switching off would prove
    // nothing.
    ASSERT_NE(cam->transform()->localPosition, Vector3(1, 2, 3));
    shake->SetEnabled(false);
    // No frame runs in between, so switching off itself has to put the camera back. Were it left
    // displaced, reading its position again on switching on would make the displaced place the new
    // rest place.
    EXPECT_EQ(cam->transform()->localPosition, Vector3(1, 2, 3));
    shake->SetEnabled(true);
    EXPECT_EQ(shake->originalPos, Vector3(1, 2, 3));
    Run(1.0f);
    EXPECT_EQ(cam->transform()->localPosition, Vector3(1, 2, 3));
}

TEST_F(ShowcaseControlsTest, FloatingBobsAboutItsStartHeightOnceEveryPiSeconds) {
    engine->BeginScene("Float");
    GameObject* go = GameObject::Create("Buoy");
    go->transform()->SetPosition({3, 10, -2});
    auto* f = go->AddComponent<Floating>();
    f->amplitude = 0.5f;
    f->speed = 2.0f;
    engine->EndScene();
    float low = 100.0f, high = -100.0f;
    // sin(2t) repeats every pi seconds, about 3.14, so 4 s of frames pass both extremes wherever
    // the phase starts.
    for (int i = 0; i < 400; ++i) {
        Frame(0.01f);
        const Vector3 p = go->transform()->position();
        EXPECT_EQ(p.x, 3.0f);
        EXPECT_EQ(p.z, -2.0f);
        EXPECT_NEAR(p.y, 10.0f + 0.5f * std::sin(2.0f * static_cast<float>(engine->time())), 1e-4f);
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    EXPECT_NEAR(low, 9.5f, 1e-3f);
    EXPECT_NEAR(high, 10.5f, 1e-3f);
    // The start height is kept apart from the moving position; bobbing about the current height
    // instead would let the object drift.
    EXPECT_EQ(f->tempVal, 10.0f);
}

}  // namespace
}  // namespace keld::test
