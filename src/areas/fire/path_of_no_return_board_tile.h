#pragma once
// One tile of the dice board, named "x,y" after its board position. Child 0
// is its lava (shown means lava), child 1 the marker shown while the tile is
// offered as a move; a child "PowerTile" is its unspent power object.
#include "frame/interactable_object.h"
#include "platform/routine.h"

namespace keld {

class Animator;
class Animation;
class Collider;
class GameController;

class PathOfNoReturnBoardTile : public InteractableObject {
public:
    Ref<Animator> myAnim;
    Ref<Transform> player;
    Ref<GameController> gameScript;
    bool handlingInteraction = false;
    Ref<Collider> col;
    Ref<GameObject> waypoint;
    Ref<GameObject> lava;
    Ref<Transform> powerObject;
    Ref<Animation> powerAnim;
    Vector2 boardPos{0.0f};

    void Awake() override;
    void Interact() override;

    // Offers the tile as a move, or takes the offer back.
    void ChangeActivatedState();
    Routine BasicMoveToTile();
    Routine MoveToLava();
    void MakeLava();
    void ActivatePowerTile();
    Routine IActivatePowerTile();
    Routine HandlePowerTileAnimation();
    // Spends the power object; the jump under way onto this tile goes on.
    void SteppedOnPowerTile(const AudioClipRef& audioClip);
    Routine WaitDisable(float timeToWait);

    bool IsLava() const;

private:
    Coroutine powerSequence_;  // the power object's growth and idle
};

}  // namespace keld
