#pragma once
// The ghost. Shown the singing shell it asks a riddle answered on the
// number pad; the right number makes it vanish for good, a wrong one makes
// it ask again. It listens to the pad only while it waits for its answer,
// so numbers typed on another pad never reach it.
#include <vector>

#include "progress/characters/npc.h"

namespace keld {

class Collider;

class GhostNPC : public NPC {
public:
    static constexpr const char* kShell = "SingingShell";
    static constexpr const char* kMapIcon = "GhostIcon";
    static constexpr const char* kDisappeared = "GhostDisappeared";
    static constexpr float kFadeSeconds = 2.0f;
    static constexpr float kVanishSeconds = 3.0f;

    Ref<GameObject> numPad;
    int correctNumber = 1357;  // the riddle's answer; content sets its own
    int numberEntered = 0;
    bool disappeared = false;  // saved
    bool waitingForNumber = false;
    bool answeredCorrectNumber = false;  // set only through the saved-field list
    Ref<Collider> col;
    std::vector<int> conversationsThatCanFinish{0, 1};

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    Routine AdvanceDialog() override;
    void OnLoaded() override;
    void EnterPressed(int numberEntered);
    Routine Disappear();

private:
    void ApplyState();
    void AskForNumber();
    void Trigger(const char* name);

    bool padSubscribed_ = false;
};

// On the ghost's level-of-detail copy: gone with the ghost.
class GhostLODController : public Behaviour {
public:
    Ref<GhostNPC> ghost;

    void OnEnable() override;
};

}  // namespace keld
