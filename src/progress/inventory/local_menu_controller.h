#pragma once
// Keeps the carried objects with the player: the holder glides after the
// head's position and turns toward the head's yaw once the head has looked
// more than 30 degrees away from it.
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

class LocalMenuController : public Behaviour {
public:
    Ref<Transform> head;  // the main camera, taken at start
    float yDifference = 0.0f;  // last yaw of the holder relative to the head, 0 to 360
    Vector3 velocity{0.0f};
    Vector3 offset{0.0f};
    float smoothTime = 3.0f;
    bool shouldUpdateRotation = true;

    void Start() override;
    void FixedUpdate() override;
};

}  // namespace keld
