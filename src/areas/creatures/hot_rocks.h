#pragma once
// Glowing hot stones lying over a treasure. A bottle of water used on them
// makes steam and cools them: for 15 s their collider is off, so the pointer
// reaches what lies beneath, while their colour returns from `cooledColor`
// to white and the steam sound fades out; then they are hot again.
#include <string>

#include "frame/clickable.h"
#include "platform/audio.h"
#include "platform/mathf.h"
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class GameController;

class HotRocks : public Clickable {
public:
    PressBudget budget;
    bool pointerEnter = false;
    bool fragmentTaken = false;  // the stones' collider stays off
    bool isCooled = false;       // water has no effect
    Ref<GameController> gameScript;  // the hub on the "Player"-tagged rig
    Ref<ParticleSystem> steam;
    Ref<ParticleSystem> steamBurst;
    MaterialRef volcanoMat;  // main colour white while hot
    Color cooledColor = Color::white;
    Ref<AudioSource> aud;  // holds the steam sound
    Ref<Transform> player;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void WaterUsed();
    // Once a frame for 15 s: colour back to white, steam fading; then hot again.
    Routine WarmUp();
    void FragmentTaken();

    void PointerEnter() override;
    void PointerExit() override;
    // A press within reach of the player takes one press from the budget.
    void OnPointerDown() override;

private:
    static constexpr float kWarmUpSeconds = 15.0f;

    void SetCollider(bool on);
    void Say(const std::string& message);
    void EndWarmUp();

    Coroutine warmUp_;
    bool warming_ = false;  // cooled, and not yet hot again
};

}  // namespace keld
