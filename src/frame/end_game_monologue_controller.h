#pragma once
// The end scene: the view fades in, the closing monologue plays, the view
// fades out, the game's progress is cleared (every save file and the keys
// of a game under way) and the introduction loads, so the next visit starts
// a new game.
#include <array>

#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class VRCameraFade;

class EndGameMonologueController : public Behaviour {
public:
    static constexpr std::array<const char*, 6> kProgressKeys = {
        "checkpoint", "isRoadBlockRemove", "DirazedTeleportWall", "HotTeleportWall", "DarkTeleportWall",
        "FountainTeleportWall"};

    Ref<VRCameraFade> camFade;
    Ref<AudioSource> aud;  // holds the monologue

    void Start() override;

private:
    Routine Play();
};

}  // namespace keld
