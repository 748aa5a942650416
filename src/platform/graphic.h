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

    // The rectangle's corners in world space: bottom left, top left, top
    // right, bottom right.
    void GetWorldCorners(Vector3 (&corners)[4]) const {
        const Vector2 h = size * 0.5f;
        const Transform* t = transform();
        corners[0] = t->TransformPoint(Vector3(-h.x, -h.y, 0.0f));
        corners[1] = t->TransformPoint(Vector3(-h.x, h.y, 0.0f));
        corners[2] = t->TransformPoint(Vector3(h.x, h.y, 0.0f));
        corners[3] = t->TransformPoint(Vector3(h.x, -h.y, 0.0f));
    }

    // The tint that buttons cross-fade toward, recorded as asked: the target
    // (its alpha only with useAlpha), over `duration` seconds.
    Color crossFadeColor{1.0f, 1.0f, 1.0f, 1.0f};
    float crossFadeDuration = 0.0f;
    bool crossFadeIgnoresTimeScale = false;
    void CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
        crossFadeColor = Color{target.r, target.g, target.b, useAlpha ? target.a : crossFadeColor.a};
        crossFadeDuration = duration;
        crossFadeIgnoresTimeScale = ignoreTimeScale;
    }
};

}  // namespace keld
