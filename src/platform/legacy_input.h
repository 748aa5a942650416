#pragma once
// The engine's older input: named virtual buttons ("Fire1"), keys by name
// ("left shift", "joystick button 8"), mouse buttons (on the headset, mouse
// button 0 is the touch-pad click) and named axes. Nothing on the headset
// feeds it by itself; tests and the runner script it through Input::Script().
//
// Like the headset runtime, scripted changes show from the next frame's input
// sample: Get* is true while held at the sample, Get*Down in the frame whose
// sample follows a press, Get*Up in the frame whose sample follows a release.
// A press and a release scripted between two frames give down and up in the
// same frame. Axes read the value last scripted, 0 until then.
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace keld {

class InputScript {
public:
    // Buttons, keys and mouse buttons share one name space: mouse button n is "mouse n".
    void Press(std::string_view name);
    void Release(std::string_view name);
    void Click(std::string_view name) {
        Press(name);
        Release(name);
    }
    void SetAxis(std::string_view name, float value);

private:
    friend class LegacyInputSystem;
    std::set<std::string, std::less<>> held_, pressed_, released_;
    std::map<std::string, float, std::less<>> axes_;
};

struct Input {
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static bool GetKey(std::string_view name) { return GetButton(name); }
    static bool GetKeyDown(std::string_view name) { return GetButtonDown(name); }
    static bool GetKeyUp(std::string_view name) { return GetButtonUp(name); }
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static float GetAxis(std::string_view name);

    static InputScript& Script();
};

// The engine system: samples the script once a frame.
class LegacyInputSystem : public EngineSystem {
public:
    static LegacyInputSystem& Get();
    void SampleInput() override;

    InputScript script;
    std::set<std::string, std::less<>> held, down, up;
    std::map<std::string, float, std::less<>> axes;
};

}  // namespace keld
