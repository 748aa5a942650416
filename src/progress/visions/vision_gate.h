#pragma once
// A gate raised by a vision point on a waypoint. Walking into it saves the
// level and carries the player through the message scene into the vision.
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class GameController;

class VisionGate : public Behaviour {
public:
    Ref<GameController> gameController;

    void Start() override;
    void OnTriggerEnter(Collider* other) override;

    Routine EnterVision();

private:
    bool entered_ = false;  // the trip starts once, whichever gate is entered first
};

}  // namespace keld
