#pragma once
// The commands of `keld play`, one per line of a walkthrough or of the
// interactive prompt:
//
//   aim head NAME        turn the head so it looks at the object NAME
//   aim remote NAME      connect a remote and point it at NAME
//   press BUTTON         BUTTON is `trigger`, `one` or `pad` (the touch-pad click)
//   release BUTTON
//   click BUTTON         press and release, seen in the same frame
//   hold left S          hold the pad left (or `right`) for S seconds
//   drag NAME [S]        press the clicking button, turn the pointer to NAME
//                        over S seconds (0.5 unless given), release
//   stick X Y            set the second stick's axes (each -1 to 1); they stay
//   touch X Y            put the finger on the touch pad at X Y (or move it there)
//   lift                 take the finger off the touch pad
//   swipe DX DY [S]      move the finger by DX DY over S seconds (0.25 unless
//                        given), from where it is (0 0 when it is off), then lift it
//   nod [S]              nod once: the head level, down 60 degrees and level
//                        again over S seconds (0.6 unless given)
//   pitch DEG [S]        tilt the head to DEG degrees (positive looks down,
//                        -89 to 89) over S seconds (at once unless given)
//   wait S               let S seconds of game time pass
//   headset off | on     take the headset off, put it back on
//   pause | resume       the application is paused, resumed
//   quit                 the application quits; the play ends
//
// Keywords are not case-sensitive; NAME is the rest of the line as written
// (an object name or a path "Parent/Child"). Blank lines and comments (from a
// '#' at the start of a line or after a blank) are skipped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headset.h"

namespace keld::app {

enum class PlayVerb {
    AimHead,
    AimRemote,
    Press,
    Release,
    Click,
    Hold,
    Drag,
    Stick,
    Touch,
    Lift,
    Swipe,
    Nod,
    Pitch,
    Wait,
    Fps,
    HeadsetOff,
    HeadsetOn,
    Pause,
    Resume,
    Quit,
};

struct PlayStep {
    PlayVerb verb = PlayVerb::Wait;
    int line = 0;                                   // 1-based line of the script
    std::string text;                               // the command as written, without comment and outer blanks
    std::string object;                             // aim, drag: the object's name or path
    HeadsetButton button = HeadsetButton::None;     // press, release, click, hold
    double seconds = 0.0;                           // wait, hold, drag, swipe
    float x = 0.0f, y = 0.0f;                       // stick, touch, swipe; pitch: x is the degrees
    int fps = 0;                                    // fps: frames per second from here on
};

// How long a drag or a swipe takes unless the line says.
constexpr double kDragSeconds = 0.5;
constexpr double kSwipeSeconds = 0.25;
// A nod's length unless the line says, and how far down it goes.
constexpr double kNodSeconds = 0.6;
constexpr float kNodDegrees = 60.0f;
constexpr float kMaxPitchDegrees = 89.0f;

// The longest wait or hold one command may ask for.
constexpr double kMaxStepSeconds = 86400.0;

// One line read. `ok` is false with `error` (the reason alone, no line
// number) when the line is not a command; `step` is empty for a blank or
// comment line.
struct PlayLineResult {
    bool ok = false;
    std::optional<PlayStep> step;
    std::string error;
};
[[nodiscard]] PlayLineResult ParsePlayLine(std::string_view line, int lineNumber);

// A whole script. On the first bad line `ok` is false with `errorLine` and
// `error` set; `steps` then holds the commands before it.
struct PlayScriptResult {
    bool ok = false;
    std::vector<PlayStep> steps;
    int errorLine = 0;
    std::string error;
};
[[nodiscard]] PlayScriptResult ParsePlayScript(std::string_view text);

}  // namespace keld::app
