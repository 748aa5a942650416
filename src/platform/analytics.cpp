/*
 * Records custom events for the current engine and reads numbers from text. Both event calls end
 * in the engine's AnalyticsService, which answers with a preset failure or appends the event to
 * the file and then to its list in memory. The number reader is independent of that: it checks the
 * text by hand while building a copy without separators, then converts the copy.
 */
#include "platform/analytics.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/data_folder.h"
#include "platform/log.h"

namespace keld {

namespace {

AnalyticsService& Service() { return Engine::Current().GetSystem<AnalyticsService>(); }

// Unlike `std::isdigit`, this ignores the locale and is defined for negative `char` values.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

AnalyticsResult Analytics::CustomEvent(std::string_view customEventName) {
    return Service().Send(customEventName, {});
}

AnalyticsResult Analytics::CustomEvent(std::string_view customEventName, const AnalyticsParameters& eventData) {
    return Service().Send(customEventName, eventData);
}

void Analytics::SetResult(AnalyticsResult result) { Service().result = result; }

const std::vector<AnalyticsEvent>& Analytics::Sent() { return Service().sent; }

AnalyticsResult AnalyticsService::Send(std::string_view name, const AnalyticsParameters& parameters) {
    if (result != AnalyticsResult::Ok) return result;
    AnalyticsEvent event{std::string(name), parameters};
    const std::filesystem::path path = DataFolder() / "analytics.jsonl";
    // Binary mode keeps the line end a single '\n' on Windows too.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    out << AnalyticsLine(event) << '\n';
    // Flushed before the check, since a write error could otherwise stay hidden in the buffer. A
    // failed open shows up in the same check.
    out.flush();
    if (!out) {
        LogWarning("Analytics: couldn't write " + path.string() + "; the event " + event.name + " is not recorded");
        return AnalyticsResult::UnsupportedPlatform;
    }
    sent.push_back(std::move(event));
    return AnalyticsResult::Ok;
}

std::string AnalyticsLine(const AnalyticsEvent& event) {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    for (const auto& [key, value] : event.parameters) {
        if (const double* number = std::get_if<double>(&value))
            parameters[key] = *number;
        else
            parameters[key] = std::get<std::string>(value);
    }
    nlohmann::ordered_json line;
    line["event"] = event.name;
    line["parameters"] = std::move(parameters);
    // An indent of -1 keeps the event on one line, and the `replace` handler substitutes invalid
    // UTF-8 where `dump` would otherwise throw.
    return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<double> ParseFixedNumber(std::string_view text) {
    std::string plain;  // the text without its thousands separators
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        // `from_chars` takes a leading '-' but no '+', so a plus is skipped without being copied.
        if (text[i] == '-') plain += '-';
        ++i;
    }
    // Whole part: digits, with ',' allowed only as a separator of groups of three.
    std::size_t groupDigits = 0;
    std::size_t wholeDigits = 0;
    bool grouped = false;
    while (i < n && (IsDigit(text[i]) || text[i] == ',')) {
        if (text[i] == ',') {
            // The first group may have one to three digits, later ones exactly three. "1000,000"
            // fails here with four digits before the comma; "1,00" fails after the loop.
            if (wholeDigits == 0 || (grouped && groupDigits != 3) || (!grouped && groupDigits > 3)) return std::nullopt;
            grouped = true;
            groupDigits = 0;
        } else {
            plain += text[i];
            ++groupDigits;
            ++wholeDigits;
        }
        ++i;
    }
    if (grouped && groupDigits != 3) return std::nullopt;
    std::size_t fractionDigits = 0;
    if (i < n && text[i] == '.') {
        plain += '.';
        ++i;
        while (i < n && IsDigit(text[i])) {
            plain += text[i++];
            ++fractionDigits;
        }
    }
    // "5." and ".5" both pass; a lone "." or sign does not.
    if (wholeDigits == 0 && fractionDigits == 0) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        std::size_t exponentDigits = 0;
        while (i < n && IsDigit(text[i])) {
            plain += text[i++];
            ++exponentDigits;
        }
        if (exponentDigits == 0) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    double value = 0.0;
    const char* first = plain.data();
    const char* last = first + plain.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    // An overflowing text such as "1e999" is well formed but ends here through `ec`.
    if (ec != std::errc() || end != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace keld
