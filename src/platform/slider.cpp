#include "platform/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/registry.h"

namespace keld {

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
    const float t = length > 0.0f ? local.x / length + 0.5f : 0.0f;
    return Mathf::Lerp(minValue, maxValue, t);
}

void Slider::DragTo(const Vector3& worldPoint) { SetValue(ValueAt(worldPoint)); }

void Slider::Awake() { value = Clean(value); }

void Slider::OnDisable() { dragging_ = false; }

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!interactable) return;
    dragging_ = true;
    pointerId_ = eventData.pointerId;
    DragTo(eventData.pointerCurrentRaycast.worldPosition);
}

void Slider::OnPointerUp(PointerEventData& /*eventData*/) { dragging_ = false; }

void Slider::Update() {
    if (!dragging_) return;
    // Without the module that took the press, the press is over.
    EventSystem* events = EventSystem::current();
    auto* module = events ? dynamic_cast<PointerInputModule*>(events->currentInputModule()) : nullptr;
    if (!module) {
        dragging_ = false;
        return;
    }
    // Where the pointer's ray crosses the track's plane.
    const Ray ray = module->GetPointerData(pointerId_).worldRay;
    const Vector3 normal = transform()->forward();
    const float denom = Dot(ray.direction, normal);
    if (std::fabs(denom) < 1e-6f) return;
    const float d = Dot(transform()->position() - ray.origin, normal) / denom;
    if (d < 0.0f) return;
    DragTo(ray.GetPoint(d));
}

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
