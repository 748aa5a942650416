#pragma once
// A pair of blue stones: clicking either breaks both, and the one that hides
// the scroll reveals it. `broken` reaches the save file through the
// object's saved-field list.
#include "frame/interactable_object.h"
#include "progress/save/loaded_subscription.h"
#include "platform/routine.h"

namespace keld {

class BlueStoneController : public InteractableObject {
public:
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr float kBreakSeconds = 0.25f;
    static constexpr float kParticleSeconds = 1.0f;

    Ref<BlueStoneController> otherStone;
    Ref<GameObject> breakParticles;
    Ref<GameObject> scroll;  // what this stone hides, if anything
    bool broken = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Interact() override;
    // One stone's break; the clicked stone runs it for both.
    Routine BreakStones();
    void OnLoaded();

private:
    LoadedSubscription loaded_;
};

}  // namespace keld
