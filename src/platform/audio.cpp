/*
 * Simulates playback as bookkeeping on game time. Starting a clip or a one-shot appends a record
 * to the source's own history and to one list shared by all sources, while Update moves the play
 * position, runs down a waiting delay and ends clips that have run out. The mixer side keeps just
 * the name of the snapshot last switched to, also shared by the whole process.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace keld {
namespace {
std::vector<PlayedSound>& allPlayed() {
    static std::vector<PlayedSound> v;
    return v;
}
std::string& currentSnapshot() {
    static std::string s;
    return s;
}
}  // namespace

void AudioSource::Awake() {
    if (playOnAwake && clip) Play();
}

void AudioSource::Update() {
    // Counted down ahead of the early return below, since a source waiting for its delayed start
    // need not be playing yet.
    if (delayLeft_ >= 0.0f) {
        delayLeft_ -= Time::deltaTime();
        if (delayLeft_ <= 0.0f) Play();
    }
    const float dt = Time::deltaTime() * std::max(0.0f, pitch);
    if (oneShotLeft_ > 0.0f) oneShotLeft_ = std::max(0.0f, oneShotLeft_ - dt);
    if (!playing_ || paused_) return;
    time_ += dt;
    const float length = clip ? clip->length : 0.0f;
    if (time_ >= length) {
        // The remainder keeps the overshoot, so a 2 second clip at 2.3 goes on from 0.3. A zero
        // length takes the other branch, as a remainder by zero is not a number.
        if (loop && length > 0.0f) time_ = std::fmod(time_, length);
        else {
            playing_ = false;
            time_ = 0.0f;
        }
    }
}

void AudioSource::OnDisable() {
    playing_ = false;
    delayLeft_ = -1.0f;
    oneShotLeft_ = 0.0f;
}

void AudioSource::Play() {
    // Cancels a waiting delay even when there is no clip to play.
    delayLeft_ = -1.0f;
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    time_ = 0.0f;
    PlayedSound s{clip->name, volume, pitch, false, Engine::Current().time()};
    history_.push_back(s);
    allPlayed().push_back(s);
}

void AudioSource::PlayDelayed(float delay) {
    if (!(delay > 0.0f)) {  // also a delay that is not a number
        Play();
        return;
    }
    delayLeft_ = delay;
}

void AudioSource::Stop() {
    delayLeft_ = -1.0f;
    playing_ = false;
    paused_ = false;
    time_ = 0.0f;
    oneShotLeft_ = 0.0f;
}

void AudioSource::Pause() { paused_ = true; }
void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(const AudioClipRef& c, float volumeScale) {
    if (!c) return;
    oneShotLeft_ = std::max(oneShotLeft_, c->length / std::max(0.01f, pitch));
    PlayedSound s{c->name, volume * volumeScale, pitch, true, Engine::Current().time()};
    history_.push_back(s);
    allPlayed().push_back(s);
}

// Pausing holds back the clip alone: a one-shot still running keeps this true.
bool AudioSource::isPlaying() const { return (playing_ && !paused_) || oneShotLeft_ > 0.0f; }

const std::vector<PlayedSound>& AudioSource::AllPlayed() { return allPlayed(); }
void AudioSource::ClearAllPlayed() { allPlayed().clear(); }

// The duration is ignored and the snapshot is in force at once.
void AudioMixerSnapshot::TransitionTo(float) const { currentSnapshot() = name; }
const std::string& AudioMixerSnapshot::Current() { return currentSnapshot(); }
void AudioMixerSnapshot::Reset() { currentSnapshot().clear(); }

KELD_REGISTER(AudioClip, void).Field("name", &AudioClip::name).Field("length", &AudioClip::length);
KELD_REGISTER(AudioMixerSnapshot, void).Field("name", &AudioMixerSnapshot::name);
KELD_REGISTER(AudioSource, Behaviour)
    .Field("clip", &AudioSource::clip)
    .Field("volume", &AudioSource::volume)
    .Field("pitch", &AudioSource::pitch)
    .Field("loop", &AudioSource::loop)
    .Field("playOnAwake", &AudioSource::playOnAwake)
    .Field("mute", &AudioSource::mute)
    .Field("maxDistance", &AudioSource::maxDistance)
    .Method("Play", &AudioSource::Play)
    .Method("Stop", &AudioSource::Stop);

}  // namespace keld
