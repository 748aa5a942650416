/*
 * Sends one event on the first run, remembered in the preferences, and others by label. CallEvent
 * finds the tracked event, stamps the time and sends the parameters that CompleteParameters builds
 * from its list.
 */
#include "frame/tutorial_analytics.h"

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"

namespace keld {

// Rebuilt on each call, so the returned reference shows the latest set only. Text that parses as a
// number is sent as one: "12.5" becomes 12.5, while "door" stays text.
const AnalyticsParameters& TrackedEvent::CompleteParameters() {
    completeParameters = AnalyticsParameters{};
    for (const Parameter& parameter : baseParameters) {
        // The first entry of a name wins, and a listed TimeTriggered is dropped because the
        // measured time takes that name below.
        if (parameter.parameterName == "TimeTriggered" || completeParameters.contains(parameter.parameterName)) {
            LogWarning("Analytics event " + customEventName + " lists the parameter " + parameter.parameterName +
                       " more than once; it is sent once");
            continue;
        }
        if (const std::optional<double> number = ParseFixedNumber(parameter.parameterStringOrFloat))
            completeParameters.emplace(parameter.parameterName, *number);
        else
            completeParameters.emplace(parameter.parameterName, parameter.parameterStringOrFloat);
    }
    completeParameters["TimeTriggered"] = static_cast<double>(timeTriggered);
    return completeParameters;
}

void TutorialAnalytics::Start() {
    if (PlayerPrefs::GetString(kFirstPlayedKey, "false") == "true") return;
    Analytics::CustomEvent("IntroductionLoad");
    PlayerPrefs::SetString(kFirstPlayedKey, "true");
}

// Only the first entry with the label is sent; an unknown label does nothing.
void TutorialAnalytics::CallEvent(const std::string& eventLabel) {
    for (TrackedEvent& tracked : trackedEvents) {
        if (tracked.eventLabel != eventLabel) continue;
        // Stamped before CompleteParameters, which copies it into the parameters.
        tracked.timeTriggered = static_cast<float>(Time::time());
        if (Analytics::CustomEvent(tracked.customEventName, tracked.CompleteParameters()) == AnalyticsResult::Ok)
            Log(eventLabel + " is OK");
        return;
    }
}

KELD_REGISTER(Parameter, void)
    .Field("parameterName", &Parameter::parameterName)
    .Field("parameterStringOrFloat", &Parameter::parameterStringOrFloat);

KELD_REGISTER(TrackedEvent, void)
    .Field("eventLabel", &TrackedEvent::eventLabel)
    .Field("customEventName", &TrackedEvent::customEventName)
    .Field("baseParameters", &TrackedEvent::baseParameters)
    .Field("timeTriggered", &TrackedEvent::timeTriggered);

KELD_REGISTER(TutorialAnalytics, Behaviour)
    .Field("trackedEvents", &TutorialAnalytics::trackedEvents)
    .Method("CallEvent", &TutorialAnalytics::CallEvent);

}  // namespace keld
