/*
 * A table ties each destination's button name to member pointers for its wall, button and label,
 * and both the name lookup and the button refresh run from it. Whether a wall was touched lives in
 * the preferences, so Start, the manager and the level-of-detail copy all ask IsTouched. Touched
 * saves that state before it has the manager refresh the buttons. A button press goes through
 * Teleport, which checks the destination, to the Jump coroutine, which holds input off while the
 * player is moved.
 */
#include "frame/teleport_wall.h"

#include <array>

#include "frame/game_controller.h"
#include "frame/lod_collisions.h"
#include "frame/vr_waypoint1.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace keld {

namespace {

// Saved preferences hold this text, so changing it would make walls already touched count as
// untouched.
constexpr std::string_view kTouched = "touched";

// One destination: the wall, its button and label on every wall, and the label's text.
struct Destination {
    // Compared with the name of the pressed button's object, so renaming that object in a scene
    // breaks its jump.
    const char* buttonName;
    // This one is applied to the manager, the next two to whichever wall's panel is being filled
    // or changed.
    Ref<TeleportWall> TeleportWallManager::*wall;
    Ref<Button> TeleportWall::*button;
    Ref<Text> TeleportWall::*text;
    const char* label;
};

// A further destination needs a wall field in the manager, and a button and a text field in
// TeleportWall, besides its row here.
constexpr std::array<Destination, 4> kDestinations{{
    {"HotAreaButton", &TeleportWallManager::hotWall, &TeleportWall::hotButton, &TeleportWall::hotText, "Hot Stones"},
    {"DirazedButton", &TeleportWallManager::dirazedWall, &TeleportWall::dirazedButton, &TeleportWall::dirazedText,
     "Hostage"},
    {"FountainButton", &TeleportWallManager::fountainWall, &TeleportWall::fountainButton, &TeleportWall::fountainText,
     "Fountain"},
    {"DarkAreaButton", &TeleportWallManager::darkWall, &TeleportWall::darkButton, &TeleportWall::darkText,
     "Dark Area"},
}};

// The match is exact. The result points into the constant table, so it stays valid; an unknown
// name gives null.
const Destination* FindDestination(std::string_view buttonName) {
    for (const Destination& d : kDestinations)
        if (buttonName == d.buttonName) return &d;
    return nullptr;
}

// Goes by child order, so reordering the children moves the wrong object. Null when there are too
// few.
Transform* Stone(const Behaviour& owner, int index) {
    Transform* t = owner.transform();
    return index < t->childCount() ? t->GetChild(index) : nullptr;
}

}  // namespace

// ---- TeleportWall

bool TeleportWall::IsTouched() const { return !saveName.empty() && PlayerPrefs::GetString(saveName) == kTouched; }

// A wall touched in an earlier run gets its stone put aside at once, without the slide.
void TeleportWall::Start() {
    if (!IsTouched()) return;
    if (Transform* stone = Stone(*this, 1))
        stone->localPosition = outsideWallTouchedPosition;
    else
        WarnOnce(*this, "stone", "TeleportWall has no outer stone (child 1) to put aside");
}

void TeleportWall::Touched() {
    if (!gameController) {
        WarnOnce(*this, "hub", "TeleportWall has no gameController; the touch is ignored");
        return;
    }
    // 1. Only from close by, and silently otherwise.
    if (Distance(transform()->position(), gameController->transform()->position()) > kTouchReach) return;

    // 2. The first touch opens the wall for good.
    if (!IsTouched()) {
        // With no key IsTouched stays false, so the opening steps run again at the next touch.
        if (saveName.empty())
            WarnOnce(*this, "saveName", "TeleportWall has no saveName; its touch is not remembered");
        else
            PlayerPrefs::SetString(saveName, kTouched);
        PlayAnimationAudio("touched");
        // Must follow the save: the manager reads the preference back and skips walls that are not
        // touched.
        if (teleportWallManager) teleportWallManager->SetTeleportWallsButtons();
        // Slides to the same local position that Start sets, so a reload shows the stone where the
        // slide left it.
        if (Transform* stone = Stone(*this, 1))
            Tween::MoveTo(stone->gameObject(), {.to = outsideWallTouchedPosition,
                                                .time = kStoneSlideSeconds,
                                                .easeType = "easeoutquad",
                                                .isLocal = true});
    }

    // 3. The panel, until a jump or a click on any waypoint.
    if (canvas) canvas->SetActive(true);
    // A repeated touch adds no second listener, because Listen ignores a state it already has.
    Listen(true);
}

void TeleportWall::Teleport(Button* bt) {
    if (!bt || !bt->interactable) return;
    Teleport(bt->gameObject()->name);
}

void TeleportWall::Teleport(const std::string& location) {
    // The name is checked before pointer input goes off, so input is never left off for good.
    TeleportWall* destination = DestinationOf(location);
    // DestinationOf has already logged the reason.
    if (!destination) return;
    if (!destination->teleportWaypoint) {
        Warn(*this, "the wall for \"" + location + "\" has no teleportWaypoint; the jump is not made");
        return;
    }
    Listen(false);
    StartCoroutine(Jump(location));
    if (canvas) canvas->SetActive(false);
    Animator* animator = GetComponent<Animator>();
    if (!animator) animator = GetComponentInChildren<Animator>();
    if (animator) animator->SetTrigger("Teleport");
}

TeleportWall* TeleportWall::DestinationOf(const std::string& buttonName) const {
    const Destination* d = FindDestination(buttonName);
    if (!d) {
        Warn(*this, "no wall answers to the button \"" + buttonName + "\"; the jump is not made");
        return nullptr;
    }
    if (!teleportWallManager) {
        Warn(*this, "TeleportWall has no teleportWallManager; the jump is not made");
        return nullptr;
    }
    TeleportWall* wall = (teleportWallManager.get()->*(d->wall)).get();
    if (!wall) Warn(*this, "the wall manager has no wall for \"" + buttonName + "\"; the jump is not made");
    return wall;
}

// `location` is taken by value because the coroutine goes on after the caller's string may be
// gone.
Routine TeleportWall::Jump(std::string location) {
    // 1. No pointer input and no detail switching while the wall plays its jump.
    EventSystem* events = gameController ? gameController->eventSystem.get() : nullptr;
    if (events) events->SetEnabled(false);
    if (lodCollision) lodCollision->SetEnabled(false);
    co_yield WaitForSeconds(kJumpAnimationSeconds);

    // 2. The destination's waypoint, made ready to take the player.
    TeleportWall* destination = DestinationOf(location);
    // A destination lost during the wait leaves this null; the move is then skipped, but the last
    // step still gives input back.
    VRWaypoint1* waypoint = destination ? destination->teleportWaypoint.get() : nullptr;
    if (waypoint) {
        waypoint->gameObject()->SetActive(true);
        if (gameController) gameController->activeWaypoints.emplace_back(waypoint->gameObject());
        waypoint->pointerEnter = false;
        // A budget with nothing left counts as spent, so it is filled before the waypoint gets its
        // next frame.
        waypoint->budget.Refill();
    }
    // Lets a frame pass between switching the waypoint on and moving the player to it.
    co_yield nullptr;

    // 3. Always a jump: in glide mode the preference is set for this move only.
    if (waypoint) {
        waypoint->DisableVisuals();
        const Vector3 to = waypoint->transform()->position();
        // An unset preference also counts as glide mode. The last argument is true just when the
        // preference was changed here.
        if (PlayerPrefs::GetString("teleport") != "true") {
            PlayerPrefs::SetString("teleport", "true");
            co_yield waypoint->MovePlayerTo(to, 0.0f, true);
        } else {
            co_yield waypoint->MovePlayerTo(to, 0.0f, false);
        }
    }

    // 4.
    if (collider) collider->SetEnabled(true);
    // Fetched again, since the event system may have changed or gone during the waits above.
    events = gameController ? gameController->eventSystem.get() : nullptr;
    if (events) events->SetEnabled(true);
    if (lodCollision) lodCollision->SetEnabled(true);
    // Comes last because it switches off the object this coroutine belongs to; input and detail
    // switching must be back on by then.
    gameObject()->SetActive(false);
}

// An unknown name still stops the running sound and then plays nothing.
void TeleportWall::PlayAnimationAudio(const std::string& clip) {
    if (!audioSource) return;
    audioSource->Stop();
    if (clip == "touched")
        audioSource->clip = touchedClip;
    else if (clip == "teleport")
        audioSource->clip = teleportClip;
    else
        return;
    audioSource->Play();
}

// Also runs as the click listener itself, so it takes itself off onwaypointClick from inside that
// call.
void TeleportWall::DisableUI() {
    if (canvas) canvas->SetActive(false);
    Listen(false);
}

void TeleportWall::Listen(bool on) {
    // listening_ mirrors the registration, so the disable and destroy steps can both call this and
    // the second does nothing.
    if (on == listening_) return;
    if (on)
        VRWaypoint1::onwaypointClick.Add(this, &TeleportWall::DisableUI);
    else
        VRWaypoint1::onwaypointClick.Remove(this, &TeleportWall::DisableUI);
    listening_ = on;
}

void TeleportWall::OnDisable() { Listen(false); }
void TeleportWall::OnDestroy() { Listen(false); }

// ---- TeleportWallManager

void TeleportWallManager::OnEnable() { SetTeleportWallsButtons(); }

// Example: with only the hot wall touched, hotButton on the other three walls becomes interactable
// and reads "Hot Stones", while the hot wall's own hotButton is left alone. Nothing is switched
// back off, so repeated calls are harmless.
void TeleportWallManager::SetTeleportWallsButtons() {
    for (const Destination& d : kDestinations) {
        const TeleportWall* touched = (this->*(d.wall)).get();
        if (!touched || !touched->IsTouched()) continue;
        for (const Destination& other : kDestinations) {
            TeleportWall* wall = (this->*(other.wall)).get();
            if (!wall || wall == touched) continue;
            if (Button* button = (wall->*(d.button)).get()) button->interactable = true;
            if (Text* text = (wall->*(d.text)).get()) text->text = d.label;
        }
    }
}

// ---- TeleportWallLOD

void TeleportWallLOD::OnEnable() {
    // Checked at each enable, so a copy switched on after the touch shows the stone aside too.
    if (!teleportWall || !teleportWall->IsTouched()) return;
    if (Transform* stone = Stone(*this, 0)) stone->localPosition = teleportWall->outsideWallTouchedPosition;
}

// Teleport has two overloads, so the cast picks the one taking a Button.
KELD_REGISTER(TeleportWall, Behaviour)
    .Field("gameController", &TeleportWall::gameController)
    .Field("teleportWallManager", &TeleportWall::teleportWallManager)
    .Field("collider", &TeleportWall::collider)
    .Field("teleportWaypoint", &TeleportWall::teleportWaypoint)
    .Field("touchedClip", &TeleportWall::touchedClip)
    .Field("teleportClip", &TeleportWall::teleportClip)
    .Field("audioSource", &TeleportWall::audioSource)
    .Field("saveName", &TeleportWall::saveName)
    .Field("outsideWallTouchedPosition", &TeleportWall::outsideWallTouchedPosition)
    .Field("canvas", &TeleportWall::canvas)
    .Field("hotButton", &TeleportWall::hotButton)
    .Field("dirazedButton", &TeleportWall::dirazedButton)
    .Field("fountainButton", &TeleportWall::fountainButton)
    .Field("darkButton", &TeleportWall::darkButton)
    .Field("hotText", &TeleportWall::hotText)
    .Field("dirazedText", &TeleportWall::dirazedText)
    .Field("fountainText", &TeleportWall::fountainText)
    .Field("darkText", &TeleportWall::darkText)
    .Field("lodCollision", &TeleportWall::lodCollision)
    .Method("Touched", &TeleportWall::Touched)
    .Method("Teleport", static_cast<void (TeleportWall::*)(Button*)>(&TeleportWall::Teleport))
    .Method("PlayAnimationAudio", &TeleportWall::PlayAnimationAudio)
    .Method("DisableUI", &TeleportWall::DisableUI);

KELD_REGISTER(TeleportWallManager, Behaviour)
    .Field("hotWall", &TeleportWallManager::hotWall)
    .Field("dirazedWall", &TeleportWallManager::dirazedWall)
    .Field("fountainWall", &TeleportWallManager::fountainWall)
    .Field("darkWall", &TeleportWallManager::darkWall)
    .Method("SetTeleportWallsButtons", &TeleportWallManager::SetTeleportWallsButtons);

KELD_REGISTER(TeleportWallLOD, Behaviour).Field("teleportWall", &TeleportWallLOD::teleportWall);

}  // namespace keld
