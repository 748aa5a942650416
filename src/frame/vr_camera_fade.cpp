/*
 * Blends the full-view image between the fade colour and its transparent twin, one step a frame,
 * in the BeginFade coroutine. The void calls reach it through StartFade, which first cuts off a
 * running fade; the Routine calls yield the same blend to a caller that wants to wait for it.
 * Either way the audio mixer can move alongside, and m_IsFading is set while a blend runs.
 */
#include "frame/vr_camera_fade.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace keld {

// Shared by all instances; the first argument tells an observer which one is fading.
StaticEvent<VRCameraFade*, bool, float> VRCameraFade::OnFadeStarted;
StaticEvent<VRCameraFade*, bool> VRCameraFade::OnFadeComplete;

void VRCameraFade::Awake() {
    // The same red, green and blue with alpha 0, so a blend changes the opacity and not the hue.
    // It is taken once, so a later change of m_FadeColor does not reach it.
    m_FadeOutColor = Color{m_FadeColor.r, m_FadeColor.g, m_FadeColor.b, 0.0f};
    if (m_FadeImage)
        m_FadeImage->SetEnabled(true);
    else
        Warn("VRCameraFade", *this, "no fade image set");
}

void VRCameraFade::Start() {
    if (!m_FadeInOnStart) return;
    // Set dark at once, so the view is covered before the fade-in takes its first step.
    if (m_FadeImage) m_FadeImage->color = m_FadeColor;
    FadeIn(m_FadeDuration, true, false);
}

void VRCameraFade::FadeOut(bool fadeAudio) { FadeOut(m_FadeDuration, fadeAudio, false); }
void VRCameraFade::FadeIn(bool fadeAudio) { FadeIn(m_FadeDuration, fadeAudio, false); }

void VRCameraFade::FadeOut(float duration, bool fadeAudio, bool showLoading) {
    StartFade(false, duration, fadeAudio, showLoading);
}

void VRCameraFade::FadeIn(float duration, bool fadeAudio, bool showLoading) {
    StartFade(true, duration, fadeAudio, showLoading);
}

void VRCameraFade::StartFade(bool fadeIn, float duration, bool fadeAudio, bool showLoading) {
    // 1. A running fade stops where it is.
    if (m_IsFading) {
        // The stopped blend never reaches its own last lines, so the flag is cleared here by hand
        // and no OnFadeComplete is sent for it.
        StopAllCoroutines();
        m_IsFading = false;
    }
    // 2. Always from the direction's full start colour.
    if (fadeIn)
        StartCoroutine(BeginFade(true, m_FadeColor, m_FadeOutColor, duration, showLoading));
    else
        StartCoroutine(BeginFade(false, m_FadeOutColor, m_FadeColor, duration, showLoading));
    // 3. The mixer follows over the same time.
    if (fadeAudio) TransitionSnapshot(fadeIn, duration);
}

void VRCameraFade::TransitionSnapshot(bool fadeIn, float duration) const {
    // A missing snapshot leaves the mixer as it is; the picture still fades.
    const AudioMixerSnapshotRef& snapshot = fadeIn ? m_DefaultSnapshot : m_FadedSnapshot;
    if (snapshot) snapshot->TransitionTo(duration);
}

Routine VRCameraFade::BeginFadeOut(bool fadeAudio) { return BeginFadeOut(m_FadeDuration, fadeAudio, false); }
Routine VRCameraFade::BeginFadeIn(bool fadeAudio) { return BeginFadeIn(m_FadeDuration, fadeAudio, false); }

Routine VRCameraFade::BeginFadeOut(float duration, bool fadeAudio, bool showLoading) {
    if (fadeAudio) TransitionSnapshot(false, duration);
    co_yield BeginFade(false, m_FadeOutColor, m_FadeColor, duration, showLoading);
}

Routine VRCameraFade::BeginFadeIn(float duration, bool fadeAudio, bool showLoading) {
    if (fadeAudio) TransitionSnapshot(true, duration);
    co_yield BeginFade(true, m_FadeColor, m_FadeOutColor, duration, showLoading);
}

Routine VRCameraFade::BeginFade(bool fadeIn, Color startCol, Color endCol, float duration, bool showLoading) {
    m_IsFading = true;
    // The dark image catches the pointer ray from the start of a fade-out
    // until a fade-in starts.
    if (m_FadeImage) m_FadeImage->raycastTarget = !fadeIn;
    OnFadeStarted.Invoke(this, fadeIn, duration);

    // A duration of 0 or less jumps straight to the end colour.
    float timer = 0.0f;
    // With a duration of 0.5 and frames of 0.2 s the fractions are 0, 0.4 and 0.8; the next timer,
    // 0.6, ends the loop and the exact end colour is set below.
    while (duration > 0.0f && timer <= duration) {
        const Color c = Color::Lerp(startCol, endCol, timer / duration);
        if (m_FadeImage) m_FadeImage->color = c;
        if (showLoading && loadingIndicator) loadingIndicator->alpha = c.a;
        timer += Time::deltaTime();
        co_yield nullptr;
    }

    if (m_FadeImage) m_FadeImage->color = endCol;
    if (showLoading && loadingIndicator) loadingIndicator->alpha = endCol.a;
    // Cleared before the event, so an observer that starts another fade from it finds this one
    // finished.
    m_IsFading = false;
    OnFadeComplete.Invoke(this, fadeIn);
}

// The casts pick the one-argument overloads, since a bare name would be ambiguous.
KELD_REGISTER(VRCameraFade, Behaviour)
    .Field("m_FadeImage", &VRCameraFade::m_FadeImage)
    .Field("loadingIndicator", &VRCameraFade::loadingIndicator)
    .Field("m_DefaultSnapshot", &VRCameraFade::m_DefaultSnapshot)
    .Field("m_FadedSnapshot", &VRCameraFade::m_FadedSnapshot)
    .Field("m_FadeColor", &VRCameraFade::m_FadeColor)
    .Field("m_FadeDuration", &VRCameraFade::m_FadeDuration)
    .Field("m_FadeInOnSceneLoad", &VRCameraFade::m_FadeInOnSceneLoad)
    .Field("m_FadeInOnStart", &VRCameraFade::m_FadeInOnStart)
    .Field("m_IsFading", &VRCameraFade::m_IsFading)
    .Field("m_FadeStartTime", &VRCameraFade::m_FadeStartTime)
    .Field("m_FadeOutColor", &VRCameraFade::m_FadeOutColor)
    .Method("FadeOut", static_cast<void (VRCameraFade::*)(bool)>(&VRCameraFade::FadeOut))
    .Method("FadeIn", static_cast<void (VRCameraFade::*)(bool)>(&VRCameraFade::FadeIn))
    .Method("BeginFadeOut", static_cast<Routine (VRCameraFade::*)(bool)>(&VRCameraFade::BeginFadeOut))
    .Method("BeginFadeIn", static_cast<Routine (VRCameraFade::*)(bool)>(&VRCameraFade::BeginFadeIn));

}  // namespace keld
