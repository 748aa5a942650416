#pragma once
// A lavasaurus dropping: it slides to its resting place, is too hot to take
// until it cools, can then be taken as "LavasaurusDroppings" with one press
// within 20 units, and shrinks away unless taken in time.
#include "progress/inventory/world_item.h"

namespace keld {

class GameController;

class LavasaurusDropping : public WorldItem {
public:
    static constexpr float kReach = 20.0f;

    bool canPickUP = false;
    int disppeartime = 20;
    int cooldowntime = 10;
    Ref<GameObject> Hintobj;  // read by nothing
    Ref<GameController> gameScript;

    void Start() override;
    void EndOfMoveToPlayerInventory() override;
    void OnPointerDown() override;
    void Cooldown();
    void DisappearingDroping();

private:
    bool taken_ = false;
};

}  // namespace keld
