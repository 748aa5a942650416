#pragma once
// Base of world-space canvas graphics (images, texts). The pointer's graphic
// raycaster hits graphics whose `raycastTarget` is set: a rectangle of `size`
// in the transform's local XY plane, centred on the transform.
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

class Graphic : public Behaviour {
public:
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    bool raycastTarget = true;
    Vector2 size{1.0f, 1.0f};
};

}  // namespace keld
