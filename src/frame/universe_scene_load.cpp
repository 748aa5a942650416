/*
 * Plays the opening as a chain of coroutines, each yielding to the next: a pause, the video if the
 * stored mark is absent, then the fade and the scene change. Both branches end in
 * LoadIntroduction.
 */
#include "frame/universe_scene_load.h"

#include "frame/vr_camera_fade.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/video.h"

namespace keld {

void universeSceneLoad::Start() { StartCoroutine(WaitOfStart()); }

Routine universeSceneLoad::WaitOfStart() {
    co_yield WaitForSeconds(kStartWait);
    if (PlayerPrefs::GetString(kShownKey) == kShownText) {
        co_yield LoadIntroduction();
    } else {
        // Marked before the video starts, so the mark does not depend on the video running to its
        // end.
        PlayerPrefs::SetString(kShownKey, kShownText);
        co_yield PlayUniverse();
    }
}

Routine universeSceneLoad::PlayUniverse() {
    if (aud) aud->Play();
    if (videoPlayer) videoPlayer->Play();
    else Warn(*this, "no video player; the video is skipped");
    // A fixed wait: the player is not asked whether it has finished, and a missing one costs the
    // same 48 s.
    co_yield WaitForSeconds(kVideoWait);
    co_yield LoadIntroduction();
}

Routine universeSceneLoad::LoadIntroduction() {
    // The 1 s fade ends within the 1.2 s wait, so the view is dark before the scene changes.
    if (camFade) camFade->FadeOut(1.0f, false, true);
    co_yield WaitForSeconds(kLoadWait);
    SceneManager::LoadScene("Introduction");
}

KELD_REGISTER(universeSceneLoad, Behaviour)
    .Field("camFade", &universeSceneLoad::camFade)
    .Field("videoPlayer", &universeSceneLoad::videoPlayer)
    .Field("aud", &universeSceneLoad::aud)
    .Method("WaitOfStart", &universeSceneLoad::WaitOfStart)
    .Method("PlayUniverse", &universeSceneLoad::PlayUniverse)
    .Method("LoadIntroduction", &universeSceneLoad::LoadIntroduction);

}  // namespace keld
