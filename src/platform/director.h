#pragma once
// The sequence director stand-in: an authored sequence is a length of time
// and, optionally, activation tracks that show an object while the
// sequence's time is inside the track's window. Playing runs the time on
// the engine clock up to the duration, where it holds and stops; a time set
// by hand shows at once.
//
// Content fields: "duration" (seconds), "playOnAwake", "tracks" (a list of
// {"target": object path, "start": s, "end": s}).
#include <vector>

#include "platform/registry.h"
#include "platform/scene_object.h"

namespace keld {

struct ActivationTrack {
    KELD_RECORD;
    Ref<GameObject> target;
    float start = 0.0f;
    float end = 0.0f;  // the object shows while start <= time < end (to the end of the sequence when end >= duration)
};

class PlayableDirector : public Behaviour {
public:
    float time = 0.0f;  // seconds into the sequence; shown on the next Play or Evaluate
    float duration = 0.0f;
    bool playOnAwake = false;
    std::vector<ActivationTrack> tracks;

    void Awake() override;
    void Update() override;

    // Plays on from `time` (at the end it stays there).
    void Play();
    void Pause();
    // Stops and goes back to the start.
    void Stop();
    // Shows the sequence as it stands at `time`.
    void Evaluate();
    bool isPlaying() const { return playing_; }
    // Times Play was called; the runner's transcript reports each.
    int plays() const { return plays_; }
    float playedFrom() const { return playedFrom_; }

private:
    bool playing_ = false;
    int plays_ = 0;
    float playedFrom_ = 0.0f;
};

}  // namespace keld
