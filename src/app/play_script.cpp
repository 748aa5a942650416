#include "app/play_script.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace keld::app {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The line without its comment: '#' starts one at the start of the line or after a blank.
std::string_view WithoutComment(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || IsBlank(line[i - 1]))) return line.substr(0, i);
    return line;
}

// Splits off the first word of `rest` (which has no outer blanks).
std::string_view NextWord(std::string_view& rest) {
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) ++end;
    const std::string_view word = rest.substr(0, end);
    rest = Trim(rest.substr(end));
    return word;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

bool ReadSeconds(std::string_view word, double& out, std::string& error) {
    double v = 0.0;
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, v);
    if (word.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v) || v < 0.0 || v > kMaxStepSeconds) {
        error = Quoted(word) + " is not a number of seconds from 0 to " +
                std::to_string(static_cast<long long>(kMaxStepSeconds));
        return false;
    }
    out = v;
    return true;
}

bool ReadNumber(std::string_view word, float& out) {
    double v = 0.0;
    const char* end = word.data() + word.size();
    const auto r = std::from_chars(word.data(), end, v);
    if (word.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(v) || std::fabs(v) > 1e6) return false;
    out = static_cast<float>(v);
    return true;
}

// Two numbers X Y, then (when `seconds` is given) an optional number of seconds.
bool ReadPair(const std::string& verb, std::string_view rest, float& x, float& y, double* seconds, std::string& error) {
    const std::string_view given = rest;
    if (!ReadNumber(NextWord(rest), x) || !ReadNumber(NextWord(rest), y)) {
        error = verb + " needs two numbers X Y" + (given.empty() ? "" : ", not " + Quoted(given));
        return false;
    }
    if (seconds && !rest.empty()) {
        if (!ReadSeconds(NextWord(rest), *seconds, error)) return false;
        if (*seconds <= 0.0) {
            error = verb + " needs more than 0 seconds";
            return false;
        }
    }
    if (!rest.empty()) {
        error = verb + " takes " + (seconds ? "two numbers and seconds" : "two numbers") + ", not also " + Quoted(rest);
        return false;
    }
    return true;
}

// The last word when it is a number of seconds (split off `rest`); NAME keeps the rest.
void SplitSeconds(std::string_view& rest, double& seconds, bool& given) {
    given = false;
    const std::size_t blank = rest.find_last_of(" \t");
    if (blank == std::string_view::npos) return;
    const std::string_view last = rest.substr(blank + 1);
    double v = 0.0;
    const auto r = std::from_chars(last.data(), last.data() + last.size(), v);
    if (r.ec != std::errc() || r.ptr != last.data() + last.size()) return;  // part of the name
    seconds = v;
    given = true;
    rest = Trim(rest.substr(0, blank));
}

bool ReadButton(const std::string& verb, std::string_view rest, HeadsetButton& out, std::string& error) {
    const std::string_view word = NextWord(rest);
    const std::string name = Lower(word);
    if (name == "trigger")
        out = HeadsetButton::Trigger;
    else if (name == "one")
        out = HeadsetButton::One;
    else if (name == "pad")
        out = HeadsetButton::PadClick;
    else {
        error = verb + " needs 'trigger', 'one' or 'pad'" + (word.empty() ? "" : ", not " + Quoted(word));
        return false;
    }
    if (!rest.empty()) {
        error = verb + " " + name + " takes nothing more, not " + Quoted(rest);
        return false;
    }
    return true;
}

}  // namespace

PlayLineResult ParsePlayLine(std::string_view line, int lineNumber) {
    PlayLineResult result;
    std::string_view rest = Trim(WithoutComment(line));
    if (rest.empty()) {
        result.ok = true;
        return result;
    }

    PlayStep s;
    s.line = lineNumber;
    s.text = std::string(rest);
    const std::string verb = Lower(NextWord(rest));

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
        s.object = std::string(rest);
    } else if (verb == "press" || verb == "release" || verb == "click") {
        if (!ReadButton(verb, rest, s.button, result.error)) return result;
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
        if (!ReadSeconds(number, s.seconds, result.error)) return result;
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
        s.seconds = kDragSeconds;
        bool given = false;
        SplitSeconds(rest, s.seconds, given);
        if (rest.empty()) {
            result.error = "drag needs the name of an object";
            return result;
        }
        if (given && (!std::isfinite(s.seconds) || s.seconds <= 0.0 || s.seconds > kMaxStepSeconds)) {
            result.error =
                "drag needs more than 0 seconds, up to " + std::to_string(static_cast<long long>(kMaxStepSeconds));
            return result;
        }
        s.verb = PlayVerb::Drag;
        s.object = std::string(rest);
    } else if (verb == "stick" || verb == "touch") {
        if (!ReadPair(verb, rest, s.x, s.y, nullptr, result.error)) return result;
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
        s.seconds = kSwipeSeconds;
        if (!ReadPair(verb, rest, s.x, s.y, &s.seconds, result.error)) return result;
        s.verb = PlayVerb::Swipe;
    } else if (verb == "nod") {
        s.seconds = kNodSeconds;
        if (!rest.empty()) {
            if (!ReadSeconds(NextWord(rest), s.seconds, result.error)) return result;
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
        if (!ReadNumber(NextWord(rest), s.x) || std::fabs(s.x) > kMaxPitchDegrees) {
            result.error = "pitch needs degrees from -89 to 89" + (given.empty() ? "" : ", not " + Quoted(given));
            return result;
        }
        if (!rest.empty() && !ReadSeconds(NextWord(rest), s.seconds, result.error)) return result;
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
        if (!ReadSeconds(number, s.seconds, result.error)) return result;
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
        start = end + 1;
    }
    result.ok = true;
    return result;
}

}  // namespace keld::app
