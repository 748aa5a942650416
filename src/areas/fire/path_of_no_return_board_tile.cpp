/*
 * Carries the player onto a clicked board tile and animates the tile's lava and power object.
 * Interact sends a dry tile through BasicMoveToTile, which reports to the controller's
 * MovedToTile; a lava tile goes to MoveToLavaTileQuery, and a yes comes back as MoveToLava. Offers
 * are toggles shared with the controller: the clicked tile takes back its own and the controller
 * the rest. The power object grows, then idles, under the handle powerSequence_ until
 * SteppedOnPowerTile ends it.
 */
#include "areas/fire/path_of_no_return_board_tile.h"

#include "areas/fire/path_of_no_return_controller.h"
#include "frame/game_controller.h"
#include "frame/vr_camera_fade.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/tween.h"

namespace keld {
namespace {

// Serves as both the fade's length and the wait before the player is moved, so the jump happens
// once the view has faded out.
constexpr float kFadeSeconds = 0.5f;
const Vector3 kAboveTile{0.0f, 6.0f, 0.0f};

void Fade(GameController* hub, bool in) {
    if (!hub || !hub->camFade) return;
    if (in)
        hub->camFade->FadeIn(kFadeSeconds, false, false);
    else
        hub->camFade->FadeOut(kFadeSeconds, false, false);
}

// A digit of the tile's name, or -1.
int Digit(const std::string& name, std::size_t at) {
    // The bounds test comes first, so a name that is too short gives -1 instead of a read past its
    // end.
    return at < name.size() && name[at] >= '0' && name[at] <= '9' ? name[at] - '0' : -1;
}

}  // namespace

void PathOfNoReturnBoardTile::Awake() {
    if (GameObject* p = GameObject::FindWithTag("Player")) {
        player = p->transform();
        gameScript = p->GetComponent<GameController>();
    }
    myAnim = GetComponent<Animator>();
    if (Transform* power = transform()->Find("PowerTile")) {
        powerObject = power;
        powerAnim = power->gameObject()->GetComponent<Animation>();
        if (auto* source = power->gameObject()->GetComponent<AudioSource>()) aud = source;
    }
    if (transform()->childCount() > 1) waypoint = transform()->GetChild(1)->gameObject();
    if (transform()->childCount() > 0) lava = transform()->GetChild(0)->gameObject();
    col = GetComponent<Collider>();

    const std::string& name = gameObject()->name;
    const int x = Digit(name, 0), y = Digit(name, 2);
    // A bad name only warns, and a missing digit counts as 0: "3,4" gives (3, 4), while "a,2"
    // warns and gives (0, 2).
    if (x < 0 || y < 0 || x > 5 || y > 5 || name.size() != 3 || name[1] != ',')
        Warn("PathOfNoReturnBoardTile", *this, "the tile's name \"" + name + "\" is not \"x,y\" with x and y from 0 to 5");
    boardPos = Vector2(static_cast<float>(std::max(x, 0)), static_cast<float>(std::max(y, 0)));
}

// The lava child's active flag is the only record of lava, so a tile without that child never
// counts as lava.
bool PathOfNoReturnBoardTile::IsLava() const { return lava && lava->activeSelf(); }

void PathOfNoReturnBoardTile::Interact() {
    PathOfNoReturnController* rules = PathOfNoReturnController::instance.get();
    // handlingInteraction stops a second click on this tile, and JumpUnderWay stops a click on
    // another offered tile while a jump is still fading.
    if (!rules || !rules->TakesClicks() || handlingInteraction || rules->JumpUnderWay()) return;
    if (!IsLava()) {
        StartCoroutine(BasicMoveToTile());
        return;
    }
    rules->MoveToLavaTileQuery(this);
    // The query has already dropped this tile from the controller's offers without toggling it, so
    // this one call takes the offer back.
    ChangeActivatedState();
}

void PathOfNoReturnBoardTile::ChangeActivatedState() {
    // Flips the collider and the marker instead of setting them, so two calls cancel out. Each
    // offer needs exactly one matching withdrawal.
    if (col) col->SetEnabled(!col->enabled());
    if (waypoint) waypoint->SetActive(!waypoint->activeSelf());
}

Routine PathOfNoReturnBoardTile::BasicMoveToTile() {
    handlingInteraction = true;
    ChangeActivatedState();
    Fade(gameScript.get(), false);
    co_yield WaitForSeconds(kFadeSeconds);
    if (player) player->SetPosition(transform()->position() + kAboveTile);
    // Reported while the view is still dark, so the other offers vanish before the fade back in.
    if (PathOfNoReturnController* rules = PathOfNoReturnController::instance.get()) rules->MovedToTile(this);
    Fade(gameScript.get(), true);
    handlingInteraction = false;
}

Routine PathOfNoReturnBoardTile::MoveToLava() {
    Fade(gameScript.get(), false);
    co_yield WaitForSeconds(kFadeSeconds);
    if (player) player->SetPosition(transform()->position() + kAboveTile);
    Fade(gameScript.get(), true);
    if (gameScript) gameScript->KillPlayer("You Stepped in Lava!");
}

void PathOfNoReturnBoardTile::MakeLava() {
    if (!lava) {
        Warn("PathOfNoReturnBoardTile", *this, "no lava child; the tile cannot turn to lava");
        return;
    }
    lava->SetActive(true);
    // The lava rises from y = -1 to the place where it already stands; x and z stay the same.
    const Vector3 p = lava->transform()->position();
    Tween::MoveFrom(lava.get(), {.from = Vector3(p.x, -1.0f, p.z), .time = 0.5f, .easeType = "easeOutCubic"});
}

void PathOfNoReturnBoardTile::ActivatePowerTile() { powerSequence_ = StartCoroutine(IActivatePowerTile()); }

Routine PathOfNoReturnBoardTile::IActivatePowerTile() {
    if (!powerObject) co_return;
    // The upper bound is exclusive, so a runs from 5 to 10 and the growth takes 0.5 to 1.0
    // seconds, which keeps the power tiles out of step.
    const float a = static_cast<float>(Random::Engine().Range(5, 11));
    Tween::ScaleTo(powerObject->gameObject(), {.to = Vector3(0.25f, 0.5f, 0.25f), .time = a / 10.0f});
    co_yield WaitForSeconds(a / 10.0f);
    // The handle moves on to the idle loop, so SteppedOnPowerTile stops whichever of the two
    // stages is running.
    powerSequence_ = StartCoroutine(HandlePowerTileAnimation());
}

Routine PathOfNoReturnBoardTile::HandlePowerTileAnimation() {
    AnimationState* state = powerAnim ? powerAnim->GetState("PowerTileCylinder") : nullptr;
    if (!state) {
        Warn("PathOfNoReturnBoardTile", *this, "the power object has no animation \"PowerTileCylinder\"; it stays still");
        co_return;
    }
    // The first run starts part way in and waits out the rest of four seconds: t = 1.5 waits 2.5.
    const float t = Random::Engine().value() * 4.0f;
    state->time = t;
    powerAnim->Play("PowerTileCylinder");
    co_yield WaitForSeconds(4.0f - t);
    for (;;) {
        const float s = Random::Engine().value() * 0.5f + 0.6f;
        if (!powerAnim) co_return;
        // Looked up again after the wait, because the state pointer from the previous round may no
        // longer hold.
        state = powerAnim->GetState("PowerTileCylinder");
        if (!state) co_return;
        state->speed = s;
        powerAnim->Play("PowerTileCylinder");
        co_yield WaitForSeconds(s * state->length);
    }
}

void PathOfNoReturnBoardTile::SteppedOnPowerTile(const AudioClipRef& audioClip) {
    // Only the power object's own sequences end here: the jump that brought
    // the player onto this tile still has to fade the view back in.
    StopCoroutine(powerSequence_);
    powerSequence_ = Coroutine();
    if (!powerObject) return;
    // Only the renderer goes at once. The object itself stays active so that its audio source can
    // play the clip.
    if (powerObject->childCount() > 0)
        if (auto* r = powerObject->GetChild(0)->gameObject()->GetComponent<Renderer>()) r->enabled = false;
    // Marks the power as spent: MovedToTile grants nothing here again, and AddToNonLavaTiles files
    // the tile by its position alone.
    powerObject = nullptr;
    if (aud) {
        aud->Stop();
        aud->clip = audioClip;
        aud->loop = false;
        aud->Play();
    }
    StartCoroutine(WaitDisable(audioClip ? audioClip->length : 0.0f));
}

Routine PathOfNoReturnBoardTile::WaitDisable(float timeToWait) {
    co_yield WaitForSeconds(timeToWait);
    // Found by name, because powerObject was already cleared when the tile was stepped on.
    if (Transform* power = transform()->Find("PowerTile")) power->gameObject()->SetActive(false);
}

KELD_REGISTER(PathOfNoReturnBoardTile, InteractableObject)
    .Field("handlingInteraction", &PathOfNoReturnBoardTile::handlingInteraction)
    .Method("ChangeActivatedState", &PathOfNoReturnBoardTile::ChangeActivatedState)
    .Method("MakeLava", &PathOfNoReturnBoardTile::MakeLava)
    .Method("ActivatePowerTile", &PathOfNoReturnBoardTile::ActivatePowerTile);

}  // namespace keld
