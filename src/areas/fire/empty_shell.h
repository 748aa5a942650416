#pragma once
// The empty shell near the explosive bugs' nest: filled with lava from the
// lava lamp (the lamp stays in the bag) it lures every bug to itself for
// good. Whether it is filled is saved through its object's saved-field list.
#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/events.h"
#include "platform/scene_object.h"

namespace keld {

class HintObject;

class EmptyShell : public Clickable {
public:
    static constexpr float kReach = 20.0f;
    using OnShellFillAction = void();
    static inline StaticEvent<> OnFill;
    static inline Ref<EmptyShell> Instance;

    bool isEggFill = false;
    Ref<GameObject> hintObj;
    Ref<HintObject> hintScript;
    Ref<Transform> player;
    Ref<AudioSource> aud;
    AudioClipRef shellFilled;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnPointerDown() override;

private:
    void ShowLava();
    void Hint(const char* title, const char* text);
};

}  // namespace keld
