/*
 * Measures the frame rate by marking the frame count and real time, waiting, and dividing the
 * differences, in an endless coroutine for each readout. FPSCounter also changes the quality level
 * behind a fade and stores it in the preferences, from which Start reads it back to set the
 * buttons.
 */
#include "frame/fps_counter.h"

#include <cmath>

#include "frame/vr_camera_fade.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/render_settings.h"
#include "platform/ui.h"

namespace keld {

int RoundedFramesPerSecond(std::uint64_t frames, float seconds) {
    // Guards the division: when no time has passed the rate is 0.
    if (seconds <= 0.0f) return 0;
    // nearbyint rounds in the default mode: halves to the even neighbour.
    return static_cast<int>(std::nearbyint(static_cast<float>(frames) / seconds));
}

namespace {

// The frame counter and the real time at one moment.
struct FrameMark {
    std::uint64_t frames;
    float time;
    static FrameMark Now() { return {Time::frameCount(), Time::realtimeSinceStartup()}; }
    // Divides by the time that really passed, since a wait can end later than asked. For example,
    // 37 frames in 0.51 seconds give 72.5 and a little more, so 73.
    int RateSince() const { return RoundedFramesPerSecond(Time::frameCount() - frames, Time::realtimeSinceStartup() - time); }
};

}  // namespace

// ---------------------------------------------------------------- FPSCounter

void FPSCounter::Start() {
    // Kept before FPS first changes the colour, because low readings switch back to it.
    if (fpsText) origCol = fpsText->color;
    StartCoroutine(FPS());
    qualityLevel = PlayerPrefs::GetInt("qualityLevel", 0);
    UpdateButtons();
}

Routine FPSCounter::FPS() {
    // The first measurement starts after three seconds, which leaves the scene's first frames out
    // of the readout.
    co_yield WaitForSeconds(3.0f);
    for (;;) {
        const FrameMark mark = FrameMark::Now();
        co_yield WaitForSeconds(frequency);
        FramesPerSec = mark.RateSince();
        if (showFPS && fpsText) {
            fpsText->text = std::to_string(FramesPerSec);
            // A reading of 55 keeps the original colour; 56 is the first to get cola.
            fpsText->color = FramesPerSec > 55 ? cola : origCol;
        }
    }
}

void FPSCounter::ChangeQuality(int targetQualityLevel) { StartCoroutine(IChangeQuality(targetQualityLevel)); }

Routine FPSCounter::IChangeQuality(int targetQualityLevel) {
    if (askChangeQualityPanel) askChangeQualityPanel->SetActive(false);
    if (camFade) camFade->FadeOut(0.4f, false, false);
    // Slightly longer than the 0.4 second fade, so the quality switch happens once the view is
    // covered.
    co_yield WaitForSeconds(0.5f);
    // Engine level and render scale for each level.
    static constexpr float kScales[4] = {0.8f, 0.9f, 0.9f, 1.0f};
    // The range check also protects the index into kScales, which has four entries.
    if (targetQualityLevel >= 0 && targetQualityLevel <= 3) {
        qualityLevel = targetQualityLevel;
        QualitySettings::SetQualityLevel(targetQualityLevel, true);
        XRSettings::eyeTextureResolutionScale = kScales[targetQualityLevel];
    } else {
        Warn("FPSCounter", *this, "quality level " + std::to_string(targetQualityLevel) + " is not 0 to 3; nothing changed");
    }
    // A rejected level comes through here too: qualityLevel still holds the old value, so that is
    // what gets stored, and the view fades back in.
    UpdateButtons();
    PlayerPrefs::SetInt("qualityLevel", qualityLevel);
    if (camFade) camFade->FadeIn(0.5f, false, false);
    fpsTimerRunning = false;
}

void FPSCounter::UpdateButtons() {
    // The current level's button is the one that can't be pressed: at level 2, buttons 0, 1 and 3
    // stay usable.
    for (std::size_t i = 0; i < qualityButtons.size(); ++i)
        if (qualityButtons[i]) qualityButtons[i]->interactable = static_cast<int>(i) != qualityLevel;
}

void FPSCounter::CancelQualityChange() {
    if (askChangeQualityPanel) askChangeQualityPanel->SetActive(false);
    Destroy(gameObject());
}

// ---------------------------------------------------------------- FPSCounter1

void FPSCounter1::Start() {
    if (fpsText) origCol = fpsText->color;
    StartCoroutine(FPS());
}

Routine FPSCounter1::FPS() {
    for (;;) {
        const FrameMark mark = FrameMark::Now();
        co_yield WaitForSeconds(frequency);
        FramesPerSec = mark.RateSince();
        if (fpsText) {
            fpsText->text = std::to_string(FramesPerSec);
            // Here 58 itself already gets cola, a higher limit than in FPSCounter.
            fpsText->color = FramesPerSec >= 58 ? cola : origCol;
        }
    }
}

KELD_REGISTER(FPSCounter, Behaviour)
    .Field("frequency", &FPSCounter::frequency)
    .Field("fpsText", &FPSCounter::fpsText)
    .Field("cola", &FPSCounter::cola)
    .Field("showFPS", &FPSCounter::showFPS)
    .Field("askChangeQualityPanel", &FPSCounter::askChangeQualityPanel)
    .Field("camFade", &FPSCounter::camFade)
    .Field("qualityButtons", &FPSCounter::qualityButtons)
    .Method("ChangeQuality", &FPSCounter::ChangeQuality)
    .Method("CancelQualityChange", &FPSCounter::CancelQualityChange);

KELD_REGISTER(FPSCounter1, Behaviour)
    .Field("frequency", &FPSCounter1::frequency)
    .Field("fpsText", &FPSCounter1::fpsText)
    .Field("cola", &FPSCounter1::cola);

}  // namespace keld
