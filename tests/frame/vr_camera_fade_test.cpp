/*
 * Drives a VRCameraFade through its fades and reads the results off the image colour, the loading
 * sign's alpha, the ray target flag and the audio snapshot. Build makes a small rig with a clear
 * image; a test then starts a fade and lets time pass with Run. The call that starts a fade
 * already sets the first colour and the flag, and the later frames blend towards the end colour. A
 * new plain fade replaces the running one, whereas the waitable forms run beside it.
 */
#include <cmath>

#include "frame/vr_camera_fade.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

class FadeTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The current snapshot is static state that outlasts a test; a name left by an earlier one
        // would break the check for an empty name.
        AudioMixerSnapshot::Reset();
    }
    // The rig with its fade, the full-view image and the loading sign.
    VRCameraFade* Build(bool fadeInOnStart = false) {
        engine->BeginScene("FadeScene");
        auto* rig = GameObject::Create("VRMain");
        image = GameObject::Create("FadeImage", rig->transform())->AddComponent<Image>();
        loading = GameObject::Create("Loading", rig->transform())->AddComponent<CanvasGroup>();
        // Neither 0 nor 1, so a test can tell a sign that was left alone from one that a fade has
        // driven to either end.
        loading->alpha = 0.3f;
        fade = rig->AddComponent<VRCameraFade>();
        fade->m_FadeImage = image;
        fade->loadingIndicator = loading;
        fade->m_FadeInOnStart = fadeInOnStart;
        image->color = Color::clear;
        // No frame runs here, so a test that needs the start step has to call Frame itself.
        engine->EndScene();
        return fade;
    }
    VRCameraFade* fade = nullptr;
    Image* image = nullptr;
    CanvasGroup* loading = nullptr;
};

// The clear colour is the fade colour with alpha 0 and the same red, green and blue, so a blend
// changes only the opacity. No frame runs before the checks, so this must happen during the wake
// step.
TEST_F(FadeTest, WakeMakesTheClearColourAndEnablesTheImage) {
    engine->BeginScene("FadeScene");
    auto* rig = GameObject::Create("VRMain");
    auto* img = GameObject::Create("FadeImage", rig->transform())->AddComponent<Image>();
    img->SetEnabled(false);
    auto* f = rig->AddComponent<VRCameraFade>();
    f->m_FadeImage = img;
    f->m_FadeColor = Color{0.2f, 0.4f, 0.6f, 1.0f};
    engine->EndScene();
    EXPECT_EQ(f->m_FadeOutColor, (Color{0.2f, 0.4f, 0.6f, 0.0f}));
    EXPECT_TRUE(img->enabled());
}

TEST_F(FadeTest, FadeOutBlendsLinearlyAndCatchesTheRay) {
    Build();
    fade->FadeOut(1.0f, false, false);
    EXPECT_TRUE(fade->IsFading());
    EXPECT_TRUE(image->raycastTarget);
    EXPECT_FLOAT_EQ(image->color.a, 0.0f);
    Run(0.5f);
    // The tolerance allows for about 21 ms of a one-second fade, since a frame need not end
    // exactly at the half.
    EXPECT_NEAR(image->color.a, 0.5f, 0.021f);
    EXPECT_TRUE(fade->IsFading());
    Run(0.6f);
    EXPECT_EQ(image->color, Color::black);
    EXPECT_FALSE(fade->IsFading());
    // The dark image keeps catching the ray until a fade-in starts.
    EXPECT_TRUE(image->raycastTarget);
    EXPECT_FLOAT_EQ(loading->alpha, 0.3f);  // no indicator asked for: untouched
}

TEST_F(FadeTest, NewFadeCutsOffTheRunningOneFromItsOwnStartColour) {
    Build();
    fade->FadeOut(0.5f, false, false);
    Run(0.2f);
    // 0.2 s of a 0.5 s fade gives an alpha near 0.4. The bounds make sure the fade-out is really
    // under way and not finished when it is cut off.
    ASSERT_GT(image->color.a, 0.2f);
    ASSERT_LT(image->color.a, 0.6f);
    fade->FadeIn(1.0f, false, false);
    // The view jumps to fully dark and rays pass from the first frame on.
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    EXPECT_FALSE(image->raycastTarget);
    Run(0.5f);
    EXPECT_NEAR(image->color.a, 0.5f, 0.021f);
    EXPECT_TRUE(fade->IsFading());
    // The cut-off fade-out never comes back to darken the view.
    Run(0.6f);
    // 1.1 s after the fade-in began. A fade-out still running would have left the image dark by
    // now, and the further half second shows that nothing darkens it later.
    EXPECT_EQ(image->color, Color::clear);
    EXPECT_FALSE(fade->IsFading());
    Run(0.5f);
    EXPECT_EQ(image->color, Color::clear);
}

TEST_F(FadeTest, ZeroDurationJumpsToTheEndColour) {
    struct Case {
        const char* name;
        bool fadeIn;
        float duration;
        Color end;
    };
    // A negative duration is treated like zero. Both must skip the division by the duration, which
    // for 0 s could put a NaN into the colour or the alpha.
    const Case cases[] = {
        {"out, 0 s", false, 0.0f, Color::black},
        {"in, 0 s", true, 0.0f, Color::clear},
        {"out, negative", false, -1.0f, Color::black},
    };
    Build();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the opposite colour, so that reaching the end colour proves the call changed
        // it.
        image->color = c.fadeIn ? Color::black : Color::clear;
        if (c.fadeIn)
            fade->FadeIn(c.duration, false, true);
        else
            fade->FadeOut(c.duration, false, true);
        EXPECT_EQ(image->color, c.end);
        EXPECT_FALSE(std::isnan(loading->alpha));
        // The sign follows the image, so its alpha is 1 after a fade to black and 0 after a fade
        // to clear.
        EXPECT_FLOAT_EQ(loading->alpha, c.end.a);
        EXPECT_FALSE(fade->IsFading());
        EXPECT_EQ(image->raycastTarget, !c.fadeIn);
        Frame();
        EXPECT_EQ(image->color, c.end);
    }
}

TEST_F(FadeTest, LoadingIndicatorFollowsOnlyWhenAsked) {
    Build();
    fade->FadeOut(0.5f, false, true);
    Run(0.25f);
    EXPECT_NEAR(loading->alpha, image->color.a, 1e-6f);
    Run(0.3f);
    EXPECT_FLOAT_EQ(loading->alpha, 1.0f);
    fade->FadeIn(0.5f, false, true);
    Run(0.6f);
    EXPECT_FLOAT_EQ(loading->alpha, 0.0f);
    // A value no fade ends on, to show that a fade without the indicator leaves it as it is.
    loading->alpha = 0.7f;
    fade->FadeOut(0.5f, false, false);
    Run(0.6f);
    EXPECT_FLOAT_EQ(loading->alpha, 0.7f);
}

TEST_F(FadeTest, AudioFollowsTheSnapshotOfTheDirection) {
    Build();
    // No snapshot set: the picture fades all the same.
    fade->FadeOut(0.2f, true, false);
    Run(0.3f);
    EXPECT_EQ(image->color, Color::black);
    EXPECT_EQ(AudioMixerSnapshot::Current(), "");

    fade->m_FadedSnapshot = std::make_shared<AudioMixerSnapshot>();
    fade->m_FadedSnapshot->name = "Faded";
    fade->m_DefaultSnapshot = std::make_shared<AudioMixerSnapshot>();
    fade->m_DefaultSnapshot->name = "Default";
    // The snapshot changes within the call, so the three fades can follow each other without any
    // time passing.
    fade->FadeOut(0.2f, true, false);
    EXPECT_EQ(AudioMixerSnapshot::Current(), "Faded");
    fade->FadeIn(0.2f, true, false);
    EXPECT_EQ(AudioMixerSnapshot::Current(), "Default");
    fade->FadeOut(0.2f, false, false);  // without fadeAudio the mixer stays
    EXPECT_EQ(AudioMixerSnapshot::Current(), "Default");
}

// With 0.4 s set, the fade is still running after 0.3 s and over after 0.5 s. The short form also
// leaves the loading sign alone.
TEST_F(FadeTest, FormsWithoutDurationUseTheFadeDuration) {
    Build();
    fade->m_FadeDuration = 0.4f;
    fade->FadeOut(false);
    Run(0.3f);
    EXPECT_TRUE(fade->IsFading());
    Run(0.2f);
    EXPECT_FALSE(fade->IsFading());
    EXPECT_EQ(image->color, Color::black);
    EXPECT_FLOAT_EQ(loading->alpha, 0.3f);
}

TEST_F(FadeTest, FadeInOnStartStartsDarkAndClears) {
    Build(true);
    Frame();  // start step
    EXPECT_FLOAT_EQ(image->color.a, 1.0f);
    EXPECT_TRUE(fade->IsFading());
    // Just longer than the default duration, which this test leaves unchanged.
    Run(2.1f);  // m_FadeDuration
    EXPECT_EQ(image->color, Color::clear);
    EXPECT_FALSE(fade->IsFading());
}

// Both fades write to the same image while they overlap, so the test compares only the end time of
// the waitable one and the final colour.
TEST_F(FadeTest, WaitableFormsLeaveARunningFadeAlone) {
    Build();
    // A helper that waits for the waitable form and notes when it ended.
    struct Waiter : Behaviour {
        Routine Run(VRCameraFade* f) {
            co_yield f->BeginFadeOut(0.5f, false, false);
            // Reached only once the inner fade has ended; the initial -1 would show that it never
            // did.
            doneAt = Time::time();
        }
        float doneAt = -1.0f;
    };
    auto* waiter = GameObject::Create("Waiter")->AddComponent<Waiter>();
    // Started first and lasting 2 s, so it is still running when the 0.5 s waitable fade ends. The
    // two runs below add up to 2.2 s, enough to see it finish.
    fade->FadeIn(2.0f, false, false);
    waiter->StartCoroutine(waiter->Run(fade));
    Run(0.7f);
    EXPECT_NEAR(waiter->doneAt, 0.5f, 0.05f);
    // The plain fade-in was not stopped: it outlasts the waitable form and ends clear.
    Run(1.5f);
    EXPECT_EQ(image->color, Color::clear);
}

// At half speed a one-second fade needs two seconds of Run: after 1.5 s only 0.75 s of it have
// passed, after 2.1 s it is over.
TEST_F(FadeTest, FollowsTheTimeScale) {
    Build();
    engine->timeScale = 0.5f;
    fade->FadeOut(1.0f, false, false);
    Run(1.5f);
    EXPECT_TRUE(fade->IsFading());
    Run(0.6f);
    EXPECT_FALSE(fade->IsFading());
}

TEST_F(FadeTest, ObserversHearStartAndEnd) {
    Build();
    std::vector<std::string> seen;
    const int a = VRCameraFade::OnFadeStarted.AddListener([&](VRCameraFade*, bool in, float d) {
        // Tenths of a second as a whole number, so 0.5 s is noted as "5" and the texts compare
        // exactly.
        seen.push_back(std::string(in ? "in " : "out ") + std::to_string(static_cast<int>(d * 10)));
    });
    const int b = VRCameraFade::OnFadeComplete.AddListener(
        [&](VRCameraFade*, bool in) { seen.push_back(in ? "in done" : "out done"); });
    fade->FadeOut(0.5f, false, false);
    Run(0.2f);
    fade->FadeIn(0.5f, false, false);  // the cut-off fade-out never reports an end
    Run(0.6f);
    // The events are static and the listeners hold a reference to the local list, so they have to
    // be removed before the test returns.
    VRCameraFade::OnFadeStarted.RemoveListener(a);
    VRCameraFade::OnFadeComplete.RemoveListener(b);
    EXPECT_EQ(seen, (std::vector<std::string>{"out 5", "in 5", "in done"}));
}

}  // namespace
}  // namespace keld
