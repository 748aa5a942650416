#pragma once
// Darkens and clears the player's whole view with a full-view image, with an
// optional audio-mixer move and a loading sign that can follow the fade.
#include "platform/audio.h"
#include "platform/events.h"
#include "platform/mathf.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/ui.h"

namespace keld {

class VRCameraFade : public Behaviour {
public:
    Ref<Image> m_FadeImage;
    Ref<CanvasGroup> loadingIndicator;
    AudioMixerSnapshotRef m_DefaultSnapshot;
    AudioMixerSnapshotRef m_FadedSnapshot;
    Color m_FadeColor = Color::black;
    float m_FadeDuration = 2.0f;
    bool m_FadeInOnSceneLoad = false;
    bool m_FadeInOnStart = false;
    bool m_IsFading = false;
    float m_FadeStartTime = 0.0f;
    Color m_FadeOutColor = Color::clear;

    bool IsFading() const { return m_IsFading; }

    void Awake() override;
    void Start() override;

    // Clear to dark and dark to clear. A new fade cuts off the running one
    // and starts again from its own full start colour.
    void FadeOut(float duration, bool fadeAudio, bool showLoading);
    void FadeIn(float duration, bool fadeAudio, bool showLoading);
    void FadeOut(bool fadeAudio);
    void FadeIn(bool fadeAudio);

    // Waitable forms; they leave a running fade alone.
    Routine BeginFadeOut(bool fadeAudio);
    Routine BeginFadeOut(float duration, bool fadeAudio, bool showLoading);
    Routine BeginFadeIn(bool fadeAudio);
    Routine BeginFadeIn(float duration, bool fadeAudio, bool showLoading);

    // Observers (the runner's transcript): a blend started (fadeIn, duration)
    // and a blend reached its end colour (fadeIn).
    static StaticEvent<VRCameraFade*, bool, float> OnFadeStarted;
    static StaticEvent<VRCameraFade*, bool> OnFadeComplete;

private:
    void StartFade(bool fadeIn, float duration, bool fadeAudio, bool showLoading);
    void TransitionSnapshot(bool fadeIn, float duration) const;
    Routine BeginFade(bool fadeIn, Color startCol, Color endCol, float duration, bool showLoading);
};

}  // namespace keld
