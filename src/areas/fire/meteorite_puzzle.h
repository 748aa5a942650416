#pragma once
// The meteorite cannon station. Repaired with the wired ring in the hand,
// then clicked to sit inside: the view fades to black, the cannon's own view
// fades in and every meteor shows. The world-space exit button leaves it
// with the same pair of fades. While the player sits inside, the pointer
// takes its ray from the cannon (through the CannonSeat hook).
//
// The level-of-detail colliders shrink to nothing on entering and grow back
// over 2 s on leaving; entering again while they still grow stops that
// first, so they never grow back around a player inside.
#include <optional>
#include <string_view>
#include <vector>

#include "frame/cannon_exit.h"
#include "frame/layer_hooks.h"
#include "frame/press_budget.h"
#include "platform/audio.h"
#include "platform/routine.h"
#include "progress/quests/old_save_rules.h"

namespace keld {

class EventTrigger;
class GameController;
class HintObject;
class InventoryController;
class MeteoriteManager;
class VRCameraFade;

class MeteoritePuzzle : public CannonSeat, public CannonExit, public OldSaveFacts {
public:
    static constexpr const char* kRing = "WiredRing";
    static constexpr const char* kMissingPart = "The Cannon doesn\u2019t\nwork! Maybe\nmissing a part!";
    static constexpr float kFade = 1.0f;
    static constexpr float kLodRegrowth = 2.0f;

    static Ref<MeteoritePuzzle> Instance;

    PressBudget budget;  // registered as "gazeTimer" and "timer"
    bool pointerEnter = false;
    Ref<EventTrigger> myTrigger;
    Ref<Transform> player;
    Ref<AudioSource> aud;
    AudioClipRef enterCannonSound;  // played by nothing
    AudioClipRef fixedCannonSound;
    bool isFixed = false;
    Ref<InventoryController> inventoryScript;
    Ref<GameController> gameScript;
    Ref<GameObject> hintObj;
    Ref<HintObject> hintScript;
    Ref<GameObject> wiredRing;
    std::vector<Ref<GameObject>> disabledObjectsOnEnter;
    std::vector<Ref<GameObject>> enabledObjectsOnEnter;
    Ref<MeteoriteManager> meteoriteManager;
    Ref<Transform> meteoriteHolder;  // read by nothing
    bool handlingCannonTransition = false;
    bool insideCannon = false;
    Ref<VRCameraFade> cannonCamFade;
    Ref<GameObject> LODCollidersMain;

    void Awake() override;
    void Start() override;
    void Update() override;

    void HandleInteraction();
    Routine EnterCannon();
    Routine ExitCannon(GameObject* exitButton);
    // The world-space exit button: leaves the seat unless a fade runs.
    void HitExitButton(GameObject* exitButton) override;

    void PointerEnter();
    void OnPointerEnter();
    void PointerExit();
    void OnPointerExit();
    // A press within 10 units of the player takes 2 from the budget.
    void OnPointerDown();
    void OnPointerClick();
    void OnPointerUp();

    bool PlayerInside() const override { return insideCannon; }
    std::optional<bool> OldSaveFact(std::string_view fact) const override {
        return fact == "cannonFixed" ? std::optional<bool>(isFixed) : std::nullopt;
    }

private:
    VRCameraFade* PlayerFade() const;
    void SetStationShown(bool shown);
    void CheckMeteors();
};

}  // namespace keld
