/*
 * Plays the ending as one coroutine launched from Start, where each wait holds back the next step.
 * A missing fade or clip is passed over, so the sequence still reaches the progress wipe and the
 * scene load.
 */
#include "frame/end_game_monologue_controller.h"

#include "frame/vr_camera_fade.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/save_file.h"

namespace keld {

namespace {
constexpr float kFadeSeconds = 1.0f;
constexpr float kPause = 1.0f;
}  // namespace

void EndGameMonologueController::Start() { StartCoroutine(Play()); }

Routine EndGameMonologueController::Play() {
    // 1-2.
    if (camFade)
        camFade->FadeIn(kFadeSeconds, false, false);
    else
        Warn(*this, "no camFade; the view does not fade");
    co_yield WaitForSeconds(kPause);

    // 3. The monologue (a missing clip waits only the pause).
    float length = 0.0f;
    if (aud && aud->clip) {
        aud->Play();
        length = aud->clip->length;
    } else {
        Warn(*this, "no monologue clip to play");
    }
    // A 20 second clip gives a wait of 21 seconds; with no clip, length is still 0 and the wait is
    // 1 second.
    co_yield WaitForSeconds(length + kPause);

    // 4.
    if (camFade) camFade->FadeOut(kFadeSeconds, false, true);
    co_yield WaitForSeconds(kFadeSeconds);

    // 5. The progress goes: the saves and the keys of the game under way.
    const int files = SaveFile::DeleteAll();
    // Only the listed keys go, so other preferences such as qualityLevel survive.
    for (const char* key : kProgressKeys) PlayerPrefs::DeleteKey(key);
    Log("EndGameMonologue: " + std::to_string(files) + " save files and the progress keys deleted");

    // 6.
    SceneManager::LoadScene("Introduction");
}

KELD_REGISTER(EndGameMonologueController, Behaviour)
    .Field("camFade", &EndGameMonologueController::camFade)
    .Field("aud", &EndGameMonologueController::aud);

}  // namespace keld
