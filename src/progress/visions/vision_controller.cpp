/*
 * Runs a vision from its fade-in to the load of the message scene and lets the player turn in
 * steps meanwhile. Start launches a coroutine that picks the vision by a stored preference, waits
 * out its length, stores the matching monologue and changes scene. LateUpdate works beside it and
 * shares only the transform: the coroutine moves the position, LateUpdate the rotation.
 */
#include "progress/visions/vision_controller.h"

#include "frame/vr_camera_fade.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/headset.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "progress/visions/vision_audio.h"
#include "progress/visions/vision_trip.h"

namespace keld {

namespace {

constexpr const char* kSunMonologue =
    "What was that? Did I just have a vision? \n Was it something that happened in the past? \n Origin of the "
    "Dark Vorrels perhaps?\n Or it was a future prediction? I better keep it to myself.\n I am already too "
    "distinct. Better not to attract more attention.";
constexpr const char* kPortalMonologue =
    "What was that? Did I just have a vision? \n I thought I heard a woman's voice. Was she in danger? \n I "
    "better keep it to myself. I am already too distinct.\n Better not to attract more attention.";
constexpr const char* kDenMonologue =
    "What was that? Did I just have a vision? \n Was it Evil Kilo's den? Do they keep Princess Maya there?\n I "
    "better keep it to myself. I am already too distinct.\n Better not to attract more attention.";
constexpr float kTurnDegrees = 45.0f;
constexpr float kTurnEvery = 0.5f;

}  // namespace

void VisionController::Start() { StartCoroutine(StayInVision()); }

Routine VisionController::StayInVision() {
    // 1.-2.
    PlayerPrefs::SetInt(vision::kBackVision, 1);
    // Both lookups may find nothing; the vision then runs without the fade, or with
    // gateAudioSource left as it was.
    if (VRCameraFade* fade = FindObjectOfType<VRCameraFade>()) fade->FadeIn(1.0f, false, false);
    if (VisionAudio* music = FindObjectOfType<VisionAudio>()) gateAudioSource = music->GetComponent<AudioSource>();

    // 3. The vision's own time.
    const std::string vision = PlayerPrefs::GetString(vision::kVisionLoad);
    // Also the fallback: any stored text other than the two names tested below gets this monologue
    // and the 36 second wait.
    const char* monologue = kDenMonologue;
    if (vision == vision::kSun) {
        co_yield WaitForSeconds(49.0f);
        monologue = kSunMonologue;
    } else if (vision == vision::kMagicPortal) {
        Vector3 to = transform()->position();
        to.z = 10.46f;
        // The tween is not waited for: its 10 seconds run inside the 37 second wait, so the object
        // rests at its final z for about the last 27.
        Tween::MoveTo(gameObject(), {.to = to, .axes = Axes::Z, .time = 10.0f, .easeType = "easeInOutSine"});
        co_yield WaitForSeconds(37.0f);
        monologue = kPortalMonologue;
    } else {
        co_yield WaitForSeconds(36.0f);
    }

    // 4. Back through the message scene.
    PlayerPrefs::SetString(vision::kVisionMessage, monologue);
    vision::FadeOutQuick();
    // Gives the fade 0.2 seconds on screen before loading begins.
    co_yield WaitForSeconds(0.2f);
    co_yield WaitForLoad(SceneManager::LoadSceneAsync(vision::kMessageScene));
}

void VisionController::LateUpdate() {
    const float now = Time::time();
    float turn = 0.0f;
    if (HeadsetInput::Get(HeadsetButton::PadLeft))
        turn = -kTurnDegrees;
    else if (HeadsetInput::Get(HeadsetButton::PadRight))
        turn = kTurnDegrees;
    // The time is stamped only when a turn happens, so a held pad turns at once and then repeats:
    // at 10.0, 10.5 and 11.0 seconds, for example. Letting go and pressing again within the half
    // second does not turn sooner. With both sides pressed, left wins because it is tested first.
    if (turn == 0.0f || now - lastRotationTime < kTurnEvery) return;
    lastRotationTime = now;
    Vector3 angles = transform()->eulerAngles();
    angles.y += turn;
    transform()->SetRotation(Euler(angles));
}

KELD_REGISTER(VisionController, Behaviour)
    .Field("lastRotationTime", &VisionController::lastRotationTime)
    .Field("gateAudioSource", &VisionController::gateAudioSource)
    .Method("StayInVision", &VisionController::StayInVision);

}  // namespace keld
