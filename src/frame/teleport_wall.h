#pragma once
// Fast-travel walls: one wall in each hub area. A touch from close by slides
// the wall's outer stone aside for good (preference `saveName` = "touched")
// and opens its panel; every other touched wall then offers a button there
// that jumps the player to that wall's waypoint.
//
// The panel's close listener on VRWaypoint1::onwaypointClick is held at most
// once and dropped on every way out: the close itself, a jump, and the
// wall's disable and destroy steps.
#include <string>

#include "platform/audio.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class Button;
class Collider;
class GameController;
class LODCollisions;
class Text;
class TeleportWallManager;
class VRWaypoint1;

class TeleportWall : public Behaviour {
public:
    static constexpr float kTouchReach = 6.0f;
    static constexpr float kJumpAnimationSeconds = 3.2f;
    static constexpr float kStoneSlideSeconds = 1.0f;

    Ref<GameController> gameController;
    Ref<TeleportWallManager> teleportWallManager;
    Ref<Collider> collider;  // the wall's clickable collider, enabled again after a jump
    Ref<VRWaypoint1> teleportWaypoint;  // where a jump to this wall arrives
    AudioClipRef touchedClip;
    AudioClipRef teleportClip;
    Ref<AudioSource> audioSource;
    std::string saveName;  // preference key; "touched" once the wall was touched
    Vector3 outsideWallTouchedPosition{0.28f, 0.0f, 0.0f};  // child 1's local position once touched
    Ref<GameObject> canvas;  // the button panel
    Ref<Button> hotButton;
    Ref<Button> dirazedButton;
    Ref<Button> fountainButton;
    Ref<Button> darkButton;
    Ref<Text> hotText;
    Ref<Text> dirazedText;
    Ref<Text> fountainText;
    Ref<Text> darkText;
    Ref<LODCollisions> lodCollision;  // paused during a jump

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

    bool IsTouched() const;
    void Touched();
    // A press on a destination button; ignored unless the button is interactable.
    void Teleport(Button* bt);
    // A jump by button name ("HotAreaButton", "DirazedButton", "FountainButton", "DarkAreaButton").
    void Teleport(const std::string& location);
    // "touched" plays `touchedClip`, "teleport" `teleportClip`; the running sound stops first.
    void PlayAnimationAudio(const std::string& clip);
    void DisableUI();

    bool closeListening() const { return listening_; }

private:
    Routine Jump(std::string location);
    TeleportWall* DestinationOf(const std::string& buttonName) const;
    void Listen(bool on);

    bool listening_ = false;
};

// Knows the four walls and labels their buttons.
class TeleportWallManager : public Behaviour {
public:
    Ref<TeleportWall> hotWall;
    Ref<TeleportWall> dirazedWall;
    Ref<TeleportWall> fountainWall;
    Ref<TeleportWall> darkWall;

    void OnEnable() override;
    // Each touched wall's button becomes interactable on the other three walls, with its label.
    void SetTeleportWallsButtons();
};

// On a wall's level-of-detail copy: puts the copy's stone (child 0) aside
// when the wall has been touched.
class TeleportWallLOD : public Behaviour {
public:
    Ref<TeleportWall> teleportWall;

    void OnEnable() override;
};

}  // namespace keld
