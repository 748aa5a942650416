#pragma once
// An input module for tests: the ray and the button are set by hand. A press
// or release counts in the next frame only, like a button sampled once a
// frame; one made while pointer input is off is lost.
#include <cstdint>

#include "platform/engine.h"
#include "platform/pointer_events.h"

namespace keld::test {

class ScriptedPointerModule : public PointerInputModule {
public:
    Ray ray;

    void Press() { pressedFor_ = Time::frameCount() + 1; }
    void Release() { releasedFor_ = Time::frameCount() + 1; }
    void Click() {
        Press();
        Release();
    }
    void PointAt(const Vector3& from, const Vector3& to) { ray = Ray(from, to - from); }

    void Process() override {
        PointerEventData& data = GetPointerData(kMouseLeftId);
        data.worldRay = ray;
        RaycastPointer(data);
        const std::uint64_t frame = Time::frameCount();
        const bool pressed = pressedFor_ == frame, released = releasedFor_ == frame;
        FramePressState state = FramePressState::NotChanged;
        if (pressed && released) state = FramePressState::PressedAndReleased;
        else if (pressed) state = FramePressState::Pressed;
        else if (released) state = FramePressState::Released;
        ProcessPointerEvent(data, state);
    }

private:
    std::uint64_t pressedFor_ = 0;
    std::uint64_t releasedFor_ = 0;
};

}  // namespace keld::test
