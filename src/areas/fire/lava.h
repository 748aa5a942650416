#pragma once
// A lava pool: clicked within 20 units with the magic lamp in the hand, it
// fills the lamp ("MagicLamp" becomes "LavaLamp"); otherwise it is just hot.
#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/scene_object.h"

namespace keld {

class HintObject;

class Lava : public Clickable {
public:
    static constexpr float kReach = 20.0f;

    Ref<GameObject> hintObj;
    Ref<HintObject> hintScript;
    Ref<Transform> player;
    Ref<AudioSource> aud;
    AudioClipRef lampFilled;

    void Start() override;
    void OnPointerDown() override;
};

}  // namespace keld
