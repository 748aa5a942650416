#include "app/play.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "app/line_reader.h"
#include "app/play_script.h"
#include "app/transcript.h"
#include "areas/fire/meteorite_puzzle.h"
#include "frame/pointer_ray_module.h"
#include "platform/content.h"
#include "platform/data_folder.h"
#include "platform/engine.h"
#include "platform/headset.h"
#include "platform/legacy_input.h"
#include "platform/log.h"
#include "platform/graphic.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/preferences.h"
#include "platform/save_file.h"

namespace keld::app {
namespace {

namespace fs = std::filesystem;

// The remote that `aim remote` connects.
constexpr HeadsetController kRemote = HeadsetController::RightRemote;
// How far from the player rig most clickable things take a press (the fountain reaches further).
constexpr float kPressReach = 10.0f;
// On the headset the touch pad's click is also the engine's mouse button 0.
constexpr const char* kPadMouse = "mouse 0";

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string FormatSeconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", s);
    return buf;
}

// The point a pointer aims at on an object: the middle of its collider, so
// that a collider set off from the object's origin is still hit, else its position.
Vector3 AimPoint(GameObject* go) {
    if (const Collider* c = go->GetComponent<Collider>(); c && c->isActive()) return c->bounds().center;
    return go->transform()->position();
}

// The signal (SIGINT, SIGTERM) that asked the play to end, or 0. The handler
// only sets it; the play looks at it between frames and between commands.
volatile std::sig_atomic_t interruptSignal = 0;

extern "C" void OnInterrupt(int signal) { interruptSignal = signal; }

int Interrupted() { return interruptSignal; }

std::string SignalName(int signal) {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        default: return "signal " + std::to_string(signal);
    }
}

// While it lives, SIGINT and SIGTERM end the play as a quit would. The
// handler is taken back by the first signal, so a second one ends the
// program at once. A read from the prompt is not restarted after a signal.
class InterruptHandlers {
public:
    InterruptHandlers() {
        interruptSignal = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(SIGINT, &action, &previousInt_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~InterruptHandlers() {
        sigaction(SIGINT, &previousInt_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
    }
    InterruptHandlers(const InterruptHandlers&) = delete;
    InterruptHandlers& operator=(const InterruptHandlers&) = delete;

private:
    struct sigaction previousInt_ {};
    struct sigaction previousTerm_ {};
};

// A data folder of its own for a play that was given none, so that a
// walkthrough always starts a new game and never touches a real save.
class ScratchDataFolder {
public:
    // Makes the folder and makes it the data folder, or says why it could not.
    Outcome Make() {
        static int made = 0;
        path_ = fs::temp_directory_path() / ("keld-play-" + std::to_string(::getpid()) + "-" + std::to_string(++made));
        std::error_code ec;
        fs::remove_all(path_, ec);
        fs::create_directories(path_, ec);
        if (ec) {
            Outcome failed = Outcome::Failed("cannot make a data folder at '" + path_.string() + "': " + ec.message());
            path_.clear();
            return failed;
        }
        SetDataFolder(path_);
        return Outcome::Done();
    }
    ~ScratchDataFolder() {
        if (path_.empty()) return;
        SetDataFolder({});
        std::error_code ec;
        fs::remove_all(path_, ec);
    }

private:
    fs::path path_;
};

class PlaySession {
public:
    PlaySession(const PlayOptions& options, std::ostream& out)
        : options_(options), out_(out), transcript_([this](const std::string& line) { Line(line); }) {}

    ~PlaySession() {
        SetLogListener({});
        engine_.reset();
    }

    // Makes the engine and loads the scene, or says why the scene cannot be loaded.
    Outcome Start() {
        // Each play starts from the files, not from what an earlier play in
        // the same program left in memory.
        Resources::ClearCache();
        PlayerPrefs::Reload();
        SaveFile::DropCache();

        SetLogListener([this](const LogLine& line) { OnLog(line); });
        transcript_.ListenToAnnouncements();
        transcript_.ListenToSaves();

        engine_ = std::make_unique<Engine>();
        Content::Install(*engine_);
        engine_->random().InitState(options_.session.seed);
        fps_ = options_.session.fps;
        dt_ = 1.0f / static_cast<float>(fps_);
        if (!engine_->LoadScene(options_.scene)) {
            if (!lastError_.empty()) return Outcome::Failed(lastError_);
            return Outcome::Failed("scene '" + options_.scene + "' couldn't be loaded");
        }
        transcript_.Poll();
        return Outcome::Done();
    }

    bool over() const { return over_; }
    // A line of the runner's own.
    void Say(const std::string& text) { Line(text); }

    // Runs one command, or says why it cannot run now. A command is echoed
    // once it is known to run: a refused one leaves no line.
    Outcome Run(const PlayStep& step) {
        if (over_) return Outcome::Done();
        HeadsetScript& headset = Headset::Script();
        const std::string echo = "> " + step.text;
        switch (step.verb) {
            case PlayVerb::AimHead:
            case PlayVerb::AimRemote:
                if (Outcome aimed = Aim(step.verb == PlayVerb::AimRemote, step.object); !aimed.ok) return aimed;
                Line(echo);
                Frames(1);
                return Outcome::Done();
            case PlayVerb::Press:
                Line(echo);
                headset.Press(step.button);
                if (step.button == HeadsetButton::PadClick) Input::Script().Press(kPadMouse);
                FramesOfPress(step.button);
                return Outcome::Done();
            case PlayVerb::Release:
                Line(echo);
                headset.Release(step.button);
                if (step.button == HeadsetButton::PadClick) Input::Script().Release(kPadMouse);
                Frames(1);
                return Outcome::Done();
            case PlayVerb::Click:
                Line(echo);
                headset.Click(step.button);
                if (step.button == HeadsetButton::PadClick) Input::Script().Click(kPadMouse);
                FramesOfPress(step.button);
                return Outcome::Done();
            case PlayVerb::Hold:
                Line(echo);
                headset.Press(step.button);
                Frames(std::max<long long>(1, FramesFor(step.seconds)));
                headset.Release(step.button);
                Frames(1);
                return Outcome::Done();
            case PlayVerb::Drag:
                return Drag(step, echo);
            case PlayVerb::Stick:
                Line(echo);
                headset.SetStick(Vector2(step.x, step.y));
                Frames(1);
                return Outcome::Done();
            case PlayVerb::Touch:
                Line(echo);
                touch_ = Vector2(step.x, step.y);
                touching_ = true;
                headset.Touch(touch_);
                Frames(1);
                return Outcome::Done();
            case PlayVerb::Lift:
                Line(echo);
                touching_ = false;
                headset.Lift();
                Frames(1);
                return Outcome::Done();
            case PlayVerb::Swipe:
                Line(echo);
                Swipe(step);
                return Outcome::Done();
            case PlayVerb::Nod:
            case PlayVerb::Pitch:
                Line(echo);
                TurnHead(step);
                return Outcome::Done();
            case PlayVerb::Wait:
                Line(echo);
                Frames(FramesFor(step.seconds));
                return Outcome::Done();
            case PlayVerb::Fps:
                Line(echo);
                fps_ = step.fps;
                dt_ = 1.0f / static_cast<float>(fps_);
                return Outcome::Done();
            case PlayVerb::HeadsetOff:
                Line(echo);
                headset.RemoveHeadset();
                Frames(1);
                return Outcome::Done();
            case PlayVerb::HeadsetOn:
                Line(echo);
                headset.PutOnHeadset();
                Frames(1);
                return Outcome::Done();
            case PlayVerb::Pause:
                if (paused_) return Outcome::Failed("the application is paused already");
                Line(echo);
                paused_ = true;
                engine_->Pause(true);
                Line("Application paused");
                transcript_.Poll();
                return Outcome::Done();
            case PlayVerb::Resume:
                if (!paused_) return Outcome::Failed("the application is not paused");
                Line(echo);
                paused_ = false;
                engine_->Pause(false);
                Line("Application resumed");
                transcript_.Poll();
                return Outcome::Done();
            case PlayVerb::Quit:
                Line(echo);
                Quit();
                return Outcome::Done();
        }
        return Outcome::Done();
    }

    // Ends the play (an application quit, unless there was one) and prints the summary.
    void Finish() {
        if (!over_) Quit();
        const std::string scene = engine_->activeScene().name();
        endTime_ = engine_->time();
        engine_.reset();     // unloading may save or log; that goes before the summary
        transcript_.Poll();  // the saves of the unload
        Line("Played '" + scene + "' for " + FormatSeconds(endTime_) + " s: " + std::to_string(frames_) +
             " frames at " + std::to_string(options_.session.fps) + " fps" +
             (fps_ != options_.session.fps ? " (" + std::to_string(fps_) + " at the end)" : std::string()) + ", seed " +
             std::to_string(options_.session.seed) + "; " + std::to_string(warnings_) + " warnings, " +
             std::to_string(errors_) + " errors");
    }

private:
    // The frame of a press. At the prompt, a press that left no line is
    // explained when the reason is plain.
    void FramesOfPress(HeadsetButton button) {
        const long long before = linesSaid_;
        const Ref<BaseInputModule> module = ModuleInCharge();
        const bool blocked = !module;
        Frames(1);
        if (!options_.interactive || paused_ || over_ || linesSaid_ != before) return;
        if (const std::string why = IdlePressReason(button, module, blocked); !why.empty())
            Line("Press did nothing: " + why);
    }

    // The input module that reads the presses of the next frame; null when input is blocked.
    static BaseInputModule* ModuleInCharge() {
        EventSystem* events = EventSystem::current();
        BaseInputModule* module = events ? events->currentInputModule() : nullptr;
        return module && module->isActiveAndEnabled() ? module : nullptr;
    }

    // Why a press of `button` in the frame just run could reach nothing
    // (`blocked`: no input module read it); empty when it may have.
    static std::string IdlePressReason(HeadsetButton button, const Ref<BaseInputModule>& module, bool blocked) {
        if (button == HeadsetButton::PadClick) return "";  // the pad's click is the engine's primary click, not the pointer's
        if (blocked) return "input is blocked (no event system takes the pointer)";
        auto* pointer = dynamic_cast<PointerRayModule*>(module.get());
        if (!pointer) return "";
        if (button != pointer->joyPadClickButton)
            return std::string("the pointer clicks with '") +
                   (pointer->joyPadClickButton == HeadsetButton::Trigger ? "trigger" : "one") + "' now";
        const RaycastResult& hit = pointer->GetPointerData().pointerCurrentRaycast;
        GameObject* target = hit.isValid() ? hit.gameObject.get() : nullptr;
        if (!target) return "nothing under the pointer";
        if (!TakesPress(target)) return "'" + PathOf(target) + "' under the pointer takes no press";
        if (const float d = DistanceFromPlayer(target); d > kPressReach)
            return "'" + PathOf(target) + "' is out of reach (" + FormatDistance(d) + " from the player; a press "
                   "reaches " + FormatDistance(kPressReach) + ")";
        return "";
    }

public:
    // What can be clicked now, nearest to the player first: active objects
    // that a pointer ray can hit and that take a press.
    void ListTargets(std::ostream& to) const {
        std::vector<std::pair<float, std::string>> targets;
        for (GameObject* go : engine_->activeScene().AllObjects()) {
            if (!go->activeInHierarchy() || go->layer == Physics::IgnoreRaycastLayer || !TakesPress(go)) continue;
            const Collider* collider = go->GetComponent<Collider>();
            const Graphic* graphic = go->GetComponent<Graphic>();
            const bool hittable = (collider && collider->isActive()) ||
                                  (graphic && graphic->isActiveAndEnabled() && graphic->raycastTarget);
            if (hittable) targets.emplace_back(DistanceFromPlayer(go), PathOf(go));
        }
        std::sort(targets.begin(), targets.end());
        if (targets.empty()) {
            to << "Nothing can be clicked now.\n";
            return;
        }
        to << "Can be clicked now (distance from the player; most things take a press within "
           << FormatDistance(kPressReach) << "):\n";
        for (const auto& [distance, path] : targets) {
            std::string shown = FormatDistance(distance);
            to << std::string(shown.size() < 7 ? 7 - shown.size() : 0, ' ') << shown << "  " << OneLine(path) << '\n';
        }
    }

private:
    static bool TakesPress(GameObject* go) {
        return ExecuteEvents::GetEventHandler(go, EventTriggerType::PointerDown) ||
               ExecuteEvents::GetEventHandler(go, EventTriggerType::PointerClick);
    }
    // The name `aim` takes: the path from the scene's root.
    static std::string PathOf(const GameObject* go) {
        std::string path = go->name;
        for (const Transform* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name + "/" + path;
        return path;
    }
    // From the player rig, as the objects measure their reach.
    static float DistanceFromPlayer(GameObject* go) {
        GameObject* rig = GameObject::FindWithTag("Player");
        return rig ? Distance(AimPoint(go), rig->transform()->position()) : 0.0f;
    }
    static std::string FormatDistance(float d) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(d));
        return buf;
    }

    void Line(const std::string& text) {
        ++linesSaid_;
        const double t = Engine::HasCurrent() ? Engine::Current().time() : endTime_;
        out_ << TimeStamp(t) << OneLine(text) << '\n';
        out_.flush();
    }

    void OnLog(const LogLine& line) {
        if (line.level == LogLevel::Warning) ++warnings_;
        if (line.level == LogLevel::Error) {
            ++errors_;
            lastError_ = line.text;
        }
        if (line.level == LogLevel::Error)
            Line("error: " + line.text);
        else if (options_.allLog)
            Line((line.level == LogLevel::Warning ? "warning: " : "log: ") + line.text);
    }

    long long FramesFor(double seconds) const { return std::llround(seconds * fps_); }

    // Steps `count` frames, reporting after each; none while the application is paused.
    void Frames(long long count) {
        if (paused_) {
            transcript_.Poll();
            return;
        }
        for (long long i = 0; i < count && !over_ && !Interrupted(); ++i) {
            engine_->Step(dt_);
            ++frames_;
            transcript_.Poll();
            if (engine_->quitRequested()) {  // the game quit by itself
                Line("Application quit");
                over_ = true;
            }
        }
        if (count == 0) transcript_.Poll();
    }

    void Quit() {
        engine_->Quit();
        Line("Application quit");
        transcript_.Poll();
        over_ = true;
    }

    // Where the head or the remote must be to aim at an object: the head's
    // local rotation, or the remote's local position and rotation.
    struct AimPose {
        bool remote = false;
        Vector3 position{0.0f};
        Quaternion rotation = kIdentityRotation;
    };

    Outcome Aim(bool remote, const std::string& name) {
        AimFound found = FindAim(remote, name);
        if (!found.pose) return Outcome::Failed(std::move(found.error));
        Apply(*found.pose);
        return Outcome::Done();
    }

    // The pose that aims at `name`, or why there is none.
    struct AimFound {
        std::optional<AimPose> pose;
        std::string error;
    };
    static AimFound Refused(std::string why) { return {std::nullopt, std::move(why)}; }

    AimFound FindAim(bool remote, const std::string& name) {
        GameObject* target = GameObject::Find(name);
        if (!target)
            return Refused("there is no active object '" + name + "' in scene '" + engine_->activeScene().name() + "'");
        PointerRayModule* pointer = FindObjectOfType<PointerRayModule>(true);
        if (!pointer)
            return Refused("scene '" + engine_->activeScene().name() + "' has no PointerRayModule to aim with");
        const Vector3 point = AimPoint(target);
        Transform* eye = pointer->rayTransform.get();
        AimPose pose;
        pose.remote = remote;

        if (!remote) {
            if (!eye) return Refused("the pointer has no rayTransform, so the head cannot aim");
            const Vector3 direction = point - eye->position();
            if (Magnitude(direction) < 1e-5f)
                return Refused("'" + name + "' is where the head is; there is no way to look at it");
            Transform* parent = eye->parent();
            const Quaternion world = LookRotation(direction);
            pose.position = eye->localPosition;
            pose.rotation = parent ? Inverse(parent->rotation()) * world : world;
            return {pose, {}};
        }

        Transform* space = pointer->trackingSpace.get();
        if (SceneManager::GetActiveScene().name() == "Tolvanir" && MeteoritePuzzle::Instance &&
            MeteoritePuzzle::Instance->insideCannon && pointer->trackingSpaceCannon)
            space = pointer->trackingSpaceCannon.get();
        if (!space) return Refused("the pointer has no trackingSpace, so a remote cannot aim");
        // The remote is held where the camera is, in the tracking space.
        const Vector3 from = eye ? eye->position() : space->position();
        const glm::mat4 toLocal = glm::inverse(space->localToWorldMatrix());
        const Vector3 localDirection = Vector3(toLocal * glm::vec4(point - from, 0.0f));
        if (Magnitude(localDirection) < 1e-5f)
            return Refused("'" + name + "' is where the remote is; there is no way to point at it");
        pose.position = Vector3(toLocal * glm::vec4(from, 1.0f));
        pose.rotation = LookRotation(localDirection);
        return {pose, {}};
    }

    void Apply(const AimPose& pose) {
        HeadsetScript& headset = Headset::Script();
        if (pose.remote) {
            headset.Connect(kRemote);
            headset.SetRemotePose(kRemote, pose.position, pose.rotation);
            return;
        }
        // The head stays where the camera is and turns; a camera that no
        // head driver moves is turned here, as the headset's tracking would.
        headset.SetHeadPose(pose.position, pose.rotation);
        if (PointerRayModule* pointer = FindObjectOfType<PointerRayModule>(true); pointer && pointer->rayTransform)
            pointer->rayTransform->localRotation = pose.rotation;
    }

    // Presses the clicking button where the pointer aims, turns the pointer
    // (the remote once one is connected, else the head) to `name` in even
    // steps a frame, and releases there.
    Outcome Drag(const PlayStep& step, const std::string& echo) {
        PointerRayModule* pointer = FindObjectOfType<PointerRayModule>(true);
        const bool remote = pointer && pointer->trackingSpace &&
                            HasAny(HeadsetInput::GetConnectedControllers() & HeadsetController::Remotes);
        AimFound found = FindAim(remote, step.object);
        if (!found.pose) return Outcome::Failed(std::move(found.error));
        const AimPose to = *found.pose;
        AimPose from = to;
        if (remote) {
            from.position = HeadsetInput::GetLocalControllerPosition(kRemote);
            from.rotation = HeadsetInput::GetLocalControllerRotation(kRemote);
        } else {
            from.rotation = pointer->rayTransform->localRotation;
        }
        Line(echo);
        HeadsetScript& headset = Headset::Script();
        const HeadsetButton button = remote ? HeadsetButton::Trigger : HeadsetButton::One;
        headset.Press(button);
        Frames(1);
        const long long steps = std::max<long long>(1, FramesFor(step.seconds));
        for (long long i = 1; i <= steps && !over_; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            AimPose at = to;
            at.position = Lerp(from.position, to.position, t);
            at.rotation = Slerp(from.rotation, to.rotation, t);
            Apply(at);
            Frames(1);
        }
        headset.Release(button);
        Frames(1);
        return Outcome::Done();
    }

    // Tilts the head along timed pitch samples (a nod: level, down, level),
    // a frame at a time, and one frame more to show the last sample. A camera
    // that no head driver moves is turned here, as for `aim head`.
    void TurnHead(const PlayStep& step) {
        const auto s = static_cast<float>(step.seconds);
        std::vector<HeadPitchSample> samples;
        if (step.verb == PlayVerb::Nod)
            samples = {{0.0f, 0.0f}, {s / 2.0f, kNodDegrees}, {s, 0.0f}};
        else
            samples = {{s, step.x}};
        Headset::Script().ScriptHeadPitch(std::move(samples));
        PointerRayModule* pointer = FindObjectOfType<PointerRayModule>(true);
        Transform* eye = pointer ? pointer->rayTransform.get() : nullptr;
        const bool driven = eye && eye->gameObject()->GetComponent<HeadPoseDriver>();
        const long long frames = std::max<long long>(1, FramesFor(step.seconds)) + 1;
        for (long long i = 0; i < frames && !over_; ++i) {
            Frames(1);
            if (eye && !driven && Alive(eye)) eye->localRotation = Headset::headRotation();
        }
    }

    // Moves the finger on the touch pad by (dx, dy) in even steps a frame,
    // from where it is (putting it down at 0 0 first when it is off), then lifts it.
    void Swipe(const PlayStep& step) {
        HeadsetScript& headset = Headset::Script();
        if (!touching_) {
            touch_ = Vector2(0.0f);
            headset.Touch(touch_);
            Frames(1);
        }
        const Vector2 from = touch_;
        const long long steps = std::max<long long>(1, FramesFor(step.seconds));
        for (long long i = 1; i <= steps && !over_; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            touch_ = from + Vector2(step.x, step.y) * t;
            headset.Touch(touch_);
            Frames(1);
        }
        headset.Lift();
        touching_ = false;
        Frames(1);
    }

    const PlayOptions& options_;
    std::ostream& out_;
    Transcript transcript_;
    std::unique_ptr<Engine> engine_;
    float dt_ = 1.0f / 72.0f;
    int fps_ = 72;  // the frame rate of dt_
    bool touching_ = false;  // a finger is on the touch pad, at touch_
    Vector2 touch_{0.0f};
    long long frames_ = 0;
    bool paused_ = false;
    bool over_ = false;
    double endTime_ = 0.0;
    int warnings_ = 0, errors_ = 0;
    long long linesSaid_ = 0;
    std::string lastError_;
};

std::vector<cli::OptionSpec> PlayOptionSpecs() {
    std::vector<cli::OptionSpec> specs{
        {"script", "FILE", "play this walkthrough instead of the scene's own"},
        {"interactive", "", "read the commands from standard input, at a prompt"},
        {"scene", "NAME", "the content scene to play (default Quarnel)"},
        {"log", "", "print every engine log line, not only the errors"},
    };
    for (auto& s : SessionOptionSpecs()) {
        if (s.name == "data-dir")
            s.help = "folder for saves, preferences and analytics (default: $KELD_DATA_DIR, else a fresh "
                     "folder removed afterwards)";
        specs.push_back(std::move(s));
    }
    specs.push_back({"help", "", "show this help"});
    return specs;
}

// A line of the prompt as one of its own commands ("help", "list"): the
// line in lower case without outer blanks.
std::string PromptCommand(const std::string& line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    const std::size_t last = line.find_last_not_of(" \t\r");
    return Lower(line.substr(first, last - first + 1));
}

// A file's text whole, or the system's error number when it cannot be read
// (a folder gives "Is a directory").
struct TextRead {
    std::optional<std::string> text;
    int errorNumber = 0;
};

TextRead ReadText(const fs::path& path) {
    TextRead read;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        read.errorNumber = errno;
        return read;
    }
    std::string data;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            read.errorNumber = errno;
            ::close(fd);
            return read;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    read.text = std::move(data);
    return read;
}

}  // namespace

fs::path WalkthroughPath(const std::string& scene) {
    return Content::Root() / "walkthroughs" / (Lower(scene) + ".txt");
}

std::string CommandsHelp() {
    return "  aim head NAME        look at the object NAME (a name or a path \"Parent/Child\")\n"
           "  aim remote NAME      connect a remote and point it at NAME; the pointer then comes from it\n"
           "  press BUTTON         BUTTON: trigger (the remote's click) or one (the headset's click)\n"
           "  release BUTTON\n"
           "  click BUTTON         press and release in one frame\n"
           "  hold left S          hold the pad left (or right) for S seconds\n"
           "  nod [S]              nod once (level, 60 degrees down, level) over S seconds, 0.6 unless given\n"
           "  pitch DEG [S]        tilt the head to DEG degrees (down positive) over S seconds\n"
           "  drag NAME [S]        press, turn the pointer to NAME over S seconds (0.5), release\n"
           "  stick X Y            set the second stick (each axis -1 to 1; it stays until set again)\n"
           "  touch X Y            put the finger on the touch pad at X Y, or move it there\n"
           "  lift                 take the finger off the touch pad\n"
           "  swipe DX DY [S]      move the finger by DX DY over S seconds (0.25), then lift it\n"
           "  wait S               let S seconds of game time pass\n"
           "  fps N                run the frames from here on at N per second (1 to 1000)\n"
           "  headset off | on     take the headset off, put it back on\n"
           "  pause | resume       pause and resume the application (no frames run while paused)\n"
           "  quit                 quit the application and end the play\n"
           "Every command but wait, fps, pause, resume and quit runs one frame, in which the game sees it.\n"
           "At the prompt only:\n"
           "  help                 these commands\n"
           "  list                 what can be clicked now: active objects that take a press, nearest first\n";
}

std::string PlayHelp() {
    return "Usage: keld play [options]\n"
           "Plays a content scene without a headset: the commands of a walkthrough (the scene's own,\n"
           "content/walkthroughs/<scene>.txt, unless --script is given) or of a person at a prompt\n"
           "drive the headset, and a transcript of what the player sees is printed, stamped with game\n"
           "time. The same script, seed and starting data give the same transcript.\n"
           "\n"
           "Commands, one a line ('#' starts a comment):\n" +
           CommandsHelp() +
           "\n"
           "Options:\n" +
           cli::OptionsHelp(PlayOptionSpecs()) +
           "\n"
           "Exit status: 0 when the play ran to its end, 1 when the scene or its walkthrough could not be\n"
           "loaded, 2 for a wrong command line, an unusable data folder, a script that cannot be read or a\n"
           "bad script line (reported as FILE:LINE: reason; the play then quits, which saves), 130 or 143\n"
           "when SIGINT (Ctrl-C) or SIGTERM ended the play, as a quit would.\n";
}

int PlayCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    InterruptHandlers handlers;
    return RunPlay(args, std::cin, out, err);
}

int RunPlay(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    auto usage = [&err](const std::string& why) {
        err << "keld play: " << why << " (see 'keld play --help')\n";
        return cli::kExitUsage;
    };
    cli::ParseResult read = cli::Parse(args, PlayOptionSpecs());
    if (!read.ok) return usage(read.error);
    cli::ParsedArgs parsed = std::move(read.args);
    if (parsed.Has("help")) {
        out << PlayHelp();
        return cli::kExitOk;
    }
    if (!parsed.positional.empty())
        return usage("takes no arguments, only options; got '" + parsed.positional[0] + "'");

    PlayOptions options;
    if (const std::string* s = parsed.Value("scene")) {
        if (s->empty()) return usage("--scene needs a scene name");
        options.scene = *s;
    }
    if (const std::string* s = parsed.Value("script")) {
        if (s->empty()) return usage("--script needs a file");
        options.script = *s;
    }
    options.interactive = parsed.Has("interactive");
    options.allLog = parsed.Has("log");
    if (options.interactive && !options.script.empty()) return usage("--script and --interactive exclude each other");
    SessionOptionsRead session = ReadSessionOptions(parsed);
    if (!session.options) return usage(session.error);
    options.session = std::move(*session.options);
    if (Outcome applied = ApplySessionOptions(options.session); !applied.ok) return usage(applied.error);
    return Play(options, in, out, err);
}

int Play(const PlayOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
    // The script is read whole before anything runs, so a bad line stops the play before it starts.
    std::vector<PlayStep> steps;
    std::string label;
    if (!options.interactive) {
        const bool own = options.script.empty();
        if (own && !Content::HasScene(options.scene)) {
            err << "keld play: no such scene '" << OneLine(options.scene) << "' ("
                << OneLine((Content::Root() / "scenes" / (options.scene + ".json")).string()) << ")\n";
            return cli::kExitContent;
        }
        const fs::path path = own ? WalkthroughPath(options.scene) : fs::path(options.script);
        label = OneLine(path.string());
        const TextRead read = ReadText(path);
        if (!read.text) {
            if (own && read.errorNumber == ENOENT) {
                err << "keld play: scene '" << options.scene << "' has no walkthrough (" << label
                    << "); give one with --script FILE, or play with --interactive\n";
                return cli::kExitContent;
            }
            err << "keld play: cannot read the script '" << label << "': " << std::strerror(read.errorNumber) << '\n';
            return cli::kExitUsage;
        }
        PlayScriptResult script = ParsePlayScript(*read.text);
        if (!script.ok) {
            err << label << ":" << script.errorLine << ": " << OneLine(script.error) << '\n';
            return cli::kExitUsage;
        }
        steps = std::move(script.steps);
    }

    std::optional<ScratchDataFolder> scratch;
    if (options.session.dataDir.empty() && DataFolderFromEnvironment().empty()) {
        scratch.emplace();
        if (Outcome made = scratch->Make(); !made.ok) {
            err << "keld play: " << made.error << '\n';
            return cli::kExitContent;
        }
    }

    try {
        PlaySession session(options, out);
        if (Outcome started = session.Start(); !started.ok) {
            err << "keld play: " << OneLine(started.error) << '\n';
            return cli::kExitContent;
        }
        int exit = cli::kExitOk;
        if (!options.interactive) {
            for (const PlayStep& step : steps) {
                if (session.over() || Interrupted()) break;
                if (Outcome ran = session.Run(step); !ran.ok) {
                    // The play ends there as the application quitting would, which saves.
                    err << label << ":" << step.line << ": " << OneLine(ran.error) << '\n';
                    exit = cli::kExitUsage;
                    break;
                }
            }
        } else {
            err << "Commands as in a walkthrough; 'help' lists them, 'list' what can be clicked now; 'quit' or "
                   "the end of input ends.\n";
            LineReader reader(in, err);
            int number = 0;
            std::string text;
            while (!session.over() && !Interrupted()) {
                if (!reader.Read("> ", text)) {
                    err << '\n';
                    break;
                }
                ++number;
                const std::string command = PromptCommand(text);
                if (command == "help") {
                    err << CommandsHelp();
                    continue;
                }
                if (command == "list") {
                    session.ListTargets(err);
                    continue;
                }
                PlayLineResult parsed = ParsePlayLine(text, number);
                const Outcome ran = !parsed.ok   ? Outcome::Failed(std::move(parsed.error))
                                    : parsed.step ? session.Run(*parsed.step)
                                                  : Outcome::Done();
                if (!ran.ok) err << "<stdin>:" << number << ": " << OneLine(ran.error) << '\n';
            }
        }
        if (const int signal = Interrupted()) {
            session.Say("Interrupted by " + SignalName(signal));
            exit = 128 + signal;
        }
        session.Finish();
        return exit;
    } catch (const std::exception& e) {
        err << "keld play: the play failed: " << e.what() << '\n';
        return cli::kExitContent;
    }
}

}  // namespace keld::app
