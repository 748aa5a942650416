#pragma once
// A thrown lava bone: when it starts it flies in a high arc to one of the
// throwing place's four landing points, spinning, and lies down there. A
// bone that the minion has not taken 30 s after the throw sinks 1 unit over
// 2 s and is destroyed.
#include "platform/scene_object.h"

namespace keld {

class LavaBonePerabolaManager : public Behaviour {
public:
    float lobHeight = 7.0f;  // units
    float lobTime = 1.3f;    // seconds
    Ref<Transform> targetPosition;
    Ref<GameObject> Core;  // the part that rises and falls
    bool pickedUp = false;

    void Start() override;
    void Throw();
    void CleanUp();
    // The minion has taken the bone: it leaves the thrown list.
    void PickedUp();
    void ResetRotation();
    void Destroy();

private:
    Transform* Visual() const;  // the first child of the first child
};

}  // namespace keld
