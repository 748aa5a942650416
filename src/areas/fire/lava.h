#pragma once
// A lava pool: clicked within 20 units with the magic lamp in the hand, it
// fills the lamp ("MagicLamp" becomes "LavaLamp"); otherwise it is just hot.
#include "platform/audio.h"
#include "platform/scene_object.h"

namespace keld {

class EventTrigger;
class HintObject;

class Lava : public Behaviour {
public:
    static constexpr float kReach = 20.0f;

    Ref<EventTrigger> myTrigger;
    Ref<GameObject> hintObj;
    Ref<HintObject> hintScript;
    Ref<Transform> player;
    Ref<AudioSource> aud;
    AudioClipRef lampFilled;

    void Start() override;
    void OnPointerDown();
    void OnPointerEnter() {}
    void OnPointerExit() {}
    void OnPointerClick() {}
    void OnPointerUp() {}
};

}  // namespace keld
