#pragma once
// A slider on a world-space panel: a value between `minValue` and
// `maxValue` (whole numbers only with `wholeNumbers`) that the player sets by
// pressing on its track and dragging. Every change of the value calls
// `onValueChanged` with the new value as a float, so a scene binds a slider
// to a setter such as `AdjustColor(float)`.
//
// The track runs along the slider's own x axis, `length` units long and
// centred on its position: the left end is `minValue`, the right end
// `maxValue`. A press on the slider's collider sets the value at the point
// hit; a drag that follows sets it at every point the pointer is dragged to
// (the pointer's drag position, from its first frame on: no threshold), until
// the release.
#include "platform/events.h"
#include "platform/mathf.h"
#include "platform/pointer_events.h"
#include "platform/scene_object.h"

namespace keld {

class Slider : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IInitializePotentialDragHandler,
               public IDragHandler,
               public IEndDragHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    float value = 0.0f;  // as loaded; SetValue keeps it in range
    float length = 1.0f;
    bool interactable = true;
    SceneEvent onValueChanged;

    // Clamps (and rounds with wholeNumbers); calls onValueChanged when the value changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t) { SetValue(Mathf::LerpUnclamped(minValue, maxValue, t)); }
    // The value at the track point nearest to `worldPoint`.
    float ValueAt(const Vector3& worldPoint) const;
    // A drag of the handle to `worldPoint`: SetValue(ValueAt(worldPoint)).
    void DragTo(const Vector3& worldPoint);
    bool dragging() const { return dragging_; }

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

private:
    float Clean(float v) const;
    bool dragging_ = false;
};

}  // namespace keld
