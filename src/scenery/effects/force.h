#pragma once
// A mouse click on the object's collider pushes its rigid body backward
// with a force of 600 and lets it fall. The engine's own mouse call, not the
// pointer ray: on the headset it never fires.
#include "platform/mouse_events.h"
#include "platform/scene_object.h"

namespace keld {

class Force : public Behaviour, public IMouseDownHandler {
public:
    void OnMouseDown() override;
};

}  // namespace keld
