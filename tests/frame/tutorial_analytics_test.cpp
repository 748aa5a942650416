/*
 * Checks how tracked events turn into sent analytics events, from the text of a parameter to the
 * line written to the data folder. Scene builds a TutorialAnalytics with its event list and runs
 * one frame, in which the first-start event goes out if the preferences do not yet record it.
 * Tests then call events by label and compare three outputs: the list of sent events, the log and
 * the JSON file. That first event takes index 0 in a fresh run, so a test's own events start at
 * index 1.
 */
#include "frame/tutorial_analytics.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/analytics.h"
#include "platform/preferences.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

class AnalyticsTest : public test::EngineTest {
protected:
    // The event list is filled in before EndScene, so it is complete when the component starts.
    // The returned pointer is good only until the next scene is built.
    TutorialAnalytics* Scene(const std::string& name, std::vector<TrackedEvent> events = {}) {
        engine->BeginScene(name);
        auto* analytics = GameObject::Create("Analytics")->AddComponent<TutorialAnalytics>();
        analytics->trackedEvents = std::move(events);
        engine->EndScene();
        Frame();
        return analytics;
    }
    static TrackedEvent Event(std::string label, std::string name, std::vector<Parameter> parameters = {}) {
        TrackedEvent event;
        event.eventLabel = std::move(label);
        event.customEventName = std::move(name);
        event.baseParameters = std::move(parameters);
        return event;
    }
    // Reads the file afresh on each call, so later sends are seen; a missing file gives an empty
    // list.
    std::vector<std::string> FileLines() const {
        std::ifstream in(dataDir / "analytics.jsonl");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// What each text becomes in the one fixed number format, whatever the locale.
TEST(FixedNumberFormat, TextsReadAsNumbersOrStayText) {
    struct Case {
        const char* text;
        bool isNumber;
        double value;
    };
    // Commas count only as separators of full groups of three before the decimal point: "1,000" is
    // 1000, but "3,5" and "1000,000" stay text. Surrounding spaces, hexadecimal, infinities and
    // "1e400", which is too large for a double, stay text as well. The value in those rows is
    // never compared.
    const Case cases[] = {
        {"3", true, 3.0},          {"3.5", true, 3.5},       {"-1e3", true, -1000.0},
        {"+2.5E-1", true, 0.25},   {"1,000", true, 1000.0},  {"12,345,678.5", true, 12345678.5},
        {".5", true, 0.5},         {"5.", true, 5.0},        {"-0", true, 0.0},
        {"3,5", false, 0},         {"1,00", false, 0},       {",100", false, 0},
        {"1000,000", false, 0},    {"1,000,00", false, 0},   {"1,.5", false, 0},
        {"", false, 0},            {"abc", false, 0},        {"3.5x", false, 0},
        {" 7 ", false, 0},         {"0x10", false, 0},       {"inf", false, 0},
        {"-Infinity", false, 0},   {"nan", false, 0},        {"1e", false, 0},
        {"1e400", false, 0},       {".", false, 0},          {"-", false, 0},
        {"1.2.3", false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<double> value = ParseFixedNumber(c.text);
        EXPECT_EQ(value.has_value(), c.isNumber) << '"' << c.text << '"';
        // The second condition keeps a row that wrongly failed to parse from reading an empty
        // optional.
        if (c.isNumber && value) {
            EXPECT_DOUBLE_EQ(*value, c.value) << '"' << c.text << '"';
        }
    }
}

// Two entries share the label "bottles", and the first one in the list is the one sent.
TEST_F(AnalyticsTest, SendCarriesTypedParametersAndItsTimeAndLogsOkOnlyOnSuccess) {
    auto* analytics = Scene("Quarnel", {Event("bottles", "BottlesBroken",
                                              {{"Attempts", "3"}, {"Room", "Hall"}, {"Ratio", "3,5"}, {"Empty", ""}}),
                                        Event("bottles", "NeverSent")});
    Run(1.0f);
    analytics->CallEvent("bottles");
    // The time is sent as a float widened to double. The expected value takes the same route,
    // since a direct double could differ in its last digits.
    const float firstTime = static_cast<float>(Time::time());
    ASSERT_EQ(Analytics::Sent().size(), 2u);  // the first-start event, then this one
    const AnalyticsEvent& sent = Analytics::Sent()[1];
    EXPECT_EQ(sent.name, "BottlesBroken");
    EXPECT_EQ(sent.parameters.at("Attempts"), AnalyticsValue(3.0));
    EXPECT_EQ(sent.parameters.at("Room"), AnalyticsValue(std::string("Hall")));
    EXPECT_EQ(sent.parameters.at("Ratio"), AnalyticsValue(std::string("3,5")));
    EXPECT_EQ(sent.parameters.at("Empty"), AnalyticsValue(std::string("")));
    EXPECT_EQ(sent.parameters.at("TimeTriggered"), AnalyticsValue(static_cast<double>(firstTime)));
    EXPECT_TRUE(LogContains("bottles is OK"));
    // The keys come out in alphabetical order, not in the order listed, and whole numbers keep
    // their ".0".
    EXPECT_EQ(FileLines().back(),
              "{\"event\":\"BottlesBroken\",\"parameters\":{\"Attempts\":3.0,\"Empty\":\"\",\"Ratio\":\"3,5\","
              "\"Room\":\"Hall\",\"TimeTriggered\":" +
                  nlohmann::json(static_cast<double>(firstTime)).dump() + "}}");

    // A later send carries its own time; a failed one is neither recorded nor logged.
    Run(2.0f);
    analytics->CallEvent("bottles");
    ASSERT_EQ(Analytics::Sent().size(), 3u);
    // 1.9 instead of 2.0 leaves room for frame steps and float rounding.
    EXPECT_GT(std::get<double>(Analytics::Sent()[2].parameters.at("TimeTriggered")), firstTime + 1.9);
    ClearLog();
    // Stays in force until it is set back, which is why the result returns to Ok before the
    // unknown labels are tried.
    Analytics::SetResult(AnalyticsResult::TooManyRequests);
    analytics->CallEvent("bottles");
    EXPECT_EQ(Analytics::Sent().size(), 3u);
    EXPECT_FALSE(LogContains("is OK"));
    EXPECT_EQ(FileLines().size(), 3u);

    // Unknown labels send and log nothing.
    Analytics::SetResult(AnalyticsResult::Ok);
    // Labels are case-sensitive, so "Bottles" does not match "bottles".
    analytics->CallEvent("Bottles");
    analytics->CallEvent("");
    EXPECT_EQ(Analytics::Sent().size(), 3u);
    EXPECT_TRUE(LogLines().empty());
}

// Two parameters remain of the three listed: A with 1, and TimeTriggered with the real time, which
// takes the place of the listed 99.
TEST_F(AnalyticsTest, DuplicateParameterNameIsSentOnceWithItsFirstValue) {
    auto* analytics = Scene("Quarnel", {Event("x", "X", {{"A", "1"}, {"A", "2"}, {"TimeTriggered", "99"}})});
    analytics->CallEvent("x");
    const AnalyticsEvent& sent = Analytics::Sent().back();
    EXPECT_EQ(sent.parameters.size(), 2u);
    EXPECT_EQ(sent.parameters.at("A"), AnalyticsValue(1.0));
    EXPECT_NE(sent.parameters.at("TimeTriggered"), AnalyticsValue(99.0));
    EXPECT_TRUE(LogContains("lists the parameter A more than once"));
}

TEST_F(AnalyticsTest, FirstStartEventOnceAcrossScenesAndRuns) {
    Scene("Introduction");
    Scene("Quarnel");
    ASSERT_EQ(Analytics::Sent().size(), 1u);
    EXPECT_EQ(Analytics::Sent()[0].name, "IntroductionLoad");
    EXPECT_TRUE(Analytics::Sent()[0].parameters.empty());
    EXPECT_EQ(PlayerPrefs::GetString("CalledFirstPlayedEvent"), "true");

    // A new run over the same data folder.
    engine.reset();
    // The old engine is destroyed before this one is made, so the two never overlap. Only what was
    // stored carries over: the reloaded preference suppresses a second event, and the file keeps
    // its single line from the first run.
    engine = std::make_unique<Engine>();
    Content::Install(*engine);
    PlayerPrefs::Reload();
    Scene("Introduction");
    EXPECT_TRUE(Analytics::Sent().empty());
    EXPECT_EQ(FileLines().size(), 1u);
}

}  // namespace
}  // namespace keld
