#pragma once
// The living chest itself: a click wakes it, feeds it the magical coin in
// the hand, or is refused; its animation events play its sounds.
#include <vector>

#include "frame/clickable.h"
#include "platform/animator.h"
#include "platform/audio.h"
#include "platform/physics.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class GameController;
class InventoryController;
class LivingChestController;

class LivingChest : public Clickable {
public:
    Ref<GameController> gameController;
    Ref<Transform> player;
    Ref<Animator> animator;
    Ref<Collider> collider;
    Ref<InventoryController> inventoryController;
    Ref<LivingChestController> livingChestController;
    Ref<AudioSource> chestAudioSource;
    AudioClipRef jumpTurnClip;
    AudioClipRef breathClip;
    AudioClipRef laughCloseClip;
    std::vector<AudioClipRef> footstepClips{};

    void Start() override;
    void OnPointerClick() override;
    Routine ITriedToGiveIncorrectItem();
    void JumpTurn();
    void Breath();
    void Footstep();
    void LaughClose();

    static constexpr float kReach = 15.0f;  // a click acts only nearer than this to the player

private:
    void Say(const std::string& text);
};

}  // namespace keld
