#pragma once
// The analytics service stand-in. Each custom event that is sent is appended
// as one JSON line to "analytics.jsonl" in the data folder:
//   {"event":"QuestbookOpenedQuarnel","parameters":{"Score":3.5,"Where":"Hall"}}
// Numbers are written as JSON numbers, texts as JSON strings.
//
// The service answers every send with a result; the tests (and the runner)
// can make it answer with a failure, in which case nothing is recorded.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine.h"

namespace keld {

// A parameter's value: a number or a text.
using AnalyticsValue = std::variant<double, std::string>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue, std::less<>>;

enum class AnalyticsResult {
    Ok,
    NotInitialized,
    AnalyticsDisabled,
    TooManyItems,
    SizeLimitReached,
    TooManyRequests,
    InvalidData,
    UnsupportedPlatform,
};

struct AnalyticsEvent {
    std::string name;
    AnalyticsParameters parameters;
};

class Analytics {
public:
    static AnalyticsResult CustomEvent(std::string_view customEventName);
    static AnalyticsResult CustomEvent(std::string_view customEventName, const AnalyticsParameters& eventData);

    // The scripted side: the result every later send gets (Ok by default),
    // and the events recorded so far by this engine.
    static void SetResult(AnalyticsResult result);
    static const std::vector<AnalyticsEvent>& Sent();
};

// Per engine: what was sent and what the next send answers.
class AnalyticsService : public EngineSystem {
public:
    AnalyticsResult result = AnalyticsResult::Ok;
    std::vector<AnalyticsEvent> sent;

    AnalyticsResult Send(std::string_view name, const AnalyticsParameters& parameters);
};

// The line written for one event (no trailing newline).
std::string AnalyticsLine(const AnalyticsEvent& event);

// Reads a text as a number in the one fixed format the game uses, never the
// machine's locale: an optional sign, digits with an optional '.' decimal
// point, an optional exponent ("e" or "E", sign, digits). ',' separates
// thousands only: between digits, in groups of three, before any point
// ("1,000.5"). No spaces, no hexadecimal, no "inf" or "nan", and nothing
// whose value does not fit a finite number. Anything else is no number.
[[nodiscard]] std::optional<double> ParseFixedNumber(std::string_view text);

}  // namespace keld
