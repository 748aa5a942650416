#pragma once
// A rock the player may push over after a yes/no prompt ("Push?"); pushing
// plays the sequence in which it falls. `hasFallen` reaches the save file
// through the object's saved-field list; a fallen rock lies fallen after a
// reload (the sequence from 3 s).
#include "frame/interactable_object.h"
#include "progress/save/loaded_subscription.h"

namespace keld {

class Choices;
class GameController;
class InventoryController;
class PlayableDirector;

class PushRockController : public InteractableObject {
public:
    static constexpr float kPromptSeconds = 3.0f;
    static constexpr float kFallenTime = 3.0f;

    bool hasFallen = false;
    Ref<PlayableDirector> director;
    Ref<GameObject> choices;  // the yes/no prompt
    Ref<GameController> gameScript;
    Ref<InventoryController> inventoryController;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void Interact() override;
    void Choices_OnChoiseSelected(bool isYes);
    void OnLoaded();
    // The reach, drawn in the scene editor only.
    void OnDrawGizmos() {}

private:
    Choices* Prompt() const;
    void StopAsking();

    LoadedSubscription loaded_;
};

}  // namespace keld
