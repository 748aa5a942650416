#pragma once
// The first room, scene "Introduction". Until the tutorial has been finished
// once it runs the tutorial; afterwards the player stands before the giant
// face whose open mouth holds the menu: new game, continue, the quality
// level, the credits and, in the second-chapter edition, a button that
// replays the tutorial. The edition is a content setting of this controller.
//
// Quality: the stored "qualityLevel" (3 when missing, kept within 0 to 3)
// is restored at wake; each press of the quality button steps one level on,
// wrapping from 3 to 0, and lights the bars up to the level.
//
// A level is entered behind a swirling portal effect and a fade.
#include <string>
#include <vector>

#include "platform/graphic.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class GameController;
class Image;
class ParticleSystem;
class VRCameraFade;

enum class GameVersion { Chapter1 = 0, Chapter2 = 1, Both = 2 };

const char* GameVersionText(GameVersion version);
// The level a new game starts in.
std::string FirstLevel(GameVersion version);
// The level Continue loads: by the edition and the save files there are;
// empty when there is none to continue.
std::string ContinueLevel(GameVersion version);

class IntroSceneController : public Behaviour {
public:
    static constexpr const char* kNewGameQuestion =
        "Are you sure you want\nto start a new game?\nYou will lose all of\nyour current game's progress!";
    // The keys a new game wipes; every other key stays.
    static const std::vector<std::string>& NewGameKeys();

    int numKeyPartsPickedUp = 0;
    int qualityLevel = 3;
    std::vector<Ref<Image>> qualityImages;  // the quality button's four bars
    GameVersion gameVersion = GameVersion::Chapter1;
    std::vector<Color> qualityColors;  // [0] unlit bar, [1] lit bar
    std::vector<Ref<ParticleSystem>> portalParticles;  // two systems
    Ref<VRCameraFade> camFade;
    Ref<GameObject> bagController;  // inactive until the second key part
    Ref<GameObject> mouthCanvas;    // the menu in the face's mouth
    Ref<GameObject> startWaypoint, endWaypoint;
    Ref<GameObject> continueButton, tutorialButton;
    Ref<GameObject> choices;  // the yes/no prompt
    Ref<GameObject> creditsHolder;
    Ref<GameController> gameScript;
    Ref<Transform> player;
    bool changingCreditState = false;

    void Awake() override;
    void Start() override;

    // The menu's buttons.
    void NewGamePressed();
    void ContinuePressed();
    void ChangeQuality();
    void ChangeCreditsState(bool show);
    void TutorialButtonPressed();
    void LoadLevel(const std::string& level);

    // Called by the tutorial.
    void MouthOpened();
    void PickedUpKeyParts(const std::string& keypartName);

    void Choices_OnChoiseSelected(bool isYes);
    void DisableCredits();
    void ChangedCreditsState();

    Routine IChangeQuality(bool doCamFade);
    Routine ILoadLevel(std::string level);
    void StartParticleChanges();
    Routine ChangeParticleColors();

private:
    Color BarColor(bool lit) const;
    void ColorBar(int index, bool lit);
    Routine IReplayTutorial();
};

}  // namespace keld
