/*
 * Turns the text of a play script into checked steps. ParsePlayScript cuts the text into lines and
 * hands them one by one to ParsePlayLine, which drops the comment, takes the first word as the
 * verb and lets that verb's branch consume the remaining words. The small readers work on string
 * views into the caller's text and report a refusal as an error string instead of throwing. A step
 * is built in a local and moved into the result only after its whole line has been accepted, so a
 * refused line leaves no half-filled step behind.
 */
#include "app/play_script.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace keld::app {
namespace {

// '\r' counts as a blank, so a line ending in "\r\n" loses its '\r' in Trim. '\n' is left out
// because ParsePlayScript has already split on it.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's characters, so it must not outlive them. A text of blanks
// alone comes back empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The line without its comment: '#' starts one at the start of the line or after a blank.
std::string_view WithoutComment(std::string_view line) {
    // A '#' inside a word belongs to that word: "aim head Box#2 # go" is cut to "aim head Box#2 ",
    // and the caller trims the last blank.
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
    return line;
}

// Splits off the first word of `rest` (which has no outer blanks).
std::string_view NextWord(std::string_view& rest) {
    // With nothing left, the word is empty and `rest` stays empty; callers take an empty word to
    // mean a missing argument.
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    const std::string_view word = rest.substr(0, end);
    // Trimming again keeps the promise of no outer blanks for the next call: "left   2" gives
    // "left" and leaves "2".
    rest = Trim(rest.substr(end));
    return word;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast. The length does not change, and the unknown-command message in ParsePlayLine
    // depends on that.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// A number of seconds, or why the word is not one.
struct SecondsRead {
    // Either this or `error` is filled, so callers test this one alone.
    std::optional<double> seconds;
    std::string error;
};

SecondsRead ReadSeconds(std::string_view word) {
    SecondsRead read;
    double v = 0.0;
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, v);
    // Reading must stop exactly at the end of the word, which refuses "2s". from_chars also reads
    // "inf" and "nan", and a NaN would slip past both range comparisons, so isfinite is tested
    // first. Both 0 and the maximum pass; commands that need more than 0 check that themselves.
    if (word.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v) || v < 0.0 || v > kMaxStepSeconds) {
        read.error = Quoted(word) + " is not a number of seconds from 0 to " +
                     std::to_string(static_cast<long long>(kMaxStepSeconds));
        return read;
    }
    read.seconds = v;
    return read;
}

std::optional<float> ReadNumber(std::string_view word) {
    double v = 0.0;
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, v);
    // The bound of one million either way applies to the double, before it is narrowed to float.
    // "1e6" still passes and "1000001" does not.
    if (word.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v) || std::fabs(v) > 1e6)
        return std::nullopt;
    return static_cast<float>(v);
}

// Two numbers X Y, then (when `takesSeconds`) an optional number of seconds.
struct PairRead {
    // Set last, after the words have all been checked; while it is false, `error` holds the
    // reason.
    bool ok = false;
    float x = 0.0f;
    float y = 0.0f;
    std::optional<double> seconds;  // given only when asked for and written
    std::string error;
};

PairRead ReadPair(const std::string& verb, std::string_view rest, bool takesSeconds) {
    PairRead read;
    // NextWord shortens `rest`, so the words as given are kept for the error message.
    const std::string_view given = rest;
    const std::optional<float> x = ReadNumber(NextWord(rest));
    // Y is not looked for when X failed, and both cases share one message: "swipe 0.5" answers
    // "swipe needs two numbers X Y, not '0.5'".
    const std::optional<float> y = x ? ReadNumber(NextWord(rest)) : std::nullopt;
    if (!x || !y) {
        read.error = verb + " needs two numbers X Y" + (given.empty() ? "" : ", not " + Quoted(given));
        return read;
    }
    read.x = *x;
    read.y = *y;
    if (takesSeconds && !rest.empty()) {
        SecondsRead seconds = ReadSeconds(NextWord(rest));
        if (!seconds.seconds) {
            read.error = std::move(seconds.error);
            return read;
        }
        // ReadSeconds lets 0 through, but a written duration must be longer than that here.
        if (*seconds.seconds <= 0.0) {
            read.error = verb + " needs more than 0 seconds";
            return read;
        }
        read.seconds = seconds.seconds;
    }
    // When no seconds are taken, a third word ends up here: "stick 0 1 2" answers "stick takes two
    // numbers, not also '2'".
    if (!rest.empty()) {
        read.error =
            verb + " takes " + (takesSeconds ? "two numbers and seconds" : "two numbers") + ", not also " + Quoted(rest);
        return read;
    }
    read.ok = true;
    return read;
}

// The last word when it is a number of seconds (split off `rest`); NAME keeps the rest.
std::optional<double> SplitSeconds(std::string_view& rest) {
    // A single word has no blank before it and is taken as the name even when it is a number, so
    // "drag 7" drags the object "7".
    const std::size_t blank = rest.find_last_of(" \t");
    if (blank == std::string_view::npos) return std::nullopt;
    const std::string_view last = rest.substr(blank + 1);
    double v = 0.0;
    const auto r = std::from_chars(last.data(), last.data() + last.size(), v);
    // The number is not range-checked here. "drag Door -1" therefore splits into "Door" and -1 and
    // gets an error about seconds from ParsePlayLine, instead of a search for an object called
    // "Door -1".
    if (r.ec != std::errc() || r.ptr != last.data() + last.size()) return std::nullopt;  // part of the name
    // An object whose name ends in a number needs its seconds written out: "drag Crate 7 0.5"
    // leaves "Crate 7", while "drag Crate 7" leaves "Crate" and 7 seconds.
    rest = Trim(rest.substr(0, blank));
    return v;
}

// The button a press, release or click names, or why it names none.
struct ButtonRead {
    std::optional<HeadsetButton> button;
    std::string error;
};

ButtonRead ReadButton(const std::string& verb, std::string_view rest) {
    ButtonRead read;
    const std::string_view word = NextWord(rest);
    const std::string name = Lower(word);
    // Has no value yet; the branches below either set it or return before it is read.
    HeadsetButton button;
    if (name == "trigger")
        button = HeadsetButton::Trigger;
    else if (name == "one")
        button = HeadsetButton::One;
    else if (name == "pad")
        button = HeadsetButton::PadClick;
    else {
        read.error = verb + " needs 'trigger', 'one' or 'pad'" + (word.empty() ? "" : ", not " + Quoted(word));
        return read;
    }
    if (!rest.empty()) {
        read.error = verb + " " + name + " takes nothing more, not " + Quoted(rest);
        return read;
    }
    read.button = button;
    return read;
}

}  // namespace

// Each branch follows the same pattern: consume words from `rest`, return with `error` set at the
// first thing wrong, and set `verb` once nothing is left over. A new command needs a branch here
// and a place in the list of the unknown-command message.
PlayLineResult ParsePlayLine(std::string_view line, int lineNumber) {
    PlayLineResult result;
    std::string_view rest = Trim(WithoutComment(line));
    if (rest.empty()) {
        // A blank or comment line is a success without a step, which lets ParsePlayScript skip it
        // and still count it.
        result.ok = true;
        return result;
    }

    PlayStep s;
    s.line = lineNumber;
    // Copied before NextWord consumes the verb, so the step keeps the command in its original
    // case.
    s.text = std::string(rest);
    const std::string verb = Lower(NextWord(rest));
    // A number of seconds into the step; false with the error set.
    const auto readSeconds = [&s, &result](std::string_view word) {
        SecondsRead read = ReadSeconds(word);
        if (!read.seconds) {
            result.error = std::move(read.error);
            return false;
        }
        s.seconds = *read.seconds;
        return true;
    };
    // Two numbers X Y into the step (and seconds, when `takesSeconds`); false with the error set.
    const auto readPair = [&s, &result, &verb, &rest](bool takesSeconds) {
        PairRead read = ReadPair(verb, rest, takesSeconds);
        if (!read.ok) {
            result.error = std::move(read.error);
            return false;
        }
        s.x = read.x;
        s.y = read.y;
        // A default length the branch has put into the step survives when the line gives no
        // seconds.
        if (read.seconds) s.seconds = *read.seconds;
        return true;
    };

    if (verb == "aim") {
        const std::string_view whoWord = NextWord(rest);
        const std::string who = Lower(whoWord);
        if (who != "head" && who != "remote") {
            result.error = "aim needs 'head' or 'remote'" + (whoWord.empty() ? "" : ", not " + Quoted(whoWord));
            return result;
        }
        if (rest.empty()) {
            result.error = "aim " + who + " needs the name of an object";
            return result;
        }
        s.verb = who == "head" ? PlayVerb::AimHead : PlayVerb::AimRemote;
        // Everything still left is the name, inner blanks and case included: "aim head Old Door"
        // looks for "Old Door".
        s.object = std::string(rest);
    } else if (verb == "press" || verb == "release" || verb == "click") {
        ButtonRead button = ReadButton(verb, rest);
        if (!button.button) {
            result.error = std::move(button.error);
            return result;
        }
        s.button = *button.button;
        s.verb = verb == "press" ? PlayVerb::Press : verb == "release" ? PlayVerb::Release : PlayVerb::Click;
    } else if (verb == "hold") {
        const std::string_view sideWord = NextWord(rest);
        const std::string side = Lower(sideWord);
        if (side != "left" && side != "right") {
            result.error = "hold needs 'left' or 'right'" + (sideWord.empty() ? "" : ", not " + Quoted(sideWord));
            return result;
        }
        const std::string_view number = NextWord(rest);
        if (number.empty()) {
            result.error = "hold " + side + " needs a number of seconds";
            return result;
        }
        if (!readSeconds(number)) return result;
        if (s.seconds <= 0.0) {
            result.error = "hold " + side + " needs more than 0 seconds";
            return result;
        }
        if (!rest.empty()) {
            result.error = "hold takes a side and a number, not also " + Quoted(rest);
            return result;
        }
        s.verb = PlayVerb::Hold;
        s.button = side == "left" ? HeadsetButton::PadLeft : HeadsetButton::PadRight;
    } else if (verb == "drag") {
        // The default goes in first, and a number at the end of the line replaces it.
        s.seconds = kDragSeconds;
        const std::optional<double> given = SplitSeconds(rest);
        if (given) s.seconds = *given;
        if (rest.empty()) {
            result.error = "drag needs the name of an object";
            return result;
        }
        // Only a written number is checked. isfinite is needed because SplitSeconds passes on
        // "nan" and "inf" as it read them.
        if (given && (!std::isfinite(s.seconds) || s.seconds <= 0.0 || s.seconds > kMaxStepSeconds)) {
            result.error =
                "drag needs more than 0 seconds, up to " + std::to_string(static_cast<long long>(kMaxStepSeconds));
            return result;
        }
        s.verb = PlayVerb::Drag;
        s.object = std::string(rest);
    } else if (verb == "stick" || verb == "touch") {
        if (!readPair(false)) return result;
        // Only the stick has this range, ends included; touch keeps the wider limit of ReadNumber.
        if (verb == "stick" && (std::fabs(s.x) > 1.0f || std::fabs(s.y) > 1.0f)) {
            result.error = "stick needs two numbers from -1 to 1";
            return result;
        }
        s.verb = verb == "stick" ? PlayVerb::Stick : PlayVerb::Touch;
    } else if (verb == "lift") {
        if (!rest.empty()) {
            result.error = "lift takes nothing more, not " + Quoted(rest);
            return result;
        }
        s.verb = PlayVerb::Lift;
    } else if (verb == "swipe") {
        // Must be set before readPair, which overwrites it only when the line names a duration.
        s.seconds = kSwipeSeconds;
        if (!readPair(true)) return result;
        s.verb = PlayVerb::Swipe;
    } else if (verb == "nod") {
        s.seconds = kNodSeconds;
        if (!rest.empty()) {
            if (!readSeconds(NextWord(rest))) return result;
            if (s.seconds <= 0.0) {
                result.error = "nod needs more than 0 seconds";
                return result;
            }
        }
        if (!rest.empty()) {
            result.error = "nod takes at most a number of seconds, not also " + Quoted(rest);
            return result;
        }
        s.verb = PlayVerb::Nod;
    } else if (verb == "pitch") {
        const std::string_view given = rest;
        const std::optional<float> degrees = ReadNumber(NextWord(rest));
        // The message below spells out 89, so it has to change along with kMaxPitchDegrees.
        if (!degrees || std::fabs(*degrees) > kMaxPitchDegrees) {
            result.error = "pitch needs degrees from -89 to 89" + (given.empty() ? "" : ", not " + Quoted(given));
            return result;
        }
        s.x = *degrees;
        // Without a second number `seconds` stays 0, which means at once; a written 0 is accepted
        // too.
        if (!rest.empty() && !readSeconds(NextWord(rest))) return result;
        if (!rest.empty()) {
            result.error = "pitch takes degrees and seconds, not also " + Quoted(rest);
            return result;
        }
        s.verb = PlayVerb::Pitch;
    } else if (verb == "wait") {
        const std::string_view number = NextWord(rest);
        if (number.empty()) {
            result.error = "wait needs a number of seconds";
            return result;
        }
        // Zero is a valid wait, unlike for hold, nod, drag and swipe.
        if (!readSeconds(number)) return result;
        if (!rest.empty()) {
            result.error = "wait takes one number, not also " + Quoted(rest);
            return result;
        }
        s.verb = PlayVerb::Wait;
    } else if (verb == "fps") {
        const std::string_view given = rest;
        const std::string_view number = NextWord(rest);
        int v = 0;
        const char* end = number.data() + number.size();
        const auto parsed = std::from_chars(number.data(), end, v);
        // Parsing as an int stops at the '.' of "72.5", so the end test refuses fractions. Extra
        // words fail in the same test, and the message quotes all of them.
        if (number.empty() || parsed.ec != std::errc() || parsed.ptr != end || v < 1 || v > 1000 || !rest.empty()) {
            result.error = "fps needs a whole number of frames per second from 1 to 1000" +
                           (given.empty() ? std::string() : ", not " + Quoted(given));
            return result;
        }
        s.fps = v;
        s.verb = PlayVerb::Fps;
    } else if (verb == "headset") {
        const std::string_view given = rest;
        const std::string state = Lower(NextWord(rest));
        if ((state != "off" && state != "on") || !rest.empty()) {
            result.error = "headset needs 'off' or 'on'" + (given.empty() ? "" : ", not " + Quoted(given));
            return result;
        }
        s.verb = state == "off" ? PlayVerb::HeadsetOff : PlayVerb::HeadsetOn;
    } else if (verb == "pause" || verb == "resume" || verb == "quit") {
        if (!rest.empty()) {
            result.error = verb + " takes nothing more, not " + Quoted(rest);
            return result;
        }
        s.verb = verb == "pause" ? PlayVerb::Pause : verb == "resume" ? PlayVerb::Resume : PlayVerb::Quit;
    } else {
        // The verb was lowered, so the word is cut from the original text by its length: "Jump 3"
        // is reported as 'Jump'.
        result.error = "unknown command " + Quoted(s.text.substr(0, verb.size())) +
                       " (aim, press, release, click, hold, drag, stick, touch, lift, swipe, nod, pitch, wait, fps, "
                       "headset, pause, resume, quit)";
        return result;
    }
    result.ok = true;
    result.step = std::move(s);
    return result;
}

PlayScriptResult ParsePlayScript(std::string_view text) {
    PlayScriptResult result;
    // Editors may start a UTF-8 file with a byte-order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // Left in place, the mark would stick to the first word and make it an unknown command. On a
    // text shorter than three bytes substr just returns what there is.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++number;
        PlayLineResult line = ParsePlayLine(text.substr(start, end - start), number);
        if (!line.ok) {
            result.errorLine = number;
            result.error = std::move(line.error);
            return result;
        }
        if (line.step) result.steps.push_back(std::move(*line.step));
        // Steps over the newline. After the last line `start` reaches or passes the size and the
        // loop ends, so a final newline adds no extra line.
        start = end + 1;
    }
    result.ok = true;
    return result;
}

}  // namespace keld::app
