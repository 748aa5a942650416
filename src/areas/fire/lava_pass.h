#pragma once
// The lava pass. The bag shows the object carrying `LavaPass` when it holds
// "LavaPassActive"; enabled within 50 units of the lava gate, the pass starts
// running: the candle burns, the countdown shows the seconds left, and the
// pass is put into the hand. At zero, or at once when it was switched on too
// far away, it turns back into "LavaPassInactive".
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class GameController;
class InventoryController;
class LavaPassController;
class ParticleSystem;
class TextMesh;

class LavaPass : public Behaviour {
public:
    static constexpr float kReach = 50.0f;  // from the gate

    Ref<Transform> player;
    Ref<Transform> lavaGate;
    Ref<LavaPassController> lavaPassController;

    void OnEnable() override;
};

class LavaPassController : public Behaviour {
public:
    Ref<InventoryController> inventory;
    float secondsActive = 60.0f;
    Ref<ParticleSystem> candleFlame;
    Ref<GameController> gameScript;
    Ref<TextMesh> timerText;  // empty while no pass runs

    void StartTimer(GameObject* lavaPass);
    void ResetLavaPass(bool tooFar);
    Routine Timer();
    // A pass is running.
    bool running() const { return running_; }

private:
    bool running_ = false;  // from StartTimer to the end of the countdown
};

}  // namespace keld
