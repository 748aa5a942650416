#pragma once
// The engine's own mouse calls on an object's collider, apart from the
// pointer ray. There is no mouse on the headset: only tests and tools send
// them, with MouseInput::Down.
#include "platform/scene_object.h"

namespace keld {

class IMouseDownHandler {
public:
    virtual ~IMouseDownHandler() = default;
    virtual void OnMouseDown() = 0;
};

struct MouseInput {
    // A mouse press on `go`'s collider: OnMouseDown on each of its enabled
    // behaviours that handle it, in component order. An object that is not
    // active, or has no enabled collider, gets nothing. True when one did.
    static bool Down(GameObject* go);
};

}  // namespace keld
