#pragma once
// The fountain of the key area. A press on it within 20 units of the player
// acts at once, with no press budget: an empty bottle in the hand comes back
// full of water; anything else gets the fountain's own hint. Every such
// press records the quest trigger "FountainClicked".
#include <string>

#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/scene_object.h"

namespace keld {

class HintObject;

class WaterFountain : public Clickable {
public:
    Ref<GameObject> hintObj;     // carries the hint panel
    Ref<HintObject> hintScript;  // taken from hintObj at start
    Ref<Transform> player;       // the "Player"-tagged rig, found at start
    Ref<AudioSource> aud;        // the fountain's own source, found at start
    AudioClipRef bottleFilled;

    void Start() override;

    // The fountain's action; the other handlers do nothing.
    void OnPointerDown() override;

private:
    // The fountain is reached from farther than other clickables.
    static constexpr float kFountainReach = 20.0f;

    void ShowHint(const std::string& title, const std::string& description);
};

}  // namespace keld
