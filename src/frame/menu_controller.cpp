/*
 * Connects the menu's controls to the stored preferences and to scene loading. MenuController
 * reads the movement choice into its toggles, writes it back on a change, and begins the game
 * through a coroutine that fades before loading. LoadScene is a separate component that loads a
 * scene as soon as it starts, after checking the stored name.
 */
#include "frame/menu_controller.h"

#include <algorithm>
#include <array>

#include "frame/vr_camera_fade.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/ui.h"

namespace keld {

void MenuController::Start() {
    // Anything but the exact text "true", including an unset preference, means walking.
    const bool teleport = PlayerPrefs::GetString("teleport") == "true";
    if (teleportToggle) teleportToggle->isOn = teleport;
    if (walkToggle) walkToggle->isOn = !teleport;
    // Added after isOn is set, so filling in the stored choice does not call the handler. The walk
    // toggle gets no listener; the preference follows the teleport toggle alone.
    if (teleportToggle) teleportToggle->onValueChanged.AddListener(this, "TeleportToggleChanged");
    if (camFade) camFade->FadeIn(1.0f, false, true);
}

void MenuController::TeleportToggleChanged(bool isOn) { PlayerPrefs::SetString("teleport", isOn ? "true" : "false"); }

void MenuController::BeginAdventure() {
    // The flag is not reset in this class, so further presses during the fade start no second
    // load.
    if (isLoading) return;
    isLoading = true;
    StartCoroutine(IBeginAdventure());
}

Routine MenuController::IBeginAdventure() {
    if (camFade) camFade->FadeOut(1.0f, false, true);
    // Matches the fade's duration of 1 s; change the two together, or the scene switches before or
    // after the fade ends.
    co_yield WaitForSeconds(1.0f);
    SceneManager::LoadScene("Quarnel");
}

bool LoadScene::IsKnownScene(const std::string& name) {
    static constexpr std::array<const char*, 6> kScenes = {"Opening", "Introduction", "Menu",
                                                          "Quarnel", "Tolvanir",     "EndGameMonologue"};
    // The comparison is exact, so "quarnel" in lower case is refused.
    return std::any_of(kScenes.begin(), kScenes.end(), [&](const char* s) { return name == s; });
}

void LoadScene::Start() {
    const std::string level = PlayerPrefs::GetString("LevelToLoad");
    if (level.empty()) {
        Log("LoadScene: no LevelToLoad stored; nothing is loaded");
        return;
    }
    if (!IsKnownScene(level)) {
        Warn(*this, "LevelToLoad names no scene of the game (\"" + level + "\"); nothing is loaded");
        return;
    }
    SceneManager::LoadScene(level);
}

KELD_REGISTER(MenuController, Behaviour)
    .Field("teleportToggle", &MenuController::teleportToggle)
    .Field("walkToggle", &MenuController::walkToggle)
    .Field("camFade", &MenuController::camFade)
    .Method("TeleportToggleChanged", &MenuController::TeleportToggleChanged)
    .Method("BeginAdventure", &MenuController::BeginAdventure)
    .Method("QuitGame", &MenuController::QuitGame);

KELD_REGISTER(LoadScene, Behaviour);

}  // namespace keld
