/*
 * Keeps log lines in memory, in order, until ClearLog. Every level goes through add, which stores
 * the line first and then hands the stored entry to the listener, if one is set. WarnOnce asks the
 * WarnedOnce it is given whether the key is new before it warns.
 */
#include "platform/log.h"

namespace keld {
namespace {
std::vector<LogLine>& lines() {
    // Built on first use, so logging also works during static initialisation.
    static std::vector<LogLine> l;
    return l;
}
std::function<void(const LogLine&)>& listener() {
    static std::function<void(const LogLine&)> f;
    return f;
}
void add(LogLevel level, std::string_view text) {
    lines().push_back({level, std::string(text)});
    if (listener()) listener()(lines().back());
}
}  // namespace

void Log(std::string_view text) { add(LogLevel::Info, text); }
void LogWarning(std::string_view text) { add(LogLevel::Warning, text); }
void LogError(std::string_view text) { add(LogLevel::Error, text); }
void Warn(std::string_view component, std::string_view text) {
    std::string line;
    line.reserve(component.size() + 2 + text.size());
    line += component;
    line += ": ";
    line += text;
    LogWarning(line);
}

bool WarnedOnce::First(std::string_view key) {
    if (!keys_) keys_ = std::make_unique<Keys>();
    for (const auto& k : *keys_)
        if (k == key) return false;
    keys_->emplace_back(key);
    return true;
}

void WarnOnce(WarnedOnce& memory, std::string_view key, std::string_view component, std::string_view text) {
    if (memory.First(key)) Warn(component, text);
}

const std::vector<LogLine>& LogLines() { return lines(); }
// WarnedOnce memories are untouched, so a key already warned about stays silent afterwards.
void ClearLog() { lines().clear(); }
bool LogContains(std::string_view fragment) {
    for (const auto& l : lines())
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
// Replaces the previous listener; an empty function turns listening off.
void SetLogListener(std::function<void(const LogLine&)> f) { listener() = std::move(f); }

}  // namespace keld
