#pragma once
// A character's face: one material switched between the cells of small face
// atlases (four faces to a texture, in a two-by-two grid). While the
// character is silent it blinks every 3 to 4 s; while it talks it shows
// random mouth faces, never the resting one.
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/mathf.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

// One face cell: which atlas and where in it.
struct FaceLocation {
    KELD_RECORD;
    int textureNumber = 0;
    Vector2 offset{0.0f};

    FaceLocation() = default;
    FaceLocation(int textureNumber, Vector2 offset) : textureNumber(textureNumber), offset(offset) {}
};

class NPCFaceMaterialManager : public Behaviour {
public:
    MaterialRef faceMaterial;
    std::vector<std::string> faceTextures;  // textures are known by name
    int numberOfFaces = 4;
    int defaultFaceLocation = 0;
    int blinkFaceLocation = 1;
    std::vector<FaceLocation> faceLocations;  // built on first use
    bool npcTalking = false;
    bool debugChangeLipSyncState = false;

    void Start() override;
    void Update() override;

    // Shows cell `faceLocation`; a cell that was not built is logged and ignored.
    void SetFace(int faceLocation);
    // The talking sequence; whoever makes the face talk starts it. Starting a
    // new one retires the one before it, which then ends without a word.
    Routine LipSync();
    // The blinking sequence, started when the face starts and by ResetFace.
    Routine Blink();
    // The resting face, and blinking again (one blinking sequence at a time).
    void ResetFace();
    void SetupFaces();

private:
    // The cells a mouth face is drawn from: never more than were built.
    int DrawableFaces() const;

    Coroutine blinkSequence_;
    unsigned lipSyncGeneration_ = 0;
};

// A developer's driver: makes a face talk for `talkTime` seconds when
// `startTalking` is switched on.
class NPCTalkTest : public Behaviour {
public:
    Ref<NPCFaceMaterialManager> materialManager;
    Ref<Animator> animator;
    bool startTalking = false;
    float talkTime = 2.0f;

    void Update() override;
    void StopTalking();
};

}  // namespace keld
