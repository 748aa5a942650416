#pragma once
// The ordinary-looking chest: clicked once, it opens, shows its treasure,
// shuts, and the living chest stands in its place.
#include "frame/clickable.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/scene_object.h"

namespace keld {

class LivingChestController;

class NonLivingChest : public Clickable {
public:
    Ref<Transform> player;
    Ref<Animator> animator;
    Ref<Collider> collider;
    Ref<LivingChestController> livingChestController;
    Ref<GameObject> treasure;
    Ref<AudioSource> realChestAudioSource;
    AudioClipRef realChestClosingClip;
    AudioClipRef realChestOpeningClip;

    void Start() override;
    void OnPointerClick() override;
    void ChestClosed();
    void RealChestOpening();
    void RealChestClosing();

    static constexpr float kReach = 15.0f;  // a click acts only nearer than this to the player
};

}  // namespace keld
