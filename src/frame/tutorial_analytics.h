#pragma once
// Named analytics events that a scene lists and fires by a short label from
// its scene events, plus the once-per-installation first-start event.
//
// Parameters are set in the scene as texts; a text that reads as a number in
// the game's one fixed number format (see ParseFixedNumber) is sent as that
// number, anything else as the text. Each send also carries "TimeTriggered",
// the game time of that send. A parameter name given twice in one event is
// sent once, with its first value (logged); "TimeTriggered" always carries
// the time.
#include <string>
#include <vector>

#include "platform/analytics.h"
#include "platform/registry.h"
#include "platform/scene_object.h"

namespace keld {

struct Parameter {
    KELD_RECORD;
    std::string parameterName;
    std::string parameterStringOrFloat;  // the value as text
};

struct TrackedEvent {
    KELD_RECORD;
    std::string eventLabel;       // the label scene events fire it by
    std::string customEventName;  // the name sent to the service
    std::vector<Parameter> baseParameters;
    AnalyticsParameters completeParameters;  // the parameters of the last send
    float timeTriggered = 0.0f;              // game time of the last send

    // Builds the parameters of one send, keeps them in completeParameters
    // and returns them.
    const AnalyticsParameters& CompleteParameters();
};

class TutorialAnalytics : public Behaviour {
public:
    static constexpr const char* kFirstPlayedKey = "CalledFirstPlayedEvent";

    std::vector<TrackedEvent> trackedEvents;

    void Start() override;
    // Sends the first listed event with this label; an unknown label does nothing.
    void CallEvent(const std::string& eventLabel);
};

}  // namespace keld
