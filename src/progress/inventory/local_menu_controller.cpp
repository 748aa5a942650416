#include "progress/inventory/local_menu_controller.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render_settings.h"

namespace keld {

namespace {

constexpr float kDeadZone = 30.0f;  // degrees either way in which the holder stays put

}  // namespace

void LocalMenuController::Start() {
    if (Camera* cam = Camera::main())
        head = cam->transform();
    else
        Warn("LocalMenuController", *this, "no main camera; the carried objects stay put");
}

void LocalMenuController::FixedUpdate() {
    if (!shouldUpdateRotation || !head) return;

    // 1. How far the holder's yaw is from the head's.
    yDifference = EulerAngles(transform()->rotation() * Inverse(head->rotation())).y;

    // 2. Turn toward the head, faster the farther it looked away.
    float turn = 0.0f;
    if (yDifference > kDeadZone && yDifference < 180.0f)
        turn = -yDifference / 60.0f;
    else if (yDifference > 180.0f && yDifference < 360.0f - kDeadZone)
        turn = (360.0f - yDifference) / 60.0f;
    if (turn != 0.0f) transform()->SetEulerAngles(transform()->eulerAngles() + Vector3(0.0f, turn, 0.0f));

    // 3. Glide after the head, kept `offset` away from it.
    const Vector3 target = head->position() - offset;
    transform()->SetPosition(
        SmoothDamp(transform()->position(), target, velocity, smoothTime, Mathf::Infinity, Time::deltaTime()));
}

KELD_REGISTER(LocalMenuController, Behaviour)
    .Field("head", &LocalMenuController::head)
    .Field("yDifference", &LocalMenuController::yDifference)
    .Field("velocity", &LocalMenuController::velocity)
    .Field("offset", &LocalMenuController::offset)
    .Field("smoothTime", &LocalMenuController::smoothTime)
    .Field("shouldUpdateRotation", &LocalMenuController::shouldUpdateRotation);

}  // namespace keld
