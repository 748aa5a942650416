/*
 * Prepares the menu from stored preferences and save files, then turns its buttons into coroutines
 * that change quality or load a scene. Awake settles the quality and the tutorial flags, and Start
 * relies on those flags to place the player and choose the visible buttons. New game and Continue
 * both end in ILoadLevel, where the portal effect and the fade run before the scene changes. The
 * preferences outlive the scene, so they carry the edition and a requested replay across a load.
 */
#include "progress/intro/intro_scene_controller.h"

#include <algorithm>

#include "frame/choices.h"
#include "frame/game_controller.h"
#include "frame/vr_camera_fade.h"
#include "platform/engine.h"
#include "platform/headset.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/render_settings.h"
#include "platform/save_file.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "progress/quests/quest_manager.h"

namespace keld {

namespace {

constexpr const char* kQuarnelSave = "Quarnel.txt";
constexpr const char* kTolvanirSave = "Tolvanir.txt";

// Either chapter's file counts, whatever the edition. ContinueLevel may therefore still find
// nothing: a Chapter1 edition with just Tolvanir.txt shows the button but has no level to
// continue.
bool AnySave() { return SaveFile::FileExists(kQuarnelSave) || SaveFile::FileExists(kTolvanirSave); }

}  // namespace

// These texts are stored in "gameversion" and compared by Portal::NextScene, so a changed spelling
// must be changed there too.
const char* GameVersionText(GameVersion version) {
    switch (version) {
        case GameVersion::Chapter1: return "Chapter1";
        case GameVersion::Chapter2: return "Chapter2";
        case GameVersion::Both: return "Both";
    }
    // Reached for a value outside the enum, such as a bad number in the content.
    return "Chapter1";
}

std::string FirstLevel(GameVersion version) { return version == GameVersion::Chapter2 ? "Tolvanir" : "Quarnel"; }

// With both chapters present, a Tolvanir save wins over a Quarnel one, as the later chapter is the
// one to resume.
std::string ContinueLevel(GameVersion version) {
    switch (version) {
        case GameVersion::Chapter1: return SaveFile::FileExists(kQuarnelSave) ? "Quarnel" : "";
        case GameVersion::Chapter2: return SaveFile::FileExists(kTolvanirSave) ? "Tolvanir" : "";
        case GameVersion::Both: return SaveFile::FileExists(kTolvanirSave) ? "Tolvanir" : "Quarnel";
    }
    return "";
}

const std::vector<std::string>& IntroSceneController::NewGameKeys() {
    static const std::vector<std::string> keys = {"checkpoint",         "isRoadBlockRemove", "DirazedTeleportWall",
                                                  "HotTeleportWall",    "DarkTeleportWall",  "FountainTeleportWall",
                                                  "backvision",         "visionpoint"};
    return keys;
}

// ---- wake and start ----

void IntroSceneController::Awake() {
    Headset::SetCpuLevel(2);
    Headset::SetGpuLevel(0);
    // A stored level outside 0..3 (a hand-edited or foreign file) is brought
    // back into range rather than used as a bar's index.
    const int stored = std::clamp(PlayerPrefs::GetInt("qualityLevel", 3), 0, 3);
    // IChangeQuality steps up before it applies anything, so this begins one below the wanted
    // level: a stored 2 becomes 1 here and comes out as 2 again. A stored 0 becomes -1 and comes
    // out as 0.
    qualityLevel = stored - 1;
    StartCoroutine(IChangeQuality(false));
    // The routine lights just the bar of its own level; this fills in the lower ones. Level 2
    // lights bars 0, 1 and 2 and leaves bar 3 unlit.
    for (int i = 0; i < static_cast<int>(qualityImages.size()); ++i) ColorBar(i, i <= qualityLevel);

    if (gameVersion == GameVersion::Chapter2) {
        // TutorialButtonPressed leaves this request before the scene is reloaded. It is used up
        // here: the tutorial becomes unfinished so that it runs, and the request is cleared so
        // that the following load is not a replay as well.
        if (PlayerPrefs::GetString("PlayingTutorial", "false") == "true") {
            PlayerPrefs::SetString("TutorialFinished", "false");
            PlayerPrefs::SetString("PlayingTutorial", "false");
        } else {
            // Without a request to replay, this edition counts the tutorial as finished, even for
            // a player who has not gone through it.
            PlayerPrefs::SetString("TutorialFinished", "true");
            if (tutorialButton) tutorialButton->SetActive(true);
        }
    }
}

void IntroSceneController::Start() {
    // Portal reads this key when the player leaves the first chapter, so it is written before any
    // level can be loaded from here.
    PlayerPrefs::SetString("gameversion", GameVersionText(gameVersion));
    Log("Tutorial Finished: " + PlayerPrefs::GetString("TutorialFinished"));
    Log("Playing Tutorial: " + PlayerPrefs::GetString("PlayingTutorial"));
    // Needs Awake to have run: in the second-chapter edition it sets "TutorialFinished" and may
    // show the replay button.
    if (PlayerPrefs::GetString("TutorialFinished") == "true" || (tutorialButton && tutorialButton->activeInHierarchy())) {
        if (mouthCanvas) mouthCanvas->SetActive(true);
        // The player is placed 6 units above the waypoint's own position.
        if (player && endWaypoint) player->SetPosition(endWaypoint->transform()->position() + Vector3(0.0f, 6.0f, 0.0f));
        if (startWaypoint) startWaypoint->SetActive(false);
    }
    // Comes after the test above, which reads whether the replay button is active; hiding it
    // earlier would change what that test sees.
    if (AnySave()) {
        if (continueButton) continueButton->SetActive(true);
        if (tutorialButton) tutorialButton->SetActive(false);
    }
}

// ---- quality ----

Color IntroSceneController::BarColor(bool lit) const {
    // A colour list that is too short falls back to white for lit and dark grey for unlit.
    const std::size_t i = lit ? 1 : 0;
    return i < qualityColors.size() ? qualityColors[i] : (lit ? Color::white : Color{0.3f, 0.3f, 0.3f, 1.0f});
}

void IntroSceneController::ColorBar(int index, bool lit) {
    // An index out of range or an unset image is ignored, so callers can pass the quality level
    // without knowing how many bars are set.
    if (index < 0 || index >= static_cast<int>(qualityImages.size()) || !qualityImages[index]) return;
    qualityImages[index]->color = BarColor(lit);
}

void IntroSceneController::ChangeQuality() { StartCoroutine(IChangeQuality(true)); }

// Serves both the restore at wake, with false and therefore without any wait, and the button, with
// true, which hides the change behind a fade.
Routine IntroSceneController::IChangeQuality(bool doCamFade) {
    ++qualityLevel;
    // From level 3 the step gives 4, which wraps to 0.
    if (qualityLevel > 3 || qualityLevel < 0) qualityLevel = 0;
    if (doCamFade) {
        if (camFade) camFade->FadeOut(0.4f, false, false);
        // Slightly longer than the 0.4 s fade, so the quality and the eye texture scale change
        // while the view is dark.
        co_yield WaitForSeconds(0.5f);
    }
    QualitySettings::SetQualityLevel(qualityLevel, true);
    switch (qualityLevel) {
        case 0: XRSettings::eyeTextureResolutionScale = 0.8f; break;
        case 1: XRSettings::eyeTextureResolutionScale = 0.9f; break;
        case 3: XRSettings::eyeTextureResolutionScale = 1.0f; break;
        default: break;  // level 2 keeps the scale it finds
    }
    if (doCamFade && camFade) camFade->FadeIn(0.5f, false, false);
    // Bars are cleared just on the wrap to 0. On any other step the lower bars are already lit, so
    // lighting one more is enough: going from 1 to 2 adds bar 2.
    if (qualityLevel == 0)
        for (int i = 0; i < static_cast<int>(qualityImages.size()); ++i) ColorBar(i, false);
    ColorBar(qualityLevel, true);
    PlayerPrefs::SetInt("qualityLevel", qualityLevel);
}

// ---- new game and continue ----

void IntroSceneController::NewGamePressed() {
    if (AnySave()) {
        if (mouthCanvas) mouthCanvas->SetActive(false);
        Choices* prompt = choices ? choices->GetComponent<Choices>() : nullptr;
        if (prompt) {
            prompt->Ask(this, [this](bool isYes) { Choices_OnChoiseSelected(isYes); });
        } else {
            Warn(*this, "no yes/no prompt; the new game starts without asking");
            // A missing prompt counts as a yes, since the menu is already hidden and no answer
            // could arrive. Returning here also skips the question's message.
            Choices_OnChoiseSelected(true);
            return;
        }
        if (gameScript) gameScript->ShowMessage(kNewGameQuestion, 5.0f);
        return;
    }
    StartCoroutine(ILoadLevel(FirstLevel(gameVersion)));
    if (mouthCanvas) mouthCanvas->SetActive(false);
}

void IntroSceneController::Choices_OnChoiseSelected(bool isYes) {
    if (isYes) {
        // The saves and the progress keys go before the level is loaded, so that it does not start
        // from the old game's state. Keys outside the list, such as "qualityLevel" and
        // "TutorialFinished", are kept.
        SaveFile::DeleteAll();
        for (const std::string& key : NewGameKeys()) PlayerPrefs::DeleteKey(key);
        StartCoroutine(ILoadLevel(FirstLevel(gameVersion)));
    } else if (mouthCanvas) {
        // A no changes nothing stored; it brings back the menu that NewGamePressed hid.
        mouthCanvas->SetActive(true);
    }
}

void IntroSceneController::ContinuePressed() {
    // The target is chosen before the menu goes: with no saved game of this
    // edition the menu stays, rather than leaving the player with nothing.
    const std::string level = ContinueLevel(gameVersion);
    if (level.empty()) {
        Log("Continue: no saved game of the " + std::string(GameVersionText(gameVersion)) + " edition");
        return;
    }
    if (mouthCanvas) mouthCanvas->SetActive(false);
    StartCoroutine(ILoadLevel(level));
}

void IntroSceneController::LoadLevel(const std::string& level) { StartCoroutine(ILoadLevel(level)); }

// The name is taken by value because the routine goes on after its caller has returned, when a
// reference could point to a string that is gone.
Routine IntroSceneController::ILoadLevel(std::string level) {
    StartParticleChanges();
    // 2.5 s here and 0.5 s of fade add up to the 3 s of the portal's movement, so the scene
    // changes as the movement ends.
    co_yield WaitForSeconds(2.5f);
    if (camFade) camFade->FadeOut(0.5f, false, true);
    co_yield WaitForSeconds(0.5f);
    SceneManager::LoadScene(level);
}

// ---- the portal ----

void IntroSceneController::StartParticleChanges() {
    const Camera* cam = Camera::main();
    for (const auto& system : portalParticles) {
        if (!system) continue;
        GameObject* go = system->gameObject();
        // The target is the camera's position at this moment; it does not follow later head
        // movement. Without a main camera the systems still spin.
        if (cam) Tween::MoveTo(go, {.to = cam->transform()->position(), .time = 3.0f, .easeType = "easeincirc"});
        // 720 degrees make two full turns.
        Tween::RotateBy(go, {.by = Vector3(0.0f, 720.0f, 0.0f), .time = 3.0f, .easeType = "easeincirc"});
    }
    StartCoroutine(ChangeParticleColors());
}

Routine IntroSceneController::ChangeParticleColors() {
    if (portalParticles.size() < 2 || !portalParticles[0] || !portalParticles[1]) {
        Warn(*this, "the portal needs two particle systems; no colour change");
        co_return;
    }
    const Ref<ParticleSystem> first = portalParticles[0];
    const Ref<ParticleSystem> second = portalParticles[1];
    // Stops new particles but keeps the living ones, which the blend below recolours.
    first->Stop(false, ParticleSystemStopBehavior::StopEmitting);
    second->Stop(false, ParticleSystemStopBehavior::StopEmitting);
    std::vector<Particle> a, b;
    first->GetParticles(a);
    second->GetParticles(b);
    // No live particle in the first system: nothing to colour (the second copies the first).
    if (a.empty()) co_return;
    // Written back at once: the blend below reads the particles afresh each frame.
    a[0].remainingLifetime = 4.0f;
    first->SetParticles(a, 1);
    if (!b.empty()) {
        b[0].remainingLifetime = 4.0f;
        second->SetParticles(b, 1);
    }
    Random& random = Random::Engine();
    Color colors[3];
    for (Color& c : colors) {
        const float r = random.value(), g = random.value(), bl = random.value();
        c = Color{r, g, bl, 1.0f};
    }
    // Starting from the particle's present colour avoids a jump on the first frame.
    Color from = a[0].startColor;
    // Each blend lasts about one second, so the three take about 3 s and end within the 4 s of
    // lifetime given above.
    for (const Color& to : colors) {
        for (float t = 0.0f; t < 1.0f; t += Time::deltaTime()) {
            // The systems may be destroyed between frames, so they are checked again after every
            // wait.
            if (!first || !second) co_return;
            first->GetParticles(a);
            second->GetParticles(b);
            if (a.empty()) co_return;
            a[0].startColor = Color::Lerp(from, to, t);
            if (!b.empty()) b[0].startColor = a[0].startColor;
            first->SetParticles(a, 1);
            if (!b.empty()) second->SetParticles(b, 1);
            co_yield nullptr;
        }
        // The next blend starts from the exact target, although the last frame's t was still below
        // 1.
        from = to;
    }
}

// ---- credits and the replay ----

void IntroSceneController::ChangeCreditsState(bool show) {
    // Presses during a running change are dropped, so growing and shrinking cannot overlap.
    if (changingCreditState || !creditsHolder) return;
    changingCreditState = true;
    if (show) {
        // Activated before scaling, so that the growth can be seen; when hiding, the object stays
        // active until the shrinking has finished.
        creditsHolder->SetActive(true);
        Tween::ScaleTo(creditsHolder.get(), {.to = Vector3(1.0f), .time = 0.2f});
    } else {
        Tween::ScaleTo(creditsHolder.get(),
                       {.to = Vector3(0.0f), .time = 0.2f, .onComplete = "DisableCredits", .onCompleteTarget = gameObject()});
    }
    // The delay equals the tween's 0.2 s, so change both together. The method is given by name,
    // and a rename has to be made in this text and in the registration as well.
    Invoke("ChangedCreditsState", 0.2f);
}

void IntroSceneController::DisableCredits() {
    if (creditsHolder) creditsHolder->SetActive(false);
}

void IntroSceneController::ChangedCreditsState() { changingCreditState = false; }

void IntroSceneController::TutorialButtonPressed() {
    // Stored before the load, because Awake reads it when the scene comes up again.
    PlayerPrefs::SetString("PlayingTutorial", "true");
    StartCoroutine(IReplayTutorial());
}

Routine IntroSceneController::IReplayTutorial() {
    if (camFade) camFade->FadeOut(0.5f, false, true);
    co_yield WaitForSeconds(0.5f);
    SceneManager::LoadScene("Introduction");
}

// ---- the tutorial's calls ----

void IntroSceneController::MouthOpened() {
    // FaceMouth calls this once the key has been used; the menu appears whether or not there is a
    // quest manager.
    if (mouthCanvas) mouthCanvas->SetActive(true);
    if (QuestManager::instance)
        QuestManager::instance->CallTrigger("MouthOpened");
    else
        Warn(*this, "no quest manager; the trigger MouthOpened is not called");
}

void IntroSceneController::PickedUpKeyParts(const std::string& /*keypartName*/) {
    // Tested before the count goes up, so the bag appears with the second part: the first call
    // finds 0 and leaves 1, the second finds 1. The part's name plays no role.
    if (numKeyPartsPickedUp == 1 && bagController) bagController->SetActive(true);
    ++numKeyPartsPickedUp;
}

KELD_REGISTER(IntroSceneController, Behaviour)
    .Field("qualityLevel", &IntroSceneController::qualityLevel)
    .Field("qualityImages", &IntroSceneController::qualityImages)
    .Field("gameVersion", &IntroSceneController::gameVersion)
    .Field("qualityColors", &IntroSceneController::qualityColors)
    .Field("portalParticles", &IntroSceneController::portalParticles)
    .Field("camFade", &IntroSceneController::camFade)
    .Field("bagController", &IntroSceneController::bagController)
    .Field("mouthCanvas", &IntroSceneController::mouthCanvas)
    .Field("startWaypoint", &IntroSceneController::startWaypoint)
    .Field("endWaypoint", &IntroSceneController::endWaypoint)
    .Field("continueButton", &IntroSceneController::continueButton)
    .Field("tutorialButton", &IntroSceneController::tutorialButton)
    .Field("choices", &IntroSceneController::choices)
    .Field("creditsHolder", &IntroSceneController::creditsHolder)
    .Field("gameScript", &IntroSceneController::gameScript)
    .Field("player", &IntroSceneController::player)
    .Method("NewGamePressed", &IntroSceneController::NewGamePressed)
    .Method("ContinuePressed", &IntroSceneController::ContinuePressed)
    .Method("ChangeQuality", &IntroSceneController::ChangeQuality)
    .Method("ChangeCreditsState", &IntroSceneController::ChangeCreditsState)
    .Method("TutorialButtonPressed", &IntroSceneController::TutorialButtonPressed)
    .Method("LoadLevel", &IntroSceneController::LoadLevel)
    .Method("MouthOpened", &IntroSceneController::MouthOpened)
    .Method("PickedUpKeyParts", &IntroSceneController::PickedUpKeyParts)
    .Method("Choices_OnChoiseSelected", &IntroSceneController::Choices_OnChoiseSelected)
    .Method("DisableCredits", &IntroSceneController::DisableCredits)
    .Method("ChangedCreditsState", &IntroSceneController::ChangedCreditsState);

}  // namespace keld
