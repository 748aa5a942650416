#pragma once
// The second chapter's way out: with the "TolviteShell" and the
// "PitifulOrb" in the bag a press within reach plays the teleport sound,
// fades the view, saves the level and loads the scene set on it. With the
// shell alone it only says what it is; without the shell it does nothing.
#include <string>

#include "frame/interactable_object.h"
#include "platform/routine.h"

namespace keld {

class TolvanirPortal : public InteractableObject {
public:
    static constexpr const char* kShell = "TolviteShell";
    static constexpr const char* kOrb = "PitifulOrb";

    bool teleporting = false;
    AudioClipRef teleportClip;
    std::string levelToLoad;
    bool hasTeleported = false;  // set just before the save

    void Interact() override;

private:
    Routine Leave();
};

}  // namespace keld
