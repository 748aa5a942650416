#pragma once
// Recording stand-ins for sound: clips with a length, sources that play them
// on the engine clock, and mixer snapshots.
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/scene_object.h"

namespace keld {

// A sound asset: a name and a length in seconds.
struct AudioClip {
    KELD_RECORD;
    std::string name;
    float length = 1.0f;
};
using AudioClipRef = std::shared_ptr<AudioClip>;

// What a source has played, for tests and the runner's transcript.
struct PlayedSound {
    std::string clip;
    float volume;
    float pitch;
    bool oneShot;
    double time;
};

class AudioSource : public Behaviour {
public:
    AudioClipRef clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    float maxDistance = 500.0f;  // beyond it the source is not heard (recorded only)

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    void Play();
    // Plays the clip once `delay` seconds of game time have passed; a Stop,
    // Play or another PlayDelayed before then replaces it.
    void PlayDelayed(float delay);
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const AudioClipRef& c, float volumeScale = 1.0f);
    // Playing until the clip (or the last one-shot) ends.
    bool isPlaying() const;
    float time() const { return time_; }

    const std::vector<PlayedSound>& history() const { return history_; }
    static const std::vector<PlayedSound>& AllPlayed();
    static void ClearAllPlayed();

private:
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0.0f;
    float delayLeft_ = -1.0f;  // seconds until a delayed play; negative when none waits
    float oneShotLeft_ = 0.0f;
    std::vector<PlayedSound> history_;
};

// A mixer state; one snapshot is in force at a time.
struct AudioMixerSnapshot {
    KELD_RECORD;
    std::string name;
    void TransitionTo(float seconds) const;
    static const std::string& Current();
    static void Reset();
};
using AudioMixerSnapshotRef = std::shared_ptr<AudioMixerSnapshot>;

}  // namespace keld
