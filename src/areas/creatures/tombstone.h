#pragma once
// Three tombstones carry the story of the shells that protect from meteors.
// Reading one changes its look for good; the third one read plays the
// reveal sequence, which shows the magno shell. `hasBeenCicked` and
// `numClickedTombstones` reach the save file through the objects'
// saved-field lists.
#include <string>

#include "frame/interactable_object.h"
#include "progress/save/loaded_subscription.h"
#include "platform/render.h"
#include "platform/routine.h"

namespace keld {

class GameController;
class PlayableDirector;
class TombstonesController;

class Tombstone : public InteractableObject {
public:
    static constexpr float kMessageSeconds = 10.0f;

    bool hasBeenCicked = false;
    Ref<GameController> gameScript;
    MaterialRef clickedMaterial;
    std::string message;
    Ref<TombstonesController> tombstoneController;

    void Start() override;
    void Interact() override;
    void Clicked();

    // The text of the tombstone called `name`.
    static std::string MessageFor(const std::string& name);

private:
    void ShowRead();
};

class TombstonesController : public Behaviour {
public:
    static constexpr float kRevealDelaySeconds = 4.0f;

    int numClickedTombstones = 0;
    Ref<PlayableDirector> director;
    Ref<GameObject> magnoShell;

    void OnEnable() override;
    void OnDisable() override;

    void TombstoneClicked();
    // After `waitTime` s the sequence plays from `time`; from 0 it also shows the shell.
    Routine PlayDirector(double time, float waitTime);
    void OnLoaded();

private:
    LoadedSubscription loaded_;
};

}  // namespace keld
