#pragma once
// The engine log: plain text lines, kept in order. The runner prints them;
// tests read them back.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

// A warning about one part of the game: "<component>: <text>".
void Warn(std::string_view component, std::string_view text);

// What one owner has warned about already, so that each of its set-up
// faults is logged once however often it is met. A copy of the owner
// remembers what the original said.
class WarnedOnce {
public:
    WarnedOnce() = default;
    WarnedOnce(const WarnedOnce& o) : keys_(o.keys_ ? std::make_unique<Keys>(*o.keys_) : nullptr) {}
    WarnedOnce& operator=(const WarnedOnce& o) {
        if (this != &o) keys_ = o.keys_ ? std::make_unique<Keys>(*o.keys_) : nullptr;
        return *this;
    }
    WarnedOnce(WarnedOnce&&) noexcept = default;
    WarnedOnce& operator=(WarnedOnce&&) noexcept = default;

    // True the first time `key` is asked about.
    bool First(std::string_view key);

private:
    // Made at the first warning. Nearly every owner never warns, and every
    // component carries one of these: it costs the component one word.
    using Keys = std::vector<std::string>;
    std::unique_ptr<Keys> keys_;
};

// Warn(component, text) the first time `memory` meets `key`.
void WarnOnce(WarnedOnce& memory, std::string_view key, std::string_view component, std::string_view text);

// Every line logged since the last ClearLog().
const std::vector<LogLine>& LogLines();
void ClearLog();
// True when some line logged since the last ClearLog() contains `fragment`.
bool LogContains(std::string_view fragment);
// Called for every new line (the runner prints through it). Empty to stop.
void SetLogListener(std::function<void(const LogLine&)> listener);

}  // namespace keld
