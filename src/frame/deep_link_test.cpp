/*
 * Polls the remote's Back button in each update and, while it is down, raises two counters and
 * logs a launch request.
 */
#include "frame/deep_link_test.h"

#include "platform/headset.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace keld {

void DeepLinkTest::Update() {
    if (!HeadsetInput::Get(HeadsetButton::Back, HeadsetController::Remotes)) return;
    // Holding Back for 30 updates adds 30, not one.
    ++numPressed;
    if (debugText) debugText->text = "Back Button Pressed: " + std::to_string(numPressed);
    ++launchRequests;
    Log("DeepLinkTest: launch of " + applicationId + " requested");
}

KELD_REGISTER(DeepLinkTest, Behaviour)
    .Field("debugText", &DeepLinkTest::debugText)
    .Field("applicationId", &DeepLinkTest::applicationId);

}  // namespace keld
