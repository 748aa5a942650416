#pragma once
// The menu scene "Menu", which no path of the game loads: a teleport/walk
// choice kept in "teleport" and a button that begins the adventure. LoadScene
// loads the scene named by the preference "LevelToLoad", taken only when it
// names one of the game's own scenes.
#include <string>

#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Toggle;
class VRCameraFade;

class MenuController : public Behaviour {
public:
    Ref<Toggle> teleportToggle, walkToggle;
    Ref<VRCameraFade> camFade;
    bool isLoading = false;

    void Start() override;
    void TeleportToggleChanged(bool isOn);
    void BeginAdventure();
    void QuitGame() {}

private:
    Routine IBeginAdventure();
};

class LoadScene : public Behaviour {
public:
    void Start() override;
    // The game's scenes, the only names "LevelToLoad" may give.
    static bool IsKnownScene(const std::string& name);
};

}  // namespace keld
