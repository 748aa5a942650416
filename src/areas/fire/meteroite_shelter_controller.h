#pragma once
// The snake-head shelter. A click shows the riddle and the number pad; the
// right number with enough coins opens the snake's jaw for good. The opened
// state reaches the save file through the object's saved-field list and is
// put back, without sound, on every load and at start.
//
// The shelter listens to the pad only while a click waits for its answer,
// once however often it was clicked, and a number that comes once it is
// open is ignored: one Enter gives one outcome, and the coins are taken once.
#include <string>

#include "frame/interactable_object.h"
#include "platform/routine.h"
#include "progress/quests/old_save_rules.h"

namespace keld {

class GameController;
class InventoryController;

class MeteroiteShelterController : public InteractableObject, public OldSaveFacts {
public:
    // The riddle's answer; the price does not follow a changed answer.
    static constexpr int kPrice = 280;
    static constexpr const char* kRiddle =
        "When you were 140 years younger,\nyour age was half of today.\nAge comes at a cost.\n"
        "Give me ancient coins equal to your age.";

    Ref<GameController> gameScript;
    Ref<InventoryController> inventory;
    Ref<AudioSource> jawAud;
    AudioClipRef failClip;
    int correctNumber = kPrice;
    Ref<GameObject> numPad;
    Ref<GameObject> lever;
    Ref<GameObject> jaw;
    bool open = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Interact() override;
    void EnterPressed(int numberEntered);
    void KeldSaveManager_OnKeldLoaded();
    Routine Open();

    // Whether a click waits for the pad's Enter.
    bool WaitingForNumber() const { return waitingForNumber_; }

    std::optional<bool> OldSaveFact(std::string_view fact) const override {
        return fact == "shelterOpen" ? std::optional<bool>(open) : std::nullopt;
    }

private:
    void Fail(const std::string& message);
    void StopListening();
    bool waitingForNumber_ = false;
};

}  // namespace keld
