/*
 * Loads the FrameDemo scene from content and follows it through the log, from the fade-in to a
 * click that shows a message and then its disappearance. The transcript turns these events into
 * log lines, and Lines counts them by exact text, so a doubled line fails as surely as an absent
 * one.
 */
#include "app/transcript.h"
#include "frame/game_controller.h"
#include "platform/headset.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

class FrameDemoTest : public test::EngineTest {
protected:
    void TearDown() override {
        // Taken out before the engine is torn down, so the transcript does not carry over into the
        // next test.
        RemoveTranscript();
        EngineTest::TearDown();
    }
    int Lines(const std::string& text) {
        int n = 0;
        for (const auto& l : LogLines()) n += l.text == text;
        return n;
    }
};

TEST_F(FrameDemoTest, LoadsFromContentAndTheTranscriptLogsTheFadeIn) {
    ASSERT_TRUE(Content::HasScene("FrameDemo"));
    InstallTranscript();
    InstallTranscript();  // installing again does not double the lines
    ASSERT_TRUE(engine->LoadScene("FrameDemo"));
    for (const auto& l : LogLines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
    // Two seconds leave room for the whole one-second fade, so both of its lines must be in the
    // log.
    engine->Run(2.0f, 72);
    EXPECT_EQ(Lines("Fade in 1s"), 1);
    EXPECT_EQ(Lines("Fade in done"), 1);
    for (const auto& l : LogLines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;

    GameController* hub = FindObjectOfType<GameController>();
    ASSERT_NE(hub, nullptr);
    EXPECT_FALSE(hub->isControllerConnected);

    // The signpost straight ahead answers a click with a message.
    Headset::Script().Click(HeadsetButton::One);
    engine->Run(0.1f, 72);
    EXPECT_EQ(Lines("Message \"Welcome to the frame demo\""), 1);
    EXPECT_EQ(hub->messageText->text, "Welcome to the frame demo");
    // Together with the 0.1 s above this makes 1.6 s after the click, by which time the message
    // must be gone.
    engine->Run(1.5f, 72);
    EXPECT_EQ(Lines("Message cleared"), 1);
    EXPECT_EQ(hub->messageText->text, "");
}

}  // namespace
}  // namespace keld
