#pragma once
// The engine log: plain text lines, kept in order. The runner prints them;
// tests read them back.
#include <functional>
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

// Every line logged since the last ClearLog().
const std::vector<LogLine>& LogLines();
void ClearLog();
// True when some line logged since the last ClearLog() contains `fragment`.
bool LogContains(std::string_view fragment);
// Called for every new line (the runner prints through it). Empty to stop.
void SetLogListener(std::function<void(const LogLine&)> listener);

}  // namespace keld
