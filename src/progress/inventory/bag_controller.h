#pragma once
// A bag lying in the world: the first click within reach opens the bag and
// the world bag is gone.
#include "frame/interactable_object.h"
#include "platform/events.h"

namespace keld {

class BagController : public InteractableObject {
public:
    Ref<GameObject> bagText;  // the label beside the bag
    SceneEvent clickedEvent;

    void Interact() override;
};

}  // namespace keld
