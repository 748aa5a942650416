// The walkthrough language of `keld play`: every command form, and every
// kind of bad line with the line it is reported on.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/play_script.h"

namespace keld::app {
namespace {

// Checks the text parser behind `keld play` without starting a scene: tables of lines go through
// ParsePlayLine, and whole scripts through ParsePlayScript. Each row pairs an input line with the
// step or the exact error it must give, and one loop per table compares them. A line can end in
// three ways: a step, nothing to do, or an error, told apart by the ok flag and whether a step is
// present. The last test covers what only a whole script has: line numbers, stopping at a bad
// line, and the steps read before it.
struct GoodLine {
    const char* line;
    PlayVerb verb;
    const char* object;
    HeadsetButton button;
    double seconds;
    const char* text;
};

// Rows set fields a command has no use for to their neutral value (empty object, None, 0), so the
// loop also proves that nothing stray is filled in. A zero in seconds is therefore ambiguous in
// the table: `wait 0` asks for it, `pause` merely has no duration.
TEST(PlayScript, ReadsEveryCommandForm) {
    const GoodLine cases[] = {
        {"aim head Signpost", PlayVerb::AimHead, "Signpost", HeadsetButton::None, 0, "aim head Signpost"},
        {"aim remote Chest/Lid", PlayVerb::AimRemote, "Chest/Lid", HeadsetButton::None, 0, "aim remote Chest/Lid"},
        // The name is the rest of the line, blanks inside it kept.
        {"  aim head  Old  Tree \t", PlayVerb::AimHead, "Old  Tree", HeadsetButton::None, 0, "aim head  Old  Tree"},
        {"AIM Head Signpost", PlayVerb::AimHead, "Signpost", HeadsetButton::None, 0, "AIM Head Signpost"},
        {"press trigger", PlayVerb::Press, "", HeadsetButton::Trigger, 0, "press trigger"},
        {"release one", PlayVerb::Release, "", HeadsetButton::One, 0, "release one"},
        {"click One", PlayVerb::Click, "", HeadsetButton::One, 0, "click One"},
        {"hold left 0.5", PlayVerb::Hold, "", HeadsetButton::PadLeft, 0.5, "hold left 0.5"},
        {"hold right 2", PlayVerb::Hold, "", HeadsetButton::PadRight, 2.0, "hold right 2"},
        {"wait 2.5", PlayVerb::Wait, "", HeadsetButton::None, 2.5, "wait 2.5"},
        {"wait 0", PlayVerb::Wait, "", HeadsetButton::None, 0.0, "wait 0"},
        {"wait 86400", PlayVerb::Wait, "", HeadsetButton::None, 86400.0, "wait 86400"},
        {"headset off", PlayVerb::HeadsetOff, "", HeadsetButton::None, 0, "headset off"},
        {"headset ON", PlayVerb::HeadsetOn, "", HeadsetButton::None, 0, "headset ON"},
        {"pause", PlayVerb::Pause, "", HeadsetButton::None, 0, "pause"},
        {"resume", PlayVerb::Resume, "", HeadsetButton::None, 0, "resume"},
        {"quit", PlayVerb::Quit, "", HeadsetButton::None, 0, "quit"},
        // Comments after a blank; a '#' inside a word is part of it.
        {"wait 1   # the door opens", PlayVerb::Wait, "", HeadsetButton::None, 1.0, "wait 1"},
        {"aim head Rune#2", PlayVerb::AimHead, "Rune#2", HeadsetButton::None, 0, "aim head Rune#2"},
        {"click trigger\r", PlayVerb::Click, "", HeadsetButton::Trigger, 0, "click trigger"},
        {"Click PAD", PlayVerb::Click, "", HeadsetButton::PadClick, 0, "Click PAD"},
    };
    for (const GoodLine& c : cases) {
        // The names bind by position, so they must follow the member order of the result. The 7 is
        // an arbitrary line number, unlike any default, to show that the caller's number reaches
        // the step.
        const auto [ok, step, error] = ParsePlayLine(c.line, 7);
        ASSERT_TRUE(ok) << c.line << ": " << error;
        // Must stay an ASSERT: the checks below dereference the step, and an accepted line may
        // have none. It also ends the whole test, so rows after a failing one are not tried.
        ASSERT_TRUE(step) << c.line;
        EXPECT_EQ(step->verb, c.verb) << c.line;
        EXPECT_EQ(step->object, c.object) << c.line;
        EXPECT_EQ(step->button, c.button) << c.line;
        EXPECT_DOUBLE_EQ(step->seconds, c.seconds) << c.line;
        // The text keeps the writer's case and inner blanks but loses outer blanks and the
        // comment: "  aim head  Old  Tree \t" becomes "aim head  Old  Tree", while its object is
        // "Old  Tree".
        EXPECT_EQ(step->text, c.text) << c.line;
        EXPECT_EQ(step->line, 7) << c.line;
    }
}

// Covers commands with coordinates or an optional duration. Where the number is left out, drag,
// swipe and nod take their named constants, but pitch takes 0. For drag, a last word that reads as
// a number is the duration and the rest is the name, so "Panel/Slider Knob 1.5" splits into
// "Panel/Slider Knob" and 1.5.
TEST(PlayScript, ReadsThePointerMotionCommands) {
    struct Motion {
        const char* line;
        PlayVerb verb;
        const char* object;
        // Pitch puts its degrees in x and leaves y at 0.
        float x, y;
        double seconds;
    };
    const Motion cases[] = {
        {"drag Slider", PlayVerb::Drag, "Slider", 0, 0, kDragSeconds},
        {"drag Panel/Slider Knob 1.5", PlayVerb::Drag, "Panel/Slider Knob", 0, 0, 1.5},
        {"drag Rune#2", PlayVerb::Drag, "Rune#2", 0, 0, kDragSeconds},
        {"stick -0.5 1", PlayVerb::Stick, "", -0.5f, 1.0f, 0},
        {"touch 3 -4.25", PlayVerb::Touch, "", 3.0f, -4.25f, 0},
        {"LIFT", PlayVerb::Lift, "", 0, 0, 0},
        {"swipe 2.5 0", PlayVerb::Swipe, "", 2.5f, 0.0f, kSwipeSeconds},
        {"swipe 0 -3 1", PlayVerb::Swipe, "", 0.0f, -3.0f, 1.0},
        {"nod", PlayVerb::Nod, "", 0, 0, kNodSeconds},
        {"Nod 1.1", PlayVerb::Nod, "", 0, 0, 1.1},
        {"pitch 30", PlayVerb::Pitch, "", 30.0f, 0, 0},
        {"pitch -10 0.5", PlayVerb::Pitch, "", -10.0f, 0, 0.5},
    };
    for (const Motion& c : cases) {
        const auto [ok, step, error] = ParsePlayLine(c.line, 1);
        ASSERT_TRUE(ok) << c.line << ": " << error;
        ASSERT_TRUE(step) << c.line;
        EXPECT_EQ(step->verb, c.verb) << c.line;
        EXPECT_EQ(step->object, c.object) << c.line;
        // Exact comparison works because the coordinates in the table, such as -4.25 and 2.5, have
        // exact binary forms. A row with 0.1 could fail through rounding alone.
        EXPECT_EQ(step->x, c.x) << c.line;
        EXPECT_EQ(step->y, c.y) << c.line;
        EXPECT_DOUBLE_EQ(step->seconds, c.seconds) << c.line;
    }
}

TEST(PlayScript, BlankAndCommentLinesAreNoCommands) {
    for (const char* line : {"", "   ", "\t\r", "# a comment", "   # indented comment", "#wait 3"}) {
        const auto [ok, step, error] = ParsePlayLine(line, 1);
        // Success without a step means "skip this line"; a reader that took the missing step for a
        // failure would reject commented scripts.
        EXPECT_TRUE(ok) << line;
        EXPECT_FALSE(step) << line;
    }
}

struct BadLine {
    const char* line;
    const char* error;
};

// The wording is compared in full, so changing a message means changing its rows. A new command
// alters the list in both unknown-command rows, and the same list is spelled out in play_test.cpp.
TEST(PlayScript, RefusesBadLinesWithAReason) {
    // Several rows sit on a boundary: 86401 is one past the longest wait, and 0 is refused for
    // hold, nod, drag and swipe although wait accepts it. "nan" and "inf" are there because common
    // number parsers accept those words.
    const BadLine cases[] = {
        {"jump", "unknown command 'jump' (aim, press, release, click, hold, drag, stick, touch, lift, swipe, nod, pitch, wait, fps, headset, pause, resume, quit)"},
        {"Jump high", "unknown command 'Jump' (aim, press, release, click, hold, drag, stick, touch, lift, swipe, nod, pitch, wait, fps, headset, pause, resume, quit)"},
        {"aim", "aim needs 'head' or 'remote'"},
        {"aim hand Signpost", "aim needs 'head' or 'remote', not 'hand'"},
        {"aim head", "aim head needs the name of an object"},
        {"aim remote   ", "aim remote needs the name of an object"},
        {"press", "press needs 'trigger', 'one' or 'pad'"},
        {"release back", "release needs 'trigger', 'one' or 'pad', not 'back'"},
        {"click trigger twice", "click trigger takes nothing more, not 'twice'"},
        {"hold", "hold needs 'left' or 'right'"},
        {"hold up 1", "hold needs 'left' or 'right', not 'up'"},
        {"hold left", "hold left needs a number of seconds"},
        {"hold left 0", "hold left needs more than 0 seconds"},
        {"hold right 1 2", "hold takes a side and a number, not also '2'"},
        {"wait", "wait needs a number of seconds"},
        {"wait soon", "'soon' is not a number of seconds from 0 to 86400"},
        {"wait -1", "'-1' is not a number of seconds from 0 to 86400"},
        {"wait 1.5s", "'1.5s' is not a number of seconds from 0 to 86400"},
        {"wait 86401", "'86401' is not a number of seconds from 0 to 86400"},
        {"wait nan", "'nan' is not a number of seconds from 0 to 86400"},
        {"wait inf", "'inf' is not a number of seconds from 0 to 86400"},
        {"wait 1 2", "wait takes one number, not also '2'"},
        {"nod 0", "nod needs more than 0 seconds"},
        {"nod fast", "'fast' is not a number of seconds from 0 to 86400"},
        {"nod 1 2", "nod takes at most a number of seconds, not also '2'"},
        {"pitch", "pitch needs degrees from -89 to 89"},
        {"pitch 95", "pitch needs degrees from -89 to 89, not '95'"},
        {"pitch down", "pitch needs degrees from -89 to 89, not 'down'"},
        {"pitch 10 1 2", "pitch takes degrees and seconds, not also '2'"},
        {"hold left x", "'x' is not a number of seconds from 0 to 86400"},
        {"fps", "fps needs a whole number of frames per second from 1 to 1000"},
        {"fps 0", "fps needs a whole number of frames per second from 1 to 1000, not '0'"},
        {"fps 1001", "fps needs a whole number of frames per second from 1 to 1000, not '1001'"},
        {"fps 59.5", "fps needs a whole number of frames per second from 1 to 1000, not '59.5'"},
        {"fps 60 now", "fps needs a whole number of frames per second from 1 to 1000, not '60 now'"},
        {"headset", "headset needs 'off' or 'on'"},
        {"headset sideways", "headset needs 'off' or 'on', not 'sideways'"},
        {"headset off now", "headset needs 'off' or 'on', not 'off now'"},
        {"pause now", "pause takes nothing more, not 'now'"},
        {"quit 0", "quit takes nothing more, not '0'"},
        {"drag", "drag needs the name of an object"},
        {"drag Slider 0", "drag needs more than 0 seconds, up to 86400"},
        {"drag Slider -1", "drag needs more than 0 seconds, up to 86400"},
        {"stick", "stick needs two numbers X Y"},
        {"stick 0.5", "stick needs two numbers X Y, not '0.5'"},
        {"stick 0 2", "stick needs two numbers from -1 to 1"},
        {"stick 0 0 0", "stick takes two numbers, not also '0'"},
        {"touch left up", "touch needs two numbers X Y, not 'left up'"},
        {"touch 1 nan", "touch needs two numbers X Y, not '1 nan'"},
        {"lift now", "lift takes nothing more, not 'now'"},
        {"swipe 2", "swipe needs two numbers X Y, not '2'"},
        {"swipe 2 0 0", "swipe needs more than 0 seconds"},
        {"swipe 2 0 1 1", "swipe takes two numbers and seconds, not also '1'"},
    };
    for (const BadLine& c : cases) {
        const auto [ok, step, error] = ParsePlayLine(c.line, 1);
        EXPECT_FALSE(ok) << c.line;
        EXPECT_EQ(error, c.error) << c.line;
        EXPECT_FALSE(step) << c.line;
    }
}

TEST(PlayScript, NumbersLinesCountingBlanksAndComments) {
    const std::string script = "# start\n\naim head Signpost\r\nclick one\n  \nwait 1.5";  // no final newline
    PlayScriptResult read = ParsePlayScript(script);
    ASSERT_TRUE(read.ok) << read.error;
    // A reference, not a copy: after each later assignment to `read`, `steps` shows the steps of
    // the newest script.
    const std::vector<PlayStep>& steps = read.steps;
    // Guards the indexing below, which would run past the end if fewer steps came back.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[1].line, 4);
    EXPECT_EQ(steps[2].line, 6);
    EXPECT_EQ(steps[2].seconds, 1.5);

    // The first bad line stops the reading, with its own number.
    read = ParsePlayScript("wait 1\n# ok\n\nwait later\njump\n");
    ASSERT_FALSE(read.ok);
    // "wait later" is the fourth line, after a command, a comment and a blank. The equally bad
    // "jump" on the fifth is never reported.
    EXPECT_EQ(read.errorLine, 4);
    EXPECT_EQ(read.error, "'later' is not a number of seconds from 0 to 86400");
    // The step from "wait 1" stays in the result although the reading failed, so callers have to
    // look at ok before they use the steps.
    EXPECT_EQ(steps.size(), 1u);

    // An empty script is valid and has no steps; the step left from the failed reading must be
    // gone too.
    read = ParsePlayScript("");
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace keld::app
