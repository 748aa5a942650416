/*
 * Moves a sequence's time along and switches its tracks' objects to match. Play, Stop and each
 * Update while playing settle the time first, then call Evaluate, which works from the fields as
 * they stand.
 */
#include "platform/director.h"

#include <algorithm>

#include "platform/engine.h"

namespace keld {

void PlayableDirector::Awake() {
    if (playOnAwake) Play();
}

void PlayableDirector::Update() {
    if (!playing_) return;
    time = std::min(time + Time::deltaTime(), duration);
    if (time >= duration) playing_ = false;
    Evaluate();
}

void PlayableDirector::Play() {
    // The inner max keeps a negative duration from putting clamp's upper bound below its lower
    // one, which is undefined behaviour.
    time = std::clamp(time, 0.0f, std::max(duration, 0.0f));
    playing_ = time < duration;
    playedFrom_ = time;
    ++plays_;
    Evaluate();
}

void PlayableDirector::Pause() { playing_ = false; }

void PlayableDirector::Stop() {
    playing_ = false;
    time = 0.0f;
    Evaluate();
}

void PlayableDirector::Evaluate() {
    for (const ActivationTrack& track : tracks) {
        if (!track.target) continue;
        // With duration and end both 4, time 4 fails time < end, but the second test keeps the
        // object shown.
        const bool inside = time >= track.start && (time < track.end || (track.end >= duration && time >= duration));
        if (track.target->activeSelf() != inside) track.target->SetActive(inside);
    }
}

KELD_REGISTER(ActivationTrack, void)
    .Field("target", &ActivationTrack::target)
    .Field("start", &ActivationTrack::start)
    .Field("end", &ActivationTrack::end);

KELD_REGISTER(PlayableDirector, Behaviour)
    .Field("time", &PlayableDirector::time)
    .Field("duration", &PlayableDirector::duration)
    .Field("playOnAwake", &PlayableDirector::playOnAwake)
    .Field("tracks", &PlayableDirector::tracks)
    .Method("Play", &PlayableDirector::Play)
    .Method("Pause", &PlayableDirector::Pause)
    .Method("Stop", &PlayableDirector::Stop);

}  // namespace keld
