// Quality by device and by frame rate: cull distances, the governor stepping
// the render scale on a fake clock, and the frame-rate readouts.
#include <string>
#include <vector>

#include "frame/auto_quality_fps.h"
#include "frame/camera_cull_layer_distance.h"
#include "frame/device_quality_list.h"
#include "frame/fps_counter.h"
#include "frame/game_controller_fixture.h"
#include "frame/lowest_quality_at_start.h"
#include "frame/render_scale_target.h"
#include "platform/headset.h"
#include "platform/preferences.h"

namespace keld {
namespace {

using test::GameControllerTest;

// Checks how picture quality is chosen: from a table of devices, from the measured frame rate, and
// by hand through buttons or the headset pad. Results are read back from the global quality level
// and eye render scale, so tests set a known starting value where the old one could mislead. Time
// is simulated, with the length passed to Frame standing for the frame rate, so minutes of
// measuring run without waiting. Shown messages are collected in one list through a static event,
// whose listener must be removed before the fixture goes away.
class QualityTest : public GameControllerTest {
protected:
    void TearDown() override {
        // For tests that never load a governor the id is still -1, which must match no listener.
        // The removal comes first because the lambda captures this fixture.
        GameController::OnMessageShown.RemoveListener(messageId_);
        GameControllerTest::TearDown();
    }
    // A rig scene with a governor; `tune` runs before its start.
    Auto_Quality_FPS* LoadGovernor(const std::function<void(Auto_Quality_FPS&)>& tune = nullptr) {
        // Added before the rig loads so that messages shown during loading are caught too. Call
        // this once per test: a second call would overwrite the id, and the first listener would
        // stay on the event.
        messageId_ = GameController::OnMessageShown.AddListener([this](const std::string& m) { messages.push_back(m); });
        Auto_Quality_FPS* governor = nullptr;
        // The governor is created inside the configure callback, which captures the local by
        // reference, so the callback has to run before LoadRig returns for the pointer to be set.
        LoadRig("Quarnel", {.configure = [&](GameController&) {
            governor = GameObject::Create("Governor")->AddComponent<Auto_Quality_FPS>();
            if (tune) tune(*governor);
        }});
        return governor;
    }
    std::vector<std::string> messages;

private:
    int messageId_ = -1;
};

// After the first frame layer 19 alone has a distance, 30. Passing 140 then sets layers 13 and 14
// to 140 but 11 and 12 to 100, and leaves layer 19 and the rest as they were.
TEST_F(QualityTest, CullDistancesLayer19FromTheStartTheRestFromTheDeviceDistance) {
    auto* obj = GameObject::Create("Eye");
    auto* cam = obj->AddComponent<Camera>();
    auto* cull = obj->AddComponent<CameraCullLayerDistance>();
    Frame();
    for (int i = 0; i < 32; ++i) EXPECT_FLOAT_EQ(cam->layerCullDistances[i], i == 19 ? 30.0f : 0.0f) << i;
    cull->SetCameraLayerCullDistances(140.0f);
    for (int i = 0; i < 32; ++i) {
        const float want = i == 11 || i == 12 ? 100.0f : i == 13 || i == 14 ? 140.0f : i == 19 ? 30.0f : 0.0f;
        EXPECT_FLOAT_EQ(cam->layerCullDistances[i], want) << i;
    }
}

TEST_F(QualityTest, DeviceRowWithAnEmptyKeyMatchesEveryDeviceAfterTheRowsBeforeIt) {
    auto list = std::make_shared<DeviceQualityList>();
    // Order decides which row applies. "Lumen S" gets quality 1 and scale 0.6 from the second row,
    // although the third row names Lumen.
    list->devices = {{"Vista", "Vista", 2, 0.9f, 150.0f}, {"any", "", 1, 0.6f, 0.0f}, {"Lumen", "Lumen", 0, 0.5f, 0.0f}};
    struct Case {
        const char* model;
        int quality;
        float scale;
    };
    for (const Case& c : {Case{"Keld Vista", 2, 0.9f}, Case{"Lumen S", 1, 0.6f}, Case{"", 1, 0.6f}}) {
        SCOPED_TRACE(c.model);
        // The model is set before the rig loads, and the row takes effect by the end of the first
        // frame, so the results are read only after it.
        Headset::Script().SetDeviceModel(c.model);
        LoadRig("Tolvanir", {.configure = [&](GameController& h) { h.deviceQualityList = list; }});
        Frame();
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.quality);
        EXPECT_FLOAT_EQ(XRSettings::eyeTextureResolutionScale, c.scale);
    }
}

// At 60 fps the governor lowers the render scale by 0.1 per window. The first step comes at about
// 7 s, after 5 s of delay and one 2 s window, and the others at about 9, 11, 13 and 15 s.
TEST_F(QualityTest, GovernorAt60FpsStepsFiveTimesToJustUnderHalfThenStaysAndSettles) {
    Auto_Quality_FPS* governor = LoadGovernor();
    Frame(1.0f / 60.0f);
    ASSERT_FLOAT_EQ(XRSettings::eyeTextureResolutionScale, 1.0f);
    std::vector<float> changes;  // game times of the scale changes
    float scale = XRSettings::eyeTextureResolutionScale;
    // Ends when the governor switches itself off; the limit of 130 s keeps the loop from running
    // forever if it never does.
    while (engine->time() < 130.0 && governor->enabled()) {
        Frame(1.0f / 60.0f);
        if (XRSettings::eyeTextureResolutionScale != scale) {
            changes.push_back(static_cast<float>(engine->time()));
            scale = XRSettings::eyeTextureResolutionScale;
        }
    }
    ASSERT_EQ(changes.size(), 5u);
    // A window ends with the first frame that fills its 2 s.
    EXPECT_NEAR(changes[0], 7.0f, 0.05f);
    for (std::size_t i = 1; i < changes.size(); ++i) EXPECT_NEAR(changes[i] - changes[i - 1], 2.0f, 0.05f) << i;
    // Compared exactly. Taking 0.1f from 1.0f five times in float arithmetic ends just below 0.5,
    // and the messages show the rounded value.
    EXPECT_EQ(XRSettings::eyeTextureResolutionScale, 0.49999991f);
    EXPECT_EQ(messages, (std::vector<std::string>{"Render Scale is 0.9", "Render Scale is 0.8", "Render Scale is 0.7",
                                                  "Render Scale is 0.6", "Render Scale is 0.5"}));
    // It settles once the counted time reaches 120 s (5 s of delay and 58 windows).
    EXPECT_FALSE(governor->enabled());
    // After 57 windows the count is about 5 + 114 = 119 s, still short of 120, so the 58th window
    // settles it at about 121 s.
    EXPECT_GT(engine->time(), 120.0);
    EXPECT_LT(engine->time(), 123.0);
    EXPECT_GE(governor->Total_Time, 120.0f);
    // Only the render scale moved during the run. The quality level was 3 in all the windows, so
    // the most used level is also the current one and nothing needs changing.
    EXPECT_TRUE(LogContains("The most used quality level is (3)."));
    EXPECT_TRUE(LogContains("And that's the current quality level."));
    EXPECT_TRUE(LogContains("Currently in the lowest quality level (3)"));
}

// At 90 fps the rate lies between the two targets, so the first window, ending at about 7 s,
// changes nothing and makes the next check wait 30 s.
TEST_F(QualityTest, GovernorBetweenTheTargetsWidensItsWindowAndKeepsTheScale) {
    Auto_Quality_FPS* governor = LoadGovernor([](Auto_Quality_FPS& g) { g.StayOnTheMostUsedQualitySettingsAfter = 0.0f; });
    Run(8.0f, 1.0f / 90.0f);
    EXPECT_FLOAT_EQ(governor->Currently_CheckEvery, 30.0f);
    EXPECT_NEAR(governor->Current_FPS, 90.0f, 0.5f);
    EXPECT_TRUE(LogContains("Between min and max fps: No changes to the current quality level (3)"));
    // A settle time of 0 never settles; above the top target the scale would
    // rise, but it is at 1 already.
    Run(200.0f, 1.0f / 120.0f);
    EXPECT_TRUE(governor->enabled());
    EXPECT_FLOAT_EQ(XRSettings::eyeTextureResolutionScale, 1.0f);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(governor->SaveHowManyTimesTheCurrentQualityWasUsed_Array.empty());
}

TEST_F(QualityTest, GovernorSettlesOnTheMostUsedLevelTheLowestOnATie) {
    Auto_Quality_FPS* governor = LoadGovernor([](Auto_Quality_FPS& g) {
        g.StayOnTheMostUsedQualitySettingsAfter = 13.0f;  // 5 s of delay and four 2-s windows
        g.ApplyExpensiveQualityChanges = false;
    });
    Frame(0.02f);
    // Set after the first frame, because the rig applies its own settings during it and would
    // overwrite the value.
    XRSettings::eyeTextureResolutionScale = 0.5f;  // at 50 fps no step is left
    QualitySettings::SetQualityLevel(1, true);
    // Brings the time to 10 s, midway between the windows ending at 9 and 11 s, so that a small
    // drift in the window ends cannot move a count from one level to the other.
    Run(10.0f - 0.02f, 0.02f);  // windows ending at about 7 and 9 s
    QualitySettings::SetQualityLevel(3, true);
    Run(4.5f, 0.02f);  // windows ending at 11 and 13 s, then it settles
    // The index is the quality level and the value the number of windows spent in it: two in level
    // 1 and two in level 3. On this tie level 1 wins.
    EXPECT_EQ(governor->SaveHowManyTimesTheCurrentQualityWasUsed_Array, (std::vector<int>{0, 2, 0, 2}));
    EXPECT_FALSE(governor->enabled());
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    // The test's own calls passed true, so false here shows that the governor made the last change
    // and used its ApplyExpensiveQualityChanges setting.
    EXPECT_FALSE(QualitySettings::lastApplyExpensive());
    EXPECT_TRUE(LogContains("Changing quality level from (3) to (1)."));
}

TEST_F(QualityTest, ReadoutRoundsHalvesToEvenAndColoursByItsThreshold) {
    struct Rounding {
        std::uint64_t frames;
        float seconds;
        int want;
    };
    // 111 frames in 2 s is 55.5 and goes up to 56, while 109 in 2 s is 54.5 and goes down to 54;
    // rounding halves up would give 55 there. A span of zero seconds gives 0 instead of a division
    // by zero.
    for (const Rounding& r : {Rounding{55, 1.0f, 55}, Rounding{111, 2.0f, 56}, Rounding{109, 2.0f, 54},
                              Rounding{29, 0.5f, 58}, Rounding{7, 0.0f, 0}})
        EXPECT_EQ(RoundedFramesPerSecond(r.frames, r.seconds), r.want) << r.frames << " in " << r.seconds;

    struct Shown {
        bool plain;
        float fps;
        bool good;
    };
    // The text's own colour, which differs from green, must survive when the rate is too low.
    const Color own{0.2f, 0.2f, 0.2f, 1.0f};
    for (const Shown& s :
         {Shown{.plain = false, .fps = 55, .good = false}, Shown{.plain = false, .fps = 56, .good = true},
          Shown{.plain = true, .fps = 57, .good = false}, Shown{.plain = true, .fps = 58, .good = true}}) {
        SCOPED_TRACE(std::to_string(s.plain) + " at " + std::to_string(s.fps));
        auto* obj = GameObject::Create("Readout");
        auto* text = obj->AddComponent<Text>();
        text->color = own;
        // The two readouts have different limits: FPSCounter1 turns green at 58 and not at 57,
        // FPSCounter at 56 and not at 55.
        if (s.plain)
            obj->AddComponent<FPSCounter1>()->fpsText = text;
        else
            obj->AddComponent<FPSCounter>()->fpsText = text;
        Run(4.0f, 1.0f / s.fps);
        EXPECT_EQ(text->text, std::to_string(static_cast<int>(s.fps)));
        EXPECT_EQ(text->color, s.good ? Color::green : own);
        // Removed at once so that this readout does not go on measuring during the next case,
        // which runs at another frame rate.
        DestroyImmediate(obj);
    }
}

TEST_F(QualityTest, ChangeQualityAppliesItsRowStoresTheLevelAndGatesTheButtons) {
    struct Case {
        int target;
        int level;
        float scale;
    };
    // Stored before the readout exists, so the readout starts at level 2 with that level's button
    // disabled.
    PlayerPrefs::SetInt("qualityLevel", 2);
    auto* obj = GameObject::Create("Readout");
    auto* counter = obj->AddComponent<FPSCounter>();
    for (int i = 0; i < 4; ++i) counter->qualityButtons.push_back(GameObject::Create("Q" + std::to_string(i))->AddComponent<Button>());
    Frame();
    EXPECT_EQ(counter->qualityLevel, 2);
    EXPECT_FALSE(counter->qualityButtons[2]->interactable);
    // No row uses 0.3, so the first case cannot pass on a scale left over from earlier.
    XRSettings::eyeTextureResolutionScale = 0.3f;
    // The order matters. Targets 7 and -1 lie outside the four rows and must leave level 3 and
    // scale 1.0 from the case before them.
    for (const Case& c : {Case{0, 0, 0.8f}, Case{1, 1, 0.9f}, Case{2, 2, 0.9f}, Case{3, 3, 1.0f}, Case{7, 3, 1.0f}, Case{-1, 3, 1.0f}}) {
        SCOPED_TRACE(c.target);
        // Set by hand so that its turning false marks the moment the change is applied: still true
        // after 0.4 s, false after 0.6 s.
        counter->fpsTimerRunning = true;
        counter->ChangeQuality(c.target);
        Run(0.4f);
        EXPECT_TRUE(counter->fpsTimerRunning);  // applied only after 0.5 s
        Run(0.2f);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
        EXPECT_FLOAT_EQ(XRSettings::eyeTextureResolutionScale, c.scale);
        // The fallback of -5 is no valid level, so a value that was never stored cannot pass as a
        // match.
        EXPECT_EQ(PlayerPrefs::GetInt("qualityLevel", -5), c.level);
        EXPECT_FALSE(counter->fpsTimerRunning);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(counter->qualityButtons[i]->interactable, i != c.level) << i;
    }
}

TEST_F(QualityTest, LowestQualityAtStartGivesEachLevelItsDetailLimit) {
    // The settings are checked without running a frame, so adding the component must already have
    // done the work. The detail limits run opposite to the levels: level 2 gets 0, level 1 gets 1
    // and level 0 gets 2, and the component ends on level 0.
    GameObject::Create("Q")->AddComponent<Lowest_Quality_At_Start>();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    EXPECT_TRUE(QualitySettings::lastApplyExpensive());
    EXPECT_EQ(QualitySettings::maximumLODLevelOf(2), 0);
    EXPECT_EQ(QualitySettings::maximumLODLevelOf(1), 1);
    EXPECT_EQ(QualitySettings::maximumLODLevelOf(0), 2);
}

TEST_F(QualityTest, CancelQualityChangeClosesThePanelAndRemovesTheReadoutLeavingTheQuality) {
    QualitySettings::SetQualityLevel(1, true);
    XRSettings::eyeTextureResolutionScale = 0.9f;
    auto* panel = GameObject::Create("AskPanel");
    auto* obj = GameObject::Create("Readout");
    auto* counter = obj->AddComponent<FPSCounter>();
    counter->askChangeQualityPanel = panel;
    Frame();
    // The component is destroyed by the cancel, so the raw pointer must not be used afterwards;
    // this reference turns false once its object is gone.
    const Ref<FPSCounter> kept(counter);
    counter->CancelQualityChange();
    // Longer than the 0.5 s that ChangeQuality waits, so a change still pending would have been
    // applied before the checks.
    Run(1.0f);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_FALSE(kept);  // the readout and its measuring are gone
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_FLOAT_EQ(XRSettings::eyeTextureResolutionScale, 0.9f);
}

TEST_F(QualityTest, RenderScaleTargetStepsByATenthPerPressWithinItsBounds) {
    LoadRig("Quarnel");
    GameObject::Create("Tuner")->AddComponent<RenderScaleTarget>();
    Frame();  // the hub applies its device row first
    // Drops what was shown while loading, so that the counts below come from button presses alone.
    messages.clear();
    const int id = GameController::OnMessageShown.AddListener([this](const std::string& m) { messages.push_back(m); });
    struct Case {
        float from;
        HeadsetButton button;
        float to;
        bool shown;
    };
    const Case cases[] = {
        {0.5f, HeadsetButton::PadUp, 0.6f, true},
        {0.5f, HeadsetButton::PadDown, 0.4f, true},
        {1.0f, HeadsetButton::PadUp, 1.0f, false},    // at the top
        {0.1f, HeadsetButton::PadDown, 0.1f, false},  // at the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.button == HeadsetButton::PadUp ? " up" : " down"));
        messages.clear();
        // Each case sets its own starting scale, so no case depends on the step made before it.
        XRSettings::eyeTextureResolutionScale = c.from;
        Headset::Script().Press(c.button);
        Frame();
        Frame();  // held: one step per press
        Headset::Script().Release(c.button);
        // A frame with the button up, so that the press in the next case counts as a new one.
        Frame();
        // A tolerance is needed because adding or taking away a tenth is not exact in float.
        EXPECT_NEAR(XRSettings::eyeTextureResolutionScale, c.to, 1e-6f);
        ASSERT_EQ(messages.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            // A result of 0 from this search means that the message starts with the text; the
            // number after it is left unchecked.
            EXPECT_EQ(messages[0].rfind("Changed to ", 0), 0u) << messages[0];
        }
    }
    GameController::OnMessageShown.RemoveListener(id);
}

}  // namespace
}  // namespace keld
