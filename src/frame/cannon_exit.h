#pragma once
// The seat that a world-space exit button lets the player leave. The area
// that has one implements this; the frame finds it among the scene's
// behaviours without knowing the area.
#include "platform/scene_object.h"

namespace keld {

class CannonExit {
public:
    virtual ~CannonExit() = default;
    virtual void HitExitButton(GameObject* button) = 0;

    // The active scene's first enabled behaviour that is one, or null.
    static CannonExit* Find();
};

}  // namespace keld
