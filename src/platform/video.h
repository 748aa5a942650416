#pragma once
// The video player stand-in: nothing is decoded. A video is a clip with a
// name and a length; playing it runs on the engine clock until its length is
// reached (or forever with `isLooping`), and `played` records that it was
// ever started.
//
// Content fields: "clip" ({"name": ..., "length": seconds}), "playOnAwake",
// "isLooping".
#include <memory>
#include <string>

#include "platform/registry.h"
#include "platform/scene_object.h"

namespace keld {

struct VideoClip {
    KELD_RECORD;
    std::string name;
    float length = 0.0f;
};
using VideoClipRef = std::shared_ptr<VideoClip>;

class VideoPlayer : public Behaviour {
public:
    VideoClipRef clip;
    bool playOnAwake = false;
    bool isLooping = false;

    void OnEnable() override;
    void Update() override;

    void Play();
    void Stop();
    void Pause();

    bool isPlaying() const { return playing_; }
    // The video has been started at least once.
    bool played() const { return played_; }
    // Seconds into the video.
    double time() const { return time_; }
    // The video's length in seconds (0 without a clip).
    double length() const { return clip ? clip->length : 0.0; }

private:
    bool playing_ = false;
    bool played_ = false;
    double time_ = 0.0;
};

}  // namespace keld
