/*
 * Runs the stop between level and vision in either direction. Start fades in, places the text and
 * hands the stored message to ShowMessage, whose coroutine collects the music objects, picks
 * volume fades and a wait from the stored vision and direction, then fades out and loads the next
 * scene. On the return leg it rewrites the stored destination to the level before reading it back;
 * on the way in the destination stays the vision.
 */
#include "progress/visions/vision_message.h"

#include "frame/vr_camera_fade.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/visions/vision_audio.h"
#include "progress/visions/vision_trip.h"

namespace keld {

namespace {

// Each branch of IShowMessage subtracts its own amount from this: 14 gives a wait of 7 s on the
// way in, and 2.5, 1 or 4 s on the way back.
constexpr float kMessageSeconds = 14.0f;

}  // namespace

void visionMessage::Start() {
    // 1.
    if (VRCameraFade* fade = FindObjectOfType<VRCameraFade>()) fade->FadeIn(0.5f, false, false);
    // 2.
    if (messageText) {
        messageText->transform()->localPosition = Vector3(0.0f, 6.0f, 6.3f);
        if (auto* mesh = messageText->gameObject()->GetComponent<MeshRenderer>()) mesh->sortingOrder += 1;
    } else {
        Warn(*this, "no messageText; the message is not shown");
    }
    // 3.
    ShowMessage(PlayerPrefs::GetString(vision::kVisionMessage), kMessageSeconds);
}

void visionMessage::ShowMessage(const std::string& message, float duration) {
    // Stopping the old coroutine first keeps two of them from each loading a scene.
    StopCoroutine(showMessageInstance);
    showMessageInstance = StartCoroutine(IShowMessage(message, duration));
}

// The message is taken by value because the coroutine lives on across its waits, after the
// caller's string may be gone.
Routine visionMessage::IShowMessage(std::string message, float duration) {
    // 1. The text, and every music object there is now.
    if (messageText) messageText->text = message;
    gateAudio.clear();
    for (VisionAudio* music : FindObjectsOfType<VisionAudio>()) gateAudio.emplace_back(music);

    const std::string vision = PlayerPrefs::GetString(vision::kVisionLoad);
    if (PlayerPrefs::GetInt(vision::kBackVision) != 1) {
        // 2. On the way in: the vision's music swells.
        if (AudioSource* music = Music(0)) {
            music->Play();
            if (vision == vision::kSun)
                FadeMusic(0, 1.0f, 5.0f);
            else if (vision == vision::kHideout)
                FadeMusic(0, 0.55f, 5.0f);
            else
                FadeMusic(0, 1.0f, 2.0f);
        }
        co_yield WaitForSeconds(duration - 7.0f);
    } else {
        // 3. On the way back: the music fades, and the level is next.
        Log("Vision: back from " + vision);
        if (vision == vision::kSun) {
            FadeMusic(0, 0.05f, 10.0f);
            co_yield WaitForSeconds(duration - 11.5f);
        } else if (vision == vision::kMagicPortal) {
            co_yield WaitForSeconds(duration - 13.0f);
        } else {
            FadeMusic(0, 0.05f, 10.0f);
            FadeMusic(1, 0.0f, 10.0f);
            co_yield WaitForSeconds(duration - 10.0f);
        }
        // Must come before StoredSceneToLoad, which reads this key; otherwise the player would be
        // sent into the same vision again.
        PlayerPrefs::SetString(vision::kVisionLoad, vision::kLevel);
    }

    // 4. On to the next scene.
    vision::FadeOutQuick();
    VisionToloadName = vision::StoredSceneToLoad();
    co_yield WaitForSeconds(0.2f);
    co_yield WaitForLoad(SceneManager::LoadSceneAsync(VisionToloadName));
}

AudioSource* visionMessage::Music(std::size_t index) {
    // An index past the end, an empty reference and an object without an AudioSource all give
    // null, which callers must check.
    AudioSource* source = index < gateAudio.size() && gateAudio[index] ? gateAudio[index]->GetComponent<AudioSource>()
                                                                      : nullptr;
    if (!source)
        Warn(*this, "no vision music object " + std::to_string(index) + " with an AudioSource; its volume stays");
    return source;
}

void visionMessage::FadeMusic(std::size_t index, float volume, float seconds) {
    if (AudioSource* source = Music(index))
        Tween::AudioTo(source->gameObject(),
                       {.volume = volume, .pitch = 1.0f, .audioSource = source, .time = seconds, .easeType = "linear"});
}

KELD_REGISTER(visionMessage, Behaviour)
    .Field("messageText", &visionMessage::messageText)
    .Field("VisionToloadName", &visionMessage::VisionToloadName)
    .Field("gateAudio", &visionMessage::gateAudio);

}  // namespace keld
