#pragma once
// The headset runtime stand-in: controllers, buttons, poses, the user-present
// flag, the device model and the processor levels. Tests and the runner
// script it through Headset::Script(); the game reads it through
// HeadsetInput and Headset.
//
// Everything scripted shows from the next frame's input sample (the engine's
// input phase, before pointer events and the frame steps):
// - Get(button) is true while the button is held at the sample;
// - GetDown(button) is true in exactly the frame whose sample follows a
//   press, GetUp(button) in the frame whose sample follows a release; a press
//   and a release scripted between two frames give down and up in the same
//   frame (and held false);
// - the headset-removed event is raised by the sample after RemoveHeadset()
//   (user present becomes false), the put-on event by the sample after
//   PutOnHeadset(); a removal and a put-on between the same two frames
//   cancel out.
//
// At start the headset's own touch pad (HeadsetController::Touch) is connected and
// nothing else. The active controller is the one set with
// SetActiveController while it is connected; otherwise the left remote, then
// the right remote, then the touch pad, whichever is connected first in that
// order. A disconnected controller reads as not held, not pressed.
//
// Each controller also has a second stick (two axes, each -1 to 1; the
// standard pointer module scrolls with it) and a touch pad: a finger on it at
// a position in the pad's own units (not bounded), or none. Both stay as
// scripted until scripted again, and read as zero / no finger while the
// controller is disconnected.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/events.h"
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

// Buttons, as flags. Any matches every button.
enum class HeadsetButton : std::uint32_t {
    None = 0,
    One = 1u << 0,
    Two = 1u << 1,
    Trigger = 1u << 2,
    Back = 1u << 3,
    PadUp = 1u << 4,
    PadDown = 1u << 5,
    PadLeft = 1u << 6,
    PadRight = 1u << 7,
    PadClick = 1u << 8,
    Any = 0xFFFFFFFFu,
};

// Controllers, as flags. Active stands for whichever is active at the time.
enum class HeadsetController : std::uint32_t {
    None = 0,
    LeftRemote = 1u << 0,
    RightRemote = 1u << 1,
    Touch = 1u << 2,  // the touch pad and buttons on the headset itself
    Remotes = LeftRemote | RightRemote,
    All = LeftRemote | RightRemote | Touch,
    Active = 1u << 31,
};

constexpr HeadsetButton operator|(HeadsetButton a, HeadsetButton b) { return HeadsetButton(std::uint32_t(a) | std::uint32_t(b)); }
constexpr HeadsetButton operator&(HeadsetButton a, HeadsetButton b) { return HeadsetButton(std::uint32_t(a) & std::uint32_t(b)); }
constexpr HeadsetController operator|(HeadsetController a, HeadsetController b) { return HeadsetController(std::uint32_t(a) | std::uint32_t(b)); }
constexpr HeadsetController operator&(HeadsetController a, HeadsetController b) { return HeadsetController(std::uint32_t(a) & std::uint32_t(b)); }
constexpr bool HasAny(HeadsetButton b) { return b != HeadsetButton::None; }
constexpr bool HasAny(HeadsetController c) { return c != HeadsetController::None; }

// What the game reads, as of the last sample.
class HeadsetInput {
public:
    using Button = HeadsetButton;
    using Controller = HeadsetController;

    static bool Get(HeadsetButton b, HeadsetController c = HeadsetController::Active);
    static bool GetDown(HeadsetButton b, HeadsetController c = HeadsetController::Active);
    static bool GetUp(HeadsetButton b, HeadsetController c = HeadsetController::Active);
    static HeadsetController GetConnectedControllers();
    static HeadsetController GetActiveController();
    // True when any controller of the mask is connected.
    static bool IsControllerConnected(HeadsetController c);
    // A remote's pose in the tracking space (identity / zero when unknown).
    static Quaternion GetLocalControllerRotation(HeadsetController c);
    static Vector3 GetLocalControllerPosition(HeadsetController c);
    // The second stick's axes.
    static Vector2 GetStick(HeadsetController c = HeadsetController::Active);
    // Whether a finger is on the touch pad, and where (zero when none).
    static bool IsTouching(HeadsetController c = HeadsetController::Active);
    static Vector2 GetTouchPosition(HeadsetController c = HeadsetController::Active);
    // The runtime samples once per frame by itself; calling this changes nothing.
    static void Update() {}
};

// The headset's announcements. Listeners are never called for destroyed owners.
struct HeadsetEvents {
    static inline StaticEvent<> HeadsetRemoved;
    static inline StaticEvent<> HeadsetPutOn;
};

class HeadsetScript;
class HeadPoseDriver;

// One timed sample of the head's pitch: `seconds` after the input sample that
// first sees the script, the pitch is `pitch` degrees (positive looks down).
struct HeadPitchSample {
    float seconds = 0.0f;
    float pitch = 0.0f;
};

class Headset {
public:
    static bool userPresent();
    static const std::string& DeviceModel();
    // The head's pose in the tracking space.
    static Vector3 headPosition();
    static Quaternion headRotation();
    // Processor performance levels, recorded.
    static int cpuLevel();
    static int gpuLevel();
    static void SetCpuLevel(int level);
    static void SetGpuLevel(int level);

    // The scripted side (tests, the runner).
    static HeadsetScript& Script();
};

// Scripted input, applied at the next sample.
class HeadsetScript {
public:
    void Connect(HeadsetController c);
    void Disconnect(HeadsetController c);
    void SetActiveController(HeadsetController c);  // None: back to the automatic choice
    // On the given controller; Active means the one that will be active.
    void Press(HeadsetButton b, HeadsetController c = HeadsetController::Active);
    // On the given controller; Active means every controller that holds the
    // button (the active one may have changed since the press).
    void Release(HeadsetButton b, HeadsetController c = HeadsetController::Active);
    void Click(HeadsetButton b, HeadsetController c = HeadsetController::Active) {
        Press(b, c);
        Release(b, c);
    }
    void SetRemotePose(HeadsetController c, const Vector3& localPosition, const Quaternion& localRotation);
    void SetHeadPose(const Vector3& position, const Quaternion& rotation);
    // Turns the head up and down along timed samples, keeping its yaw. From
    // the next input sample on, each sample's pitch is reached at its time,
    // linearly from the one before (from the head's pitch at the start before
    // the first); after the last the head stays there. Samples out of time
    // order, or not finite, are refused (logged). A new script or a
    // SetHeadPose replaces the samples still to come.
    void ScriptHeadPitch(std::vector<HeadPitchSample> samples);
    // Samples still to come.
    bool headPitchScripted() const { return !pitch_.empty(); }
    // The second stick, each axis clamped to -1..1 (a non-finite one reads 0).
    void SetStick(const Vector2& axes, HeadsetController c = HeadsetController::Active);
    // A finger on the touch pad at `position` (moving it when it is there);
    // Lift takes it off (Active: off every pad).
    void Touch(const Vector2& position, HeadsetController c = HeadsetController::Active);
    void Lift(HeadsetController c = HeadsetController::Active);
    void RemoveHeadset();
    void PutOnHeadset();
    void SetDeviceModel(std::string model);

private:
    friend class HeadsetRuntime;
    static constexpr int kControllers = 3;
    static int Index(HeadsetController single);
    HeadsetController Resolve(HeadsetController c) const;

    std::uint32_t connected_ = std::uint32_t(HeadsetController::Touch);
    HeadsetController chosen_ = HeadsetController::None;
    std::uint32_t held_[kControllers] = {};
    std::uint32_t pressed_[kControllers] = {};
    std::uint32_t released_[kControllers] = {};
    Vector3 remotePosition_[kControllers] = {Vector3(0.0f), Vector3(0.0f), Vector3(0.0f)};
    Quaternion remoteRotation_[kControllers] = {kIdentityRotation, kIdentityRotation, kIdentityRotation};
    Vector2 stick_[kControllers] = {Vector2(0.0f), Vector2(0.0f), Vector2(0.0f)};
    Vector2 touch_[kControllers] = {Vector2(0.0f), Vector2(0.0f), Vector2(0.0f)};
    std::uint32_t touching_ = 0;  // controller flags with a finger on the pad
    Vector3 headPosition_{0.0f};
    Quaternion headRotation_ = kIdentityRotation;
    std::vector<HeadPitchSample> pitch_;  // the pitch script still to come
    bool pitchStarted_ = false;
    double pitchStart_ = 0.0;             // unscaled time of its first sample
    float pitchFrom_ = 0.0f;              // the head's pitch then
    bool present_ = true;
    std::string deviceModel_;
};

// The engine system: samples the script once a frame.
class HeadsetRuntime : public EngineSystem {
public:
    static HeadsetRuntime& Get();

    void SampleInput() override;

    HeadsetScript& script() { return script_; }

    bool Get(HeadsetButton b, HeadsetController c) const;
    bool GetDown(HeadsetButton b, HeadsetController c) const;
    bool GetUp(HeadsetButton b, HeadsetController c) const;
    HeadsetController connected() const { return HeadsetController(connected_); }
    HeadsetController active() const { return active_; }
    Quaternion remoteRotation(HeadsetController c) const;
    Vector3 remotePosition(HeadsetController c) const;
    Vector2 stick(HeadsetController c) const;
    bool touching(HeadsetController c) const;
    Vector2 touchPosition(HeadsetController c) const;
    Vector3 headPosition() const { return headPosition_; }
    Quaternion headRotation() const { return headRotation_; }
    bool userPresent() const { return present_; }
    const std::string& deviceModel() const { return script_.deviceModel_; }

    int cpuLevel = 0;
    int gpuLevel = 0;

    void AddDriver(HeadPoseDriver* d);
    void RemoveDriver(HeadPoseDriver* d);
    void ApplyPose(HeadPoseDriver* d) const;

private:
    bool Test(const std::uint32_t* state, HeadsetButton b, HeadsetController c) const;
    void AdvancePitch();

    HeadsetScript script_;
    std::uint32_t connected_ = std::uint32_t(HeadsetController::Touch);
    HeadsetController active_ = HeadsetController::Touch;
    std::uint32_t held_[HeadsetScript::kControllers] = {};
    std::uint32_t down_[HeadsetScript::kControllers] = {};
    std::uint32_t up_[HeadsetScript::kControllers] = {};
    Vector3 remotePosition_[HeadsetScript::kControllers] = {Vector3(0.0f), Vector3(0.0f), Vector3(0.0f)};
    Quaternion remoteRotation_[HeadsetScript::kControllers] = {kIdentityRotation, kIdentityRotation,
                                                                kIdentityRotation};
    Vector2 stick_[HeadsetScript::kControllers] = {Vector2(0.0f), Vector2(0.0f), Vector2(0.0f)};
    Vector2 touch_[HeadsetScript::kControllers] = {Vector2(0.0f), Vector2(0.0f), Vector2(0.0f)};
    std::uint32_t touching_ = 0;
    int Connected(HeadsetController c) const;  // the index of one connected controller (Active resolved), or -1
    Vector3 headPosition_{0.0f};
    Quaternion headRotation_ = kIdentityRotation;
    bool present_ = true;
    std::vector<Ref<HeadPoseDriver>> drivers_;
};

// Puts its transform at the head's pose (local position and rotation) at
// every input sample, so a camera follows the scripted head.
class HeadPoseDriver : public Behaviour {
public:
    bool trackPosition = true;
    bool trackRotation = true;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace keld
