/*
 * Turns pointer presses and drags on a world-space track into a clamped, optionally rounded value.
 * The pointer handlers pass a world point to DragTo, ValueAt maps it to a value, and SetValue
 * stores it and raises the event. Clean stands before each write to the value here, including the
 * loaded one in Awake.
 */
#include "platform/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/registry.h"

namespace keld {

// A non-finite input falls back to minValue. The bounds are sorted because std::clamp needs lo <=
// hi, while a slider may be set up with minValue above maxValue.
float Slider::Clean(float v) const {
    if (!std::isfinite(v)) v = minValue;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? Mathf::Round(v) : v;
}

void Slider::SetValue(float v) {
    const float clean = Clean(v);
    if (clean == value) return;
    value = clean;
    onValueChanged.Invoke(MethodArg(value));
}

void Slider::SetValueWithoutNotify(float v) { value = Clean(v); }

float Slider::normalizedValue() const { return Mathf::InverseLerp(minValue, maxValue, value); }

float Slider::ValueAt(const Vector3& worldPoint) const {
    const Vector3 local = transform()->InverseTransformPoint(worldPoint);
    // With length 4, a local x of 1 gives 1 / 4 + 0.5 = 0.75 of the track. A length of zero or
    // less yields minValue instead of a division by zero.
    const float t = length > 0.0f ? local.x / length + 0.5f : 0.0f;
    return Mathf::Lerp(minValue, maxValue, t);
}

void Slider::DragTo(const Vector3& worldPoint) { SetValue(ValueAt(worldPoint)); }

void Slider::Awake() { value = Clean(value); }

void Slider::OnDisable() { dragging_ = false; }

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!interactable) return;
    dragging_ = true;
    DragTo(eventData.pointerCurrentRaycast.worldPosition);
}

void Slider::OnPointerUp(PointerEventData& /*eventData*/) { dragging_ = false; }

void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Slider::OnDrag(PointerEventData& eventData) {
    if (!interactable) return;
    DragTo(eventData.worldPosition);
}

void Slider::OnEndDrag(PointerEventData& /*eventData*/) { dragging_ = false; }

KELD_REGISTER(Slider, Behaviour)
    .Field("minValue", &Slider::minValue)
    .Field("maxValue", &Slider::maxValue)
    .Field("wholeNumbers", &Slider::wholeNumbers)
    .Field("value", &Slider::value)
    .Field("length", &Slider::length)
    .Field("interactable", &Slider::interactable)
    .Field("onValueChanged", &Slider::onValueChanged)
    .Method("SetValue", &Slider::SetValue);

}  // namespace keld
