/*
 * Runs a video as a clock: Play sets it going, Update adds each frame's time, and the end either
 * wraps or stops it. Pause keeps the position, while Stop returns it to 0.
 */
#include "platform/video.h"

#include "platform/engine.h"
#include "platform/log.h"

namespace keld {

void VideoPlayer::OnEnable() {
    if (playOnAwake && !playing_) Play();
}

void VideoPlayer::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    if (time_ >= length()) {
        // Without the length check, a looping clip of length 0 would never leave the subtraction
        // loop. Subtracting keeps the overshoot: 10.5 s into a 10 s clip becomes 0.5.
        if (isLooping && length() > 0.0) {
            while (time_ >= length()) time_ -= length();
        } else {
            time_ = length();
            playing_ = false;
        }
    }
}

void VideoPlayer::Play() {
    if (!clip) {
        LogWarning("VideoPlayer on '" + gameObject()->name + "' has no clip to play");
        return;
    }
    if (!playing_) Log("Video " + clip->name + " playing");
    playing_ = true;
    played_ = true;
}

void VideoPlayer::Stop() {
    playing_ = false;
    time_ = 0.0;
}

void VideoPlayer::Pause() { playing_ = false; }

KELD_REGISTER(VideoClip, void).Field("name", &VideoClip::name).Field("length", &VideoClip::length);

KELD_REGISTER(VideoPlayer, Behaviour)
    .Field("clip", &VideoPlayer::clip)
    .Field("playOnAwake", &VideoPlayer::playOnAwake)
    .Field("isLooping", &VideoPlayer::isLooping)
    .Method("Play", &VideoPlayer::Play)
    .Method("Stop", &VideoPlayer::Stop);

}  // namespace keld
