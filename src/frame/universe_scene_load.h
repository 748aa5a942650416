#pragma once
// The opening scene: after 3 s it shows the introductory video, the very
// first time the game runs only, then fades and hands over to
// "Introduction". "isLoadedTutorial" remembers that the video was shown;
// its stored text is "ture", spelt so since the first release, and only
// that exact text counts.
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class AudioSource;
class VideoPlayer;
class VRCameraFade;

class universeSceneLoad : public Behaviour {
public:
    static constexpr const char* kShownKey = "isLoadedTutorial";
    static constexpr const char* kShownText = "ture";
    static constexpr float kStartWait = 3.0f;
    static constexpr float kVideoWait = 48.0f;
    static constexpr float kLoadWait = 1.2f;

    Ref<VRCameraFade> camFade;
    Ref<VideoPlayer> videoPlayer;
    Ref<AudioSource> aud;

    void Start() override;

    Routine WaitOfStart();
    Routine PlayUniverse();
    Routine LoadIntroduction();
};

}  // namespace keld
