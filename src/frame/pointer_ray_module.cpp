/*
 * Turns the headset's state into pointer events on each Process call. The ray comes from the
 * tracked remote or the head, and InsideCannon can swap its source in both modes. It is cast for
 * the left pointer record, which the right and middle records copy, and a hit moves the reticle
 * and the laser's end. Touch state crosses frames: ScrollDelta needs the previous touch, so
 * Process stores the new one last, while ShouldStartDrag needs the swipe members set before events
 * go out.
 */
#include "frame/pointer_ray_module.h"

#include <cmath>

#include "frame/game_controller.h"
#include "frame/gaze_reticle.h"
#include "frame/layer_hooks.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

bool PointerRayModule::InsideCannon() const {
    // The cannon is only looked at in the second chapter's level; a level
    // without a cannon station counts as outside it.
    if (SceneManager::GetActiveScene().name() != "Tolvanir") return false;
    CannonSeat* cannon = CannonSeat::current.get();
    return cannon && cannon->PlayerInside();
}

void PointerRayModule::Process() {
    // 1. Selected-object events: update-selected, then move, then submit or cancel.
    ProcessSelection({horizontalAxis, verticalAxis, submitButton, cancelButton, inputActionsPerSecond});
    // A handler run by the selection events may have switched this module off, so this is checked
    // after them.
    if (!isActiveAndEnabled()) return;

    // 2. Only the tracked remotes count.
    const HeadsetController remotes = HeadsetInput::GetConnectedControllers() & HeadsetController::Remotes;
    // Remote poses are local to trackingSpace, so without it a connected remote is passed over and
    // the head is used.
    const bool remoteMode = trackingSpace && HasAny(remotes);

    // 3. The laser line is drawn only in remote mode.
    if (lineRenderer) lineRenderer->enabled = remoteMode;

    GazeReticle* reticle = GazeReticle::Instance.get();
    if (!gamecontroller)
        WarnOnce(*this, "gamecontroller", "PointerRayModule", "no gamecontroller set; isControllerConnected is not written");

    Ray ray;
    if (remoteMode) {
        // 4. Remote mode: the trigger clicks.
        if (gamecontroller) gamecontroller->isControllerConnected = true;
        joyPadClickButton = HeadsetButton::Trigger;
        // The left remote wins when both are connected.
        const HeadsetController remote = HasAny(remotes & HeadsetController::LeftRemote) ? HeadsetController::LeftRemote
                                                                           : HeadsetController::RightRemote;
        const Quaternion rotation = HeadsetInput::GetLocalControllerRotation(remote);
        const Vector3 position = HeadsetInput::GetLocalControllerPosition(remote);
        Transform* space = trackingSpace.get();
        if (InsideCannon()) {
            if (trackingSpaceCannon)
                space = trackingSpaceCannon.get();
            else
                WarnOnce(*this, "cannonSpace", "PointerRayModule", "no trackingSpaceCannon set; the remote stays in trackingSpace");
        }
        // With w = 1 the position takes the space's translation; with w = 0 the direction is
        // turned but not shifted.
        const glm::mat4 toWorld = space->localToWorldMatrix();
        const Vector3 start = Vector3(toWorld * glm::vec4(position, 1.0f));
        const Vector3 direction = Vector3(toWorld * glm::vec4(rotation * kForward, 0.0f));
        ray = Ray(start, direction);
        if (lineRenderer) {
            // Without a reticle the depth is 0, so the line shrinks to a point at the remote until
            // a hit moves its end.
            const float depth = reticle ? reticle->depth : 0.0f;
            const Vector3 end = start + ray.direction * depth;
            lineRenderer->SetPositionCount(std::max(lineRenderer->positionCount(), 2));
            lineRenderer->SetPosition(0, start);
            lineRenderer->SetPosition(1, end);
            if (reticle) reticle->SetPosition(end);
        }
    } else {
        // 5. Head mode: headset button One clicks.
        if (gamecontroller) gamecontroller->isControllerConnected = false;
        joyPadClickButton = HeadsetButton::One;
        if (InsideCannon() && meteroiteRayTransform) {
            ray = Ray(meteroiteRayTransform->position(), meteroiteRayTransform->forward());
        } else {
            if (!rayTransform) {
                WarnOnce(*this, "ray", "PointerRayModule", "no rayTransform set; there is no pointer ray");
                return;
            }
            ray = Ray(rayTransform->position(), rayTransform->forward());
            if (reticle) reticle->SetPosition(ray.origin + ray.direction * reticle->depth);
        }
    }

    // 6. The left pointer record: cast through every raycaster, nearest hit first.
    PointerEventData& data = GetPointerData(kMouseLeftId);
    data.worldRay = ray;
    const bool touching = HeadsetInput::IsTouching();
    const Vector2 touch = HeadsetInput::GetTouchPosition();
    // Reads touched_ and lastTouch_ from the previous frame, so it must come before they are
    // stored below.
    data.scrollDelta = ScrollDelta(touching, touch);
    data.button = InputButton::Left;
    data.useDragThreshold = true;
    RaycastPointer(data);

    // 7 and 8. Reticle and laser end on the hit.
    if (data.pointerCurrentRaycast.isValid()) PlaceReticleOnHit(data);

    // 9. The right and middle records mirror the left one's pointer; hover
    //    and press stay the left one's, so each object hears one exit.
    CopyPointer(data, GetPointerData(kMouseRightId));
    GetPointerData(kMouseRightId).button = InputButton::Right;
    CopyPointer(data, GetPointerData(kMouseMiddleId));
    GetPointerData(kMouseMiddleId).button = InputButton::Middle;

    // 10. Only the click button of the active controller presses.
    const bool pressed = HeadsetInput::GetDown(joyPadClickButton);
    const bool released = HeadsetInput::GetUp(joyPadClickButton);
    FramePressState state = FramePressState::NotChanged;
    // Down and up can both fall within one frame; testing the pair first keeps the release from
    // being lost.
    if (pressed && released)
        state = FramePressState::PressedAndReleased;
    else if (pressed)
        state = FramePressState::Pressed;
    else if (released)
        state = FramePressState::Released;

    // A swipe that may start a drag is measured from the press, or from the
    // moment the finger comes down after it.
    if (!touching)
        swipeStarted_ = false;
    else if (pressed || !swipeStarted_) {
        // Example: a finger lands at x = 10 and the press comes at x = 14, so the start moves to
        // 14; with a threshold of 2, x = 15 is no drag yet and x = 17 is.
        swipeStarted_ = true;
        swipeStart_ = touch;
    }
    // ShouldStartDrag gets no touch argument, so this has to be set before the pointer event is
    // processed.
    touchNow_ = touch;

    // 11. Down, up, click, enter and exit, drag and scroll as the standard module sends them.
    ProcessPointerEvent(data, state);
    touched_ = touching;
    lastTouch_ = touch;
}

// Adds both sources. Example with the dead zone at 0.15: a stick at (0.1, -0.4) gives (0, -0.4),
// and a finger moved from (3, 2) to (4, 2) adds (1, 0), for (1, -0.4) in all.
Vector2 PointerRayModule::ScrollDelta(bool touching, const Vector2& touch) const {
    Vector2 scroll(0.0f);
    if (useRightStickScroll) {
        const Vector2 stick = HeadsetInput::GetStick();
        scroll.x = std::fabs(stick.x) < rightStickDeadZone ? 0.0f : stick.x;
        scroll.y = std::fabs(stick.y) < rightStickDeadZone ? 0.0f : stick.y;
    }
    // On the first frame of a touch lastTouch_ is from before the finger landed; touched_ keeps
    // that jump out of the scroll.
    if (useSwipeScroll && touching && touched_) scroll += touch - lastTouch_;
    return scroll;
}

// Either test is enough. The swipe test needs no valid press hit, so a swipe can start a drag even
// when the press met nothing.
bool PointerRayModule::ShouldStartDrag(const PointerEventData& data) const {
    if (useSwipeScroll && swipeStarted_ && Distance(touchNow_, swipeStart_) > swipeDragThreshold) return true;
    const RaycastResult& press = data.pointerPressRaycast;
    if (!press.isValid()) return false;
    const Vector3 eye = rayTransform ? rayTransform->position() : data.pressRay.origin;
    const Vector3 from = Normalized(press.worldPosition - eye);
    const Vector3 to = Normalized(data.worldPosition - eye);
    // A point at the eye has no direction; its dot product of 0 would read as 90 degrees and start
    // a drag.
    if (from == Vector3(0.0f) || to == Vector3(0.0f)) return false;
    // The cosine falls as the angle grows, so a smaller dot product means a wider turn: for 1
    // degree the limit is about 0.99985, a move of roughly 0.09 at a distance of 5.
    return Dot(from, to) < std::cos(glm::radians(angleDragThreshold));
}

// The kind of raycaster behind the hit picks the branch; a hit from another kind, or with no
// module, leaves reticle and laser as Process set them.
void PointerRayModule::PlaceReticleOnHit(PointerEventData& data) {
    const RaycastResult& hit = data.pointerCurrentRaycast;
    GazeReticle* reticle = GazeReticle::Instance.get();
    const Vector3 headPosition = rayTransform ? rayTransform->position() : data.worldRay.origin;

    if (dynamic_cast<GraphicRaycaster*>(hit.module.get())) {
        // A canvas graphic: the reticle lies on the canvas plane.
        if (GameObject* go = hit.gameObject.get()) {
            if (Graphic* graphic = go->GetComponent<Graphic>(); graphic && reticle) {
                Vector3 corners[4];
                graphic->GetWorldCorners(corners);
                // With corner 1 at (0, 1, 0) and corner 3 at (1, 0, 0) from corner 0, the cross
                // product is (0, 0, -1); a ray along +z gives a dot product of -1, so the normal
                // is turned to (0, 0, 1).
                Vector3 normal = Normalized(Cross(corners[1] - corners[0], corners[3] - corners[0]));
                if (Dot(normal, data.worldRay.direction) < 0.0f) normal = -normal;  // facing away, as on colliders
                reticle->SetPosition(headPosition, hit.worldPosition, normal);
                reticle->Show();
            }
        }
        if (lineRenderer) lineRenderer->SetPosition(1, hit.worldPosition);
    } else if (dynamic_cast<PhysicsRaycaster*>(hit.module.get())) {
        if (lineRenderer) lineRenderer->SetPosition(1, hit.worldPosition);
        if (reticle) {
            const Vector3 facing = rayTransform ? rayTransform->forward() : data.worldRay.direction;
            reticle->SetPosition(headPosition, hit.worldPosition, facing);
            reticle->Show();
        }
    }
}

KELD_REGISTER(PointerRayModule, PointerInputModule)
    .Field("rayTransform", &PointerRayModule::rayTransform)
    .Field("trackingSpace", &PointerRayModule::trackingSpace)
    .Field("trackingSpaceCannon", &PointerRayModule::trackingSpaceCannon)
    .Field("meteroiteRayTransform", &PointerRayModule::meteroiteRayTransform)
    .Field("lineRenderer", &PointerRayModule::lineRenderer)
    .Field("gamecontroller", &PointerRayModule::gamecontroller)
    .Field("joyPadClickButton", &PointerRayModule::joyPadClickButton)
    .Field("horizontalAxis", &PointerRayModule::horizontalAxis)
    .Field("verticalAxis", &PointerRayModule::verticalAxis)
    .Field("submitButton", &PointerRayModule::submitButton)
    .Field("cancelButton", &PointerRayModule::cancelButton)
    .Field("inputActionsPerSecond", &PointerRayModule::inputActionsPerSecond)
    .Field("angleDragThreshold", &PointerRayModule::angleDragThreshold)
    .Field("useSwipeScroll", &PointerRayModule::useSwipeScroll)
    .Field("swipeDragThreshold", &PointerRayModule::swipeDragThreshold)
    .Field("rightStickDeadZone", &PointerRayModule::rightStickDeadZone)
    .Field("useRightStickScroll", &PointerRayModule::useRightStickScroll);

}  // namespace keld
