#pragma once
// The bone pile: each press within reach takes a bone from the pool and
// sends it into the bag, then the pile rests for 1 s. It also puts the bone
// the minion brought back down at the minion's drop point as a pickup.
#include "frame/interactable_object.h"
#include "platform/routine.h"

namespace keld {

class LavaBoneSpawnManager : public InteractableObject {
public:
    bool ableToPickup = true;

    void Interact() override;
    void InstantiateLavaBoneAtMinionDropPoint();

private:
    Routine Rest();
};

}  // namespace keld
