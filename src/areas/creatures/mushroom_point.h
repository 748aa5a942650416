#pragma once
// A spot in the mushroom bed: a press pulls its mushroom into the bag and a
// new one starts to grow there, which can be pulled after `waitTime`.
#include <string>

#include "frame/interactable_object.h"
#include "platform/routine.h"

namespace keld {

class GameController;

class MushroomPoint : public InteractableObject {
public:
    float waitTime = 15.0f;
    Ref<GameObject> mushroomObj;    // the mushroom template
    Ref<GameObject> mushroomClone;  // the mushroom grown after the last pull
    Ref<GameController> gameScript;
    bool isPickable = true;

    void Start() override;
    void Interact() override;
    Routine Startwaiting();
};

}  // namespace keld
