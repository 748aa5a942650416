#pragma once
// A burning skull: clicked, it bursts and leaves a torn paper (a pickup)
// behind. `isDestroyed` reaches the save file through the object's
// saved-field list; a burst skull stays gone after a reload, on its
// level-of-detail copy too.
#include "frame/interactable_object.h"
#include "progress/save/loaded_subscription.h"
#include "platform/routine.h"

namespace keld {

class FlameSkull : public InteractableObject {
public:
    static constexpr float kFlameSeconds = 1.5f;
    static constexpr float kPaperSeconds = 1.0f;

    bool isDestroyed = false;
    Ref<GameObject> flameParticles;
    Ref<GameObject> skullTop;
    Ref<GameObject> skullBottom;
    Ref<GameObject> tornPaper;  // carries a WorldItem
    AudioClipRef destroyClip;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Interact() override;
    Routine Destroy();
    void OnLoaded();

    // The torn paper is shown unless it is in the bag.
    void ShowTornPaper() const;

private:
    LoadedSubscription loaded_;
    bool bursting_ = false;
};

// On the skull's level-of-detail copy (a child of the copy's object).
class FlameSkullLODController : public Behaviour {
public:
    Ref<FlameSkull> flameSkull;

    void Start() override;
    void OnEnable() override;

private:
    void Check();
};

}  // namespace keld
