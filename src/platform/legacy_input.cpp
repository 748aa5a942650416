/*
 * Keeps scripted input apart from what callers read: Press, Release and SetAxis change the script,
 * and SampleInput copies it into the system's own sets. The Input getters look only at those
 * copies, so a change stays unseen until the next sample. Names must match exactly, case included.
 */
#include "platform/legacy_input.h"

namespace keld {
namespace {
std::string MouseName(int button) { return "mouse " + std::to_string(button); }
}  // namespace

void InputScript::Press(std::string_view name) {
    held_.emplace(name);
    pressed_.emplace(name);
}

// Releasing a name that isn't held still records a release, so GetButtonUp reports it after the
// next sample.
void InputScript::Release(std::string_view name) {
    if (auto it = held_.find(name); it != held_.end()) held_.erase(it);
    released_.emplace(name);
}

void InputScript::SetAxis(std::string_view name, float value) { axes_[std::string(name)] = value; }

LegacyInputSystem& LegacyInputSystem::Get() { return Engine::Current().GetSystem<LegacyInputSystem>(); }

void LegacyInputSystem::SampleInput() {
    held = script.held_;
    down = script.pressed_;
    up = script.released_;
    axes = script.axes_;
    // Only the presses and releases are cleared, so each shows for one sample; held names and axes
    // carry over.
    script.pressed_.clear();
    script.released_.clear();
}

bool Input::GetButton(std::string_view name) { return LegacyInputSystem::Get().held.contains(name); }
bool Input::GetButtonDown(std::string_view name) { return LegacyInputSystem::Get().down.contains(name); }
bool Input::GetButtonUp(std::string_view name) { return LegacyInputSystem::Get().up.contains(name); }
bool Input::GetMouseButton(int button) { return GetButton(MouseName(button)); }
bool Input::GetMouseButtonDown(int button) { return GetButtonDown(MouseName(button)); }
bool Input::GetMouseButtonUp(int button) { return GetButtonUp(MouseName(button)); }

float Input::GetAxis(std::string_view name) {
    const auto& axes = LegacyInputSystem::Get().axes;
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
}

InputScript& Input::Script() { return LegacyInputSystem::Get().script; }

}  // namespace keld
