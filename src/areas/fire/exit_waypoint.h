#pragma once
// The exit beyond the dice board: moving onto it wins the game. Child 1 is
// the marker the rules show while the exit is a legal move.
#include "frame/interactable_object.h"
#include "platform/routine.h"

namespace keld {

class Collider;
class GameController;

class ExitWaypoint : public InteractableObject {
public:
    static constexpr const char* kHint = "Something is there!\nMaybe a useful item\nworth obtaining.";

    bool handlingInteraction = false;
    Ref<Transform> player;
    Ref<GameController> gameScript;
    Ref<Collider> col;
    Ref<GameObject> waypoint;

    void Awake() override;
    void Interact() override;
    Routine MoveToTile();
    Routine ResetLOD();
};

}  // namespace keld
