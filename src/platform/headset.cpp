/*
 * Simulates a headset and its controllers from scripted calls. HeadsetScript collects button,
 * stick, touch and pose changes, and HeadsetRuntime::SampleInput copies them into the runtime's
 * own state, poses the registered head drivers and raises the presence events. The button, stick,
 * touch and controller pose queries behind HeadsetInput read that copy, so a scripted change is
 * not seen there until the next sample.
 */
#include "platform/headset.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

namespace {
// The order has two meanings: it is the priority when an active controller is picked
// automatically, and it must match HeadsetScript::Index, because HeadsetRuntime::touching turns an
// index back into a controller through this array.
constexpr HeadsetController kSingles[] = {HeadsetController::LeftRemote, HeadsetController::RightRemote, HeadsetController::Touch};

HeadsetController AutoActive(std::uint32_t connected, HeadsetController chosen) {
    // A chosen controller counts only while it is connected; until then the first connected one in
    // kSingles order stands in, and the choice takes effect again once it connects.
    if (HasAny(chosen) && (connected & std::uint32_t(chosen)) == std::uint32_t(chosen)) return chosen;
    for (HeadsetController c : kSingles)
        if (connected & std::uint32_t(c)) return c;
    return HeadsetController::None;
}
}  // namespace

// ---------------------------------------------------------------- the script

int HeadsetScript::Index(HeadsetController single) {
    // Combinations, None and Active all end at -1, which callers use to reject whatever is not
    // exactly one controller.
    switch (single) {
        case HeadsetController::LeftRemote: return 0;
        case HeadsetController::RightRemote: return 1;
        case HeadsetController::Touch: return 2;
        default: return -1;
    }
}

HeadsetController HeadsetScript::Resolve(HeadsetController c) const {
    // Uses the script's own connections rather than the last sample, so a Connect followed
    // directly by a Press on the active controller works.
    if (c == HeadsetController::Active) return AutoActive(connected_, chosen_);
    return c & HeadsetController::All;
}

void HeadsetScript::Connect(HeadsetController c) { connected_ |= std::uint32_t(c & HeadsetController::All); }

void HeadsetScript::Disconnect(HeadsetController c) {
    const std::uint32_t mask = std::uint32_t(c & HeadsetController::All);
    connected_ &= ~mask;
    // Held buttons are dropped without recording a release. HeadsetRuntime::Test masks out
    // disconnected controllers anyway, and after reconnecting the controller starts with nothing
    // held.
    for (HeadsetController single : kSingles)
        if (mask & std::uint32_t(single)) held_[Index(single)] = 0;
}

void HeadsetScript::SetActiveController(HeadsetController c) {
    // None is accepted and returns to the automatic choice. A rejected value does the same, so it
    // also discards an earlier valid choice.
    if (c != HeadsetController::None && Index(c) < 0) {
        LogWarning("Headset script: the active controller must be one controller; keeping the automatic choice");
        c = HeadsetController::None;
    }
    chosen_ = c;
}

void HeadsetScript::Press(HeadsetButton b, HeadsetController c) {
    if (b == HeadsetButton::None || b == HeadsetButton::Any) {
        LogWarning("Headset script: press needs a button");
        return;
    }
    const HeadsetController target = Resolve(c);
    if (!HasAny(target)) {
        LogWarning("Headset script: no controller to press a button on");
        return;
    }
    for (HeadsetController single : kSingles) {
        if (!HasAny(target & single)) continue;
        const int i = Index(single);
        // Must come before held_ is updated: only buttons not yet held count as newly pressed.
        // With held bits 01, pressing 11 records 10.
        pressed_[i] |= std::uint32_t(b) & ~held_[i];
        held_[i] |= std::uint32_t(b);
    }
}

void HeadsetScript::Release(HeadsetButton b, HeadsetController c) {
    if (b == HeadsetButton::None) return;
    // The active controller may have changed since the press: an unnamed
    // release frees the button wherever it is held.
    const HeadsetController target = c == HeadsetController::Active ? HeadsetController::All : Resolve(c);
    for (HeadsetController single : kSingles) {
        if (!HasAny(target & single)) continue;
        const int i = Index(single);
        // Only buttons really held record a release. The press record is left alone, so a press
        // and release between two samples still reports both GetDown and GetUp, though Get never
        // sees the button held.
        released_[i] |= std::uint32_t(b) & held_[i];
        held_[i] &= ~std::uint32_t(b);
    }
}

void HeadsetScript::SetRemotePose(HeadsetController c, const Vector3& localPosition, const Quaternion& localRotation) {
    const int i = Index(c);
    // Touch has a valid index but no pose of its own, so it needs its own test beside the one for
    // combinations.
    if (i < 0 || c == HeadsetController::Touch) {
        LogWarning("Headset script: a pose belongs to one remote");
        return;
    }
    remotePosition_[i] = localPosition;
    remoteRotation_[i] = Normalized(localRotation);
}

void HeadsetScript::SetHeadPose(const Vector3& position, const Quaternion& rotation) {
    headPosition_ = position;
    headRotation_ = Normalized(rotation);
    // A pitch script still running would overwrite this rotation at the next sample.
    pitch_.clear();
}

void HeadsetScript::ScriptHeadPitch(std::vector<HeadPitchSample> samples) {
    // Starting from 0 also rejects negative times. Equal times pass and make the pitch jump. The
    // whole list is checked before anything is stored, so a bad sample leaves pitch_ as it was.
    float last = 0.0f;
    for (const HeadPitchSample& s : samples) {
        if (!std::isfinite(s.seconds) || !std::isfinite(s.pitch) || s.seconds < last) {
            LogWarning("Headset script: head pitch samples need finite values in time order; the head stays");
            return;
        }
        last = s.seconds;
    }
    pitch_ = std::move(samples);
    // Makes the next sample take its own time and the head's pitch at that moment as the start of
    // the movement.
    pitchStarted_ = false;
}

void HeadsetScript::SetStick(const Vector2& axes, HeadsetController c) {
    const HeadsetController target = Resolve(c);
    // Each axis is treated by itself: 1.5 becomes 1, and a NaN or infinity becomes 0 rather than
    // reaching the clamp.
    auto axis = [](float v) { return std::isfinite(v) ? std::clamp(v, -1.0f, 1.0f) : 0.0f; };
    for (HeadsetController single : kSingles)
        if (HasAny(target & single)) stick_[Index(single)] = Vector2(axis(axes.x), axis(axes.y));
}

void HeadsetScript::Touch(const Vector2& position, HeadsetController c) {
    const HeadsetController target = Resolve(c);
    if (!HasAny(target)) {
        LogWarning("Headset script: no controller to touch");
        return;
    }
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        LogWarning("Headset script: a touch needs a finite position");
        return;
    }
    for (HeadsetController single : kSingles) {
        if (!HasAny(target & single)) continue;
        touch_[Index(single)] = position;
        touching_ |= std::uint32_t(single);
    }
}

void HeadsetScript::Lift(HeadsetController c) {
    // As with Release, an unnamed lift covers every controller, since the active one may have
    // changed after the touch began.
    const HeadsetController target = c == HeadsetController::Active ? HeadsetController::All : Resolve(c);
    touching_ &= ~std::uint32_t(target & HeadsetController::All);
}

void HeadsetScript::RemoveHeadset() { present_ = false; }
void HeadsetScript::PutOnHeadset() { present_ = true; }
void HeadsetScript::SetDeviceModel(std::string model) { deviceModel_ = std::move(model); }

// ---------------------------------------------------------------- the runtime

HeadsetRuntime& HeadsetRuntime::Get() { return Engine::Current().GetSystem<HeadsetRuntime>(); }

void HeadsetRuntime::SampleInput() {
    connected_ = script_.connected_;
    active_ = AutoActive(connected_, script_.chosen_);
    for (int i = 0; i < HeadsetScript::kControllers; ++i) {
        held_[i] = script_.held_[i];
        down_[i] = script_.pressed_[i];
        up_[i] = script_.released_[i];
        // Press and release records are consumed here, so each is reported for one sample only; a
        // second call straight after would clear them from the runtime.
        script_.pressed_[i] = script_.released_[i] = 0;
        remotePosition_[i] = script_.remotePosition_[i];
        remoteRotation_[i] = script_.remoteRotation_[i];
        stick_[i] = script_.stick_[i];
        touch_[i] = script_.touch_[i];
    }
    touching_ = script_.touching_;
    // Has to run before the head pose is copied, because it writes the new pitch into the script's
    // head rotation.
    AdvancePitch();
    headPosition_ = script_.headPosition_;
    headRotation_ = script_.headRotation_;

    // Drops drivers that no longer exist before the rest are posed.
    std::erase_if(drivers_, [](const Ref<HeadPoseDriver>& d) { return !d; });
    for (const auto& d : drivers_) ApplyPose(d.get());

    // Compares only the states at two samples, so taking the headset off and putting it back on in
    // between raises nothing. present_ changes before the listeners run, so one that throws does
    // not cause the same event to be raised again at the next sample.
    if (present_ != script_.present_) {
        present_ = script_.present_;
        try {
            if (present_) HeadsetEvents::HeadsetPutOn.Invoke();
            else HeadsetEvents::HeadsetRemoved.Invoke();
        } catch (const std::exception& e) {
            LogError(std::string("A headset ") + (present_ ? "put-on" : "removed") + " listener failed: " + e.what());
        }
    }
}

bool HeadsetRuntime::Test(const std::uint32_t* state, HeadsetButton b, HeadsetController c) const {
    // Limiting the mask to connected controllers hides buttons scripted on an absent one. With
    // several buttons or controllers asked for, a single match is enough.
    const HeadsetController mask = (c == HeadsetController::Active ? active_ : c) & HeadsetController(connected_);
    for (HeadsetController single : kSingles)
        if (HasAny(mask & single) && (state[HeadsetScript::Index(single)] & std::uint32_t(b))) return true;
    return false;
}

bool HeadsetRuntime::Get(HeadsetButton b, HeadsetController c) const { return Test(held_, b, c); }
bool HeadsetRuntime::GetDown(HeadsetButton b, HeadsetController c) const { return Test(down_, b, c); }
bool HeadsetRuntime::GetUp(HeadsetButton b, HeadsetController c) const { return Test(up_, b, c); }

Quaternion HeadsetRuntime::remoteRotation(HeadsetController c) const {
    if (c == HeadsetController::Active) c = active_;
    const int i = HeadsetScript::Index(c);
    // A combination or a disconnected controller gets the identity rotation, not the last known
    // one.
    return i >= 0 && (connected_ & std::uint32_t(c)) ? remoteRotation_[i] : kIdentityRotation;
}

Vector3 HeadsetRuntime::remotePosition(HeadsetController c) const {
    if (c == HeadsetController::Active) c = active_;
    const int i = HeadsetScript::Index(c);
    return i >= 0 && (connected_ & std::uint32_t(c)) ? remotePosition_[i] : Vector3(0.0f);
}

int HeadsetRuntime::Connected(HeadsetController c) const {
    // Turns a controller into an index for the sampled arrays, or -1 when it is a combination or
    // not connected; the stick and touch queries rely on this single check.
    if (c == HeadsetController::Active) c = active_;
    const int i = HeadsetScript::Index(c);
    return i >= 0 && (connected_ & std::uint32_t(c)) ? i : -1;
}

Vector2 HeadsetRuntime::stick(HeadsetController c) const {
    const int i = Connected(c);
    return i >= 0 ? stick_[i] : Vector2(0.0f);
}

bool HeadsetRuntime::touching(HeadsetController c) const {
    const int i = Connected(c);
    return i >= 0 && (touching_ & std::uint32_t(kSingles[i]));
}

Vector2 HeadsetRuntime::touchPosition(HeadsetController c) const {
    // The stored position outlives the lift, so it is handed out only while the touch lasts.
    return touching(c) ? touch_[Connected(c)] : Vector2(0.0f);
}

void HeadsetRuntime::AddDriver(HeadPoseDriver* d) {
    // Keeps a driver from being listed, and so posed, twice.
    for (const auto& r : drivers_)
        if (r.get() == d) return;
    drivers_.emplace_back(d);
}
void HeadsetRuntime::RemoveDriver(HeadPoseDriver* d) {
    std::erase_if(drivers_, [d](const Ref<HeadPoseDriver>& r) { return !r || r.get() == d; });
}
void HeadsetRuntime::AdvancePitch() {
    HeadsetScript& s = script_;
    if (s.pitch_.empty()) return;
    const Vector3 angles = EulerAngles(s.headRotation_);
    // Unscaled time keeps the head moving at the scripted speed whatever the time scale. The clock
    // starts at the first sample after the script was set, not at the call that set it.
    const double now = Time::unscaledTime();
    if (!s.pitchStarted_) {
        s.pitchStarted_ = true;
        s.pitchStart_ = now;
        // Brings the angle to -180..180 so the blend takes the short way: from 350 to a first
        // pitch of 10 it starts at -10 and turns 20 degrees, not 340 back.
        s.pitchFrom_ = angles.x > 180.0f ? angles.x - 360.0f : angles.x;
    }
    const float t = static_cast<float>(now - s.pitchStart_);
    float from = s.pitchFrom_;
    float fromTime = 0.0f;
    // Used when t has reached the last sample, so the movement ends exactly on its pitch.
    float pitch = s.pitch_.back().pitch;
    bool done = true;
    for (const HeadPitchSample& sample : s.pitch_) {
        // Finds the first sample still ahead and blends from the one before. With pitch 10 at 1 s
        // and 30 at 3 s, t = 2 gives 10 + 20 * 0.5 = 20.
        if (t < sample.seconds) {
            const float span = sample.seconds - fromTime;
            pitch = span > 0.0f ? from + (sample.pitch - from) * ((t - fromTime) / span) : sample.pitch;
            done = false;
            break;
        }
        from = sample.pitch;
        fromTime = sample.seconds;
    }
    // Yaw is kept from the current rotation, while roll is set to zero for as long as the script
    // runs.
    s.headRotation_ = Euler(pitch, angles.y, 0.0f);
    // With the list empty, later samples leave the head at the final pitch.
    if (done) s.pitch_.clear();
}

void HeadsetRuntime::ApplyPose(HeadPoseDriver* d) const {
    if (!d) return;
    Transform* t = d->transform();
    // Writes local values, so the head moves relative to the driver's parent.
    if (d->trackPosition) t->localPosition = headPosition_;
    if (d->trackRotation) t->localRotation = headRotation_;
}

// ---------------------------------------------------------------- facades

bool HeadsetInput::Get(HeadsetButton b, HeadsetController c) { return HeadsetRuntime::Get().Get(b, c); }
bool HeadsetInput::GetDown(HeadsetButton b, HeadsetController c) { return HeadsetRuntime::Get().GetDown(b, c); }
bool HeadsetInput::GetUp(HeadsetButton b, HeadsetController c) { return HeadsetRuntime::Get().GetUp(b, c); }
HeadsetController HeadsetInput::GetConnectedControllers() { return HeadsetRuntime::Get().connected(); }
HeadsetController HeadsetInput::GetActiveController() { return HeadsetRuntime::Get().active(); }
bool HeadsetInput::IsControllerConnected(HeadsetController c) {
    if (c == HeadsetController::Active) return HasAny(HeadsetRuntime::Get().active());
    // For a combination, one connected member is enough.
    return HasAny(HeadsetRuntime::Get().connected() & c);
}
Quaternion HeadsetInput::GetLocalControllerRotation(HeadsetController c) { return HeadsetRuntime::Get().remoteRotation(c); }
Vector3 HeadsetInput::GetLocalControllerPosition(HeadsetController c) { return HeadsetRuntime::Get().remotePosition(c); }
Vector2 HeadsetInput::GetStick(HeadsetController c) { return HeadsetRuntime::Get().stick(c); }
bool HeadsetInput::IsTouching(HeadsetController c) { return HeadsetRuntime::Get().touching(c); }
Vector2 HeadsetInput::GetTouchPosition(HeadsetController c) { return HeadsetRuntime::Get().touchPosition(c); }

bool Headset::userPresent() { return HeadsetRuntime::Get().userPresent(); }
const std::string& Headset::DeviceModel() { return HeadsetRuntime::Get().deviceModel(); }
Vector3 Headset::headPosition() { return HeadsetRuntime::Get().headPosition(); }
Quaternion Headset::headRotation() { return HeadsetRuntime::Get().headRotation(); }
int Headset::cpuLevel() { return HeadsetRuntime::Get().cpuLevel; }
int Headset::gpuLevel() { return HeadsetRuntime::Get().gpuLevel; }
void Headset::SetCpuLevel(int level) { HeadsetRuntime::Get().cpuLevel = level; }
void Headset::SetGpuLevel(int level) { HeadsetRuntime::Get().gpuLevel = level; }
HeadsetScript& Headset::Script() { return HeadsetRuntime::Get().script(); }

void HeadPoseDriver::OnEnable() {
    HeadsetRuntime& rt = HeadsetRuntime::Get();
    rt.AddDriver(this);
    // Applies the last sampled pose at once, so a newly enabled driver does not keep its old
    // transform until the next sample.
    rt.ApplyPose(this);
}
void HeadPoseDriver::OnDisable() { HeadsetRuntime::Get().RemoveDriver(this); }

KELD_REGISTER(HeadPoseDriver, Behaviour)
    .Field("trackPosition", &HeadPoseDriver::trackPosition)
    .Field("trackRotation", &HeadPoseDriver::trackRotation);

}  // namespace keld
