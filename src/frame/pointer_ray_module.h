#pragma once
// The level scenes' input module: one pointer ray a frame, from the tracked
// remote (its trigger clicks) or, with no remote, from the head (headset
// button One clicks), through the scene's raycasters into pointer events.
#include <string>

#include "platform/headset.h"
#include "platform/pointer_events.h"
#include "platform/render.h"
#include "platform/scene_object.h"

namespace keld {

class GameController;

class PointerRayModule : public PointerInputModule {
public:
    Ref<Transform> rayTransform;
    Ref<Transform> trackingSpace;
    Ref<Transform> trackingSpaceCannon;
    Ref<Transform> meteroiteRayTransform;
    Ref<LineRenderer> lineRenderer;
    Ref<GameController> gamecontroller;
    HeadsetButton joyPadClickButton = HeadsetButton::One;

    // Settings of the standard pointer module, left at their defaults.
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    std::string submitButton = "Submit";
    std::string cancelButton = "Cancel";
    float inputActionsPerSecond = 10.0f;
    float angleDragThreshold = 1.0f;
    bool useSwipeScroll = true;
    float swipeDragThreshold = 2.0f;
    float rightStickDeadZone = 0.15f;
    bool useRightStickScroll = true;

    void Process() override;
    // Past `angleDragThreshold` degrees of turn, seen from the head, between
    // the pressed point and the point now pointed at; or, with
    // `useSwipeScroll`, a finger that has moved more than `swipeDragThreshold`
    // on the touch pad since the press (or since it came down, when later).
    bool ShouldStartDrag(const PointerEventData& data) const override;

private:
    // The second stick past its dead zone, and the finger's move on the touch pad this frame.
    Vector2 ScrollDelta(bool touching, const Vector2& touch) const;
    bool InsideCannon() const;
    void PlaceReticleOnHit(PointerEventData& data);
    bool touched_ = false;  // a finger was on the pad at the last frame
    Vector2 lastTouch_{0.0f};
    bool swipeStarted_ = false;  // a swipe is measured from swipeStart_
    Vector2 swipeStart_{0.0f};
    Vector2 touchNow_{0.0f};
};

}  // namespace keld
