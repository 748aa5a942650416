/*
 * Each component here updates its object's rotation once a frame. Turning speeds are scaled by the
 * frame time, so the rate does not depend on the frame rate, while RotatePerPoint writes absolute
 * angles and overrides any other turn.
 */
#include "scenery/effects/rotate_objects.h"

#include "platform/engine.h"
#include "platform/registry.h"

namespace keld {

void RotateObjects::Update() {
    const float dt = Time::deltaTime();
    transform()->Rotate(Vector3(speedX * dt, speedY * dt, speedZ * dt), Space::Self);
}

void RotatePerFrame::Update() { transform()->Rotate(Vector3(0.0f, speed * Time::deltaTime(), 0.0f), Space::Self); }

void RotatePerPoint::Update() { transform()->SetEulerAngles(Vector3(point_x, point_y, point_z)); }

void RotateOnce::Update() {
    // Any value other than 0 counts as finished, so the component idles until `finished` is set to
    // exactly 0.
    if (finished != 0.0f) return;
    const float step = rotationspeed * Time::deltaTime();
    // With 360 left at 500 degrees a second and frames of 0.1 s, seven steps of 50 leave 10, and
    // the eighth frame turns just those 10.
    if (rotationleft > step) {
        transform()->Rotate(Vector3(0.0f, step, 0.0f), Space::Self);
        rotationleft -= step;
    } else {
        transform()->Rotate(Vector3(0.0f, rotationleft, 0.0f), Space::Self);
        finished = 1.0f;
        // Refilled so that the next start makes a whole turn again.
        rotationleft = 360.0f;
    }
}

KELD_REGISTER(RotateObjects, Behaviour)
    .Field("speedX", &RotateObjects::speedX)
    .Field("speedY", &RotateObjects::speedY)
    .Field("speedZ", &RotateObjects::speedZ);
KELD_REGISTER(RotatePerFrame, Behaviour)
    .Field("speed", &RotatePerFrame::speed)
    .Method("AdjustSpeed", &RotatePerFrame::AdjustSpeed);
KELD_REGISTER(RotatePerPoint, Behaviour)
    .Field("point_x", &RotatePerPoint::point_x)
    .Field("point_y", &RotatePerPoint::point_y)
    .Field("point_z", &RotatePerPoint::point_z)
    .Method("AdjustPoint_x", &RotatePerPoint::AdjustPoint_x)
    .Method("AdjustPoint_y", &RotatePerPoint::AdjustPoint_y)
    .Method("AdjustPoint_z", &RotatePerPoint::AdjustPoint_z);
KELD_REGISTER(RotateOnce, Behaviour)
    .Field("rotationleft", &RotateOnce::rotationleft)
    .Field("rotationspeed", &RotateOnce::rotationspeed)
    .Field("finished", &RotateOnce::finished)
    .Method("Adjustfinished", &RotateOnce::Adjustfinished);

}  // namespace keld
