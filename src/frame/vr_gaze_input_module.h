#pragma once
// The older gaze-only input module: the pointer is the centre of the view,
// and the "Fire1" button sends down, up and click at once.
#include "platform/pointer_events.h"
#include "platform/scene_object.h"

namespace keld {

class VRGazeInputModule : public PointerInputModule {
public:
    RaycastResult CurrentRaycast;
    PointerEventData* pointerEventData = nullptr;
    Ref<GameObject> currentLookAtHandler;

    void Process() override;

private:
    void HandleLook();
    void HandleSelection();
};

}  // namespace keld
