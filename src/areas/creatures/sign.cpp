/*
 * Shows a text when the player interacts with a sign or a landmark. A sign prepares its text in
 * Text and picks the hub or the hint panel; a landmark looks up the hub in Start and uses only
 * that.
 */
#include "areas/creatures/sign.h"

#include "frame/game_controller.h"
#include "platform/log.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"

namespace keld {

// The token includes its spaces, so "One enter two" becomes "One" and "two" on separate lines. The
// search resumes behind the inserted break, so it moves on with each replacement.
std::string Sign::Text() const {
    static constexpr std::string_view kToken = " enter ";
    std::string text = description;
    for (std::size_t at = text.find(kToken); at != std::string::npos; at = text.find(kToken, at + 1))
        text.replace(at, kToken.size(), "\n");
    return text;
}

void Sign::Interact() {
    const std::string text = Text();
    if (gameScript) {
        gameScript->ShowMessage(text, kHubSeconds);
        return;
    }
    if (hintScript)
        hintScript->ShowMessage(title, text);
    else
        WarnOnce(*this, "hint", "a sign without gameScript or hint panel; its text is not shown");
}

void Landmarks::Start() {
    InteractableObject::Start();
    gameController = FindObjectOfType<GameController>();
}

void Landmarks::Interact() {
    // kHubSeconds is the landmark's own 3 seconds here, not the sign's 6.
    if (gameController)
        gameController->ShowMessage(kLore, kHubSeconds);
    else
        WarnOnce(*this, "hub", "no GameController in the scene; the landmark's line is not shown");
}

KELD_REGISTER(Sign, InteractableObject)
    .Field("gameScript", &Sign::gameScript)
    .Field("title", &Sign::title)
    .Field("description", &Sign::description);

KELD_REGISTER(Landmarks, InteractableObject).Field("gameController", &Landmarks::gameController);

}  // namespace keld
