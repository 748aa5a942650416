#pragma once
// Developer check of launching another application from the headset store:
// while the remote's Back button is held it counts frames, shows the count and
// asks for the launch. The launch itself is only recorded here.
#include <string>

#include "platform/scene_object.h"

namespace keld {

class Text;

class DeepLinkTest : public Behaviour {
public:
    Ref<Text> debugText;
    int numPressed = 0;
    // The application the developer points the check at.
    std::string applicationId = "keld.sample.target";
    // Launch requests made so far (nothing is launched on this machine).
    int launchRequests = 0;

    void Update() override;
};

}  // namespace keld
