/*
 * Runs the watching snails, the trigger that tells them about the player, and a watcher that turns
 * to its target. Entering or leaving the trigger switches a snail between near and far, and isNear
 * then decides in LateUpdate whether its eye stalk follows the player. The moving snail's patrol
 * is a ring of tweens, each naming the method that starts the next; near and far only resume or
 * pause it. The two snails react in opposite ways: the moving one watches while the player is far,
 * the stationary one while the player is near.
 */
#include "areas/creatures/spy_snail.h"

#include "frame/game_controller.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/tween.h"

namespace keld {

namespace {

constexpr float kWatchTextSeconds = 3.0f;

// Null when the stalk is unset or has no child, so callers test the result before turning the eye.
Transform* Eye(const Ref<Transform>& stalk) {
    return stalk && stalk->childCount() > 0 ? stalk->GetChild(0) : nullptr;
}

// The eye stalk out and the eye turned aside, at once.
void EyesWatching(const Ref<Transform>& stalk) {
    if (!stalk) return;
    stalk->localRotation = Euler(0.0f, 0.0f, 74.0f);
    if (Transform* eye = Eye(stalk)) eye->localRotation = Euler(0.0f, 90.0f, 0.0f);
}

// The eye stalk and the eye turn back over `seconds`.
void EyesAtRest(const Ref<Transform>& stalk, float seconds) {
    if (!stalk) return;
    // The stalk ends at the same 74 degrees that EyesWatching sets, which undoes the turns
    // FollowWithEye gave it; the eye itself goes from 90 degrees about y back to 0.
    Tween::RotateTo(stalk->gameObject(), {.to = Vector3(0.0f, 0.0f, 74.0f), .time = seconds, .isLocal = true});
    if (Transform* eye = Eye(stalk))
        Tween::RotateTo(eye->gameObject(), {.to = Vector3(0.0f), .time = seconds, .isLocal = true});
}

// The player's position is read anew at each call, so the stalk tracks a moving player only as
// long as LateUpdate keeps calling.
void FollowWithEye(const Ref<Transform>& stalk, const Ref<GameObject>& player, float seconds) {
    if (stalk && player) Tween::LookUpdate(stalk->gameObject(), player->transform()->position(), seconds);
}

void ShowWatchText(const Component& self, GameController* hub, const char* text) {
    if (hub)
        hub->ShowMessage(text, kWatchTextSeconds);
    else
        WarnOnce(self, "hub", "no GameController; the text is not shown");
}

}  // namespace

// ---- SpySnailMoving

void SpySnailMoving::Start() {
    InteractableObject::Start();
    if (!gameScript) gameScript = FindObjectOfType<GameController>();
    if (!Player) Player = GameObject::FindWithTag("Player");
    if (!animator) animator = GetComponent<Animator>();
    // The first walk has to exist before PlayerIsfar pauses it. The snail so begins halted and
    // watching, with its patrol ready to resume when the trigger reports the player.
    StartMoving();
    PlayerIsfar();
}

void SpySnailMoving::Walk(int end, const char* then) {
    if (animator) animator->SetBool("rotate", false);
    // A path of one element fails for end 1, since 1 <= 1. No tween starts then, so nothing calls
    // `then` and the patrol ends here.
    if (static_cast<int>(path.size()) <= end || !path[end]) {
        WarnOnce(*this, "path", "SpySnailMoving needs two path ends; it does not patrol");
        return;
    }
    Tween::MoveTo(gameObject(),
                  {.to = path[end]->position(), .time = walkingTime, .easeType = "linear", .onComplete = then});
}

// The yaw is a local angle to reach, not a step to add, so repeated rounds do not build up an
// error in the heading.
void SpySnailMoving::Turn(float yaw, const char* then) {
    if (animator) animator->SetBool("rotate", true);
    Tween::RotateTo(gameObject(), {.to = Vector3(0.0f, yaw, 0.0f),
                                   .time = roatingTime,
                                   .easeType = "linear",
                                   .isLocal = true,
                                   .onComplete = then});
}

// One round walks to path[1], turns to -90, walks back to path[0] and turns to 90, then begins
// again. With the default times that takes 25 + 5 + 25 + 5 = 60 seconds, pauses not counted.
void SpySnailMoving::StartMoving() { Walk(1, "path1Complete"); }
void SpySnailMoving::path1Complete() { Turn(-90.0f, "StartMovingPath2"); }
void SpySnailMoving::StartMovingPath2() { Walk(0, "path2Complete"); }
void SpySnailMoving::path2Complete() { Turn(90.0f, "StartMoving"); }

void SpySnailMoving::PlayerIsfar() {
    // 1.
    isNear = false;
    if (animator) animator->SetTrigger("inside");
    if (aud) {
        // The shell sound and the walking sound share one audio source, so each sets its clip
        // before playing.
        aud->clip = insideShellSound;
        aud->Play();
    }
    // 2. The patrol halts where it is.
    Tween::Pause(gameObject());
    // 3.
    EyesWatching(Eyetransform);
}

void SpySnailMoving::PlayerIsNear() {
    // 1.
    isNear = true;
    // The pause leaves "rotate" as the last Walk or Turn set it, so the snail comes out into the
    // same movement that the resumed tween carries on with.
    if (animator) animator->SetTrigger(animator->GetBool("rotate") ? "insidetorotate" : "insidetocreep");
    // 2.
    Tween::Resume(gameObject());
    // 3.
    EyesAtRest(Eyetransform, kEyeTurnSeconds);
}

void SpySnailMoving::LateUpdate() {
    // 4. While the player is away.
    if (!isNear) FollowWithEye(Eyetransform, Player, kEyeFollowSeconds);
}

void SpySnailMoving::Interact() { ShowWatchText(*this, gameScript.get(), kSpySnailText); }

void SpySnailMoving::playAudioBaseOnAnimation() {
    if (!aud) return;
    aud->clip = walkingSound;
    aud->Play();
}

// This and the next method do nothing; halting and resuming the patrol is the work of PlayerIsfar
// and PlayerIsNear.
void SpySnailMoving::StopWalkingOnAnimation() {}
void SpySnailMoving::StartWakingOnAnimation() {}

// ---- SpySnails

void SpySnails::Start() { InteractableObject::Start(); }

// Looked up at every enable, replacing what the scene had set; the moving snail fills only empty
// references.
void SpySnails::OnEnable() {
    Player = GameObject::FindWithTag("Player");
    gameScript = FindObjectOfType<GameController>();
    animator = GetComponent<Animator>();
}

void SpySnails::PlayerIsNear() {
    Tween::Stop(gameObject());
    isNear = true;
    EyesWatching(Eyetransform);
    if (animator) {
        // The two flags are kept opposite, and the old one is cleared first so that both are not
        // true at once.
        animator->SetBool("outside", false);
        animator->SetBool("inside", true);
    }
}

void SpySnails::PlayerIsfar() {
    // Cleared so that LateUpdate stops steering the stalk, which would work against the tween
    // started below.
    isNear = false;
    if (animator) {
        animator->SetBool("inside", false);
        animator->SetBool("outside", true);
    }
    EyesAtRest(Eyetransform, SpySnailMoving::kEyeTurnSeconds);
}

void SpySnails::LateUpdate() {
    if (isNear) FollowWithEye(Eyetransform, Player, SpySnailMoving::kEyeFollowSeconds);
}

void SpySnails::Interact() { ShowWatchText(*this, gameScript.get(), kSpySnailText); }

void SpySnails::playAudioBaseOnAnimation() {
    // An empty list plays nothing.
    if (!aud || audioClips.empty()) return;
    // The index relies on Range leaving out its upper bound: with 3 clips it is 0, 1 or 2.
    aud->clip = audioClips[static_cast<std::size_t>(Random::Engine().Range(0, static_cast<int>(audioClips.size())))];
    aud->Play();
}

// ---- SpySnailTrigger

void SpySnailTrigger::OnTriggerEnter(Collider* other) { Tell(other, true); }
void SpySnailTrigger::OnTriggerExit(Collider* other) { Tell(other, false); }

void SpySnailTrigger::Tell(Collider* other, bool near) {
    // Other objects may pass through the volume without changing the snail's state.
    if (!other || other->gameObject()->tag != "Player") return;
    if (spySnailMoving) {
        near ? spySnailMoving->PlayerIsNear() : spySnailMoving->PlayerIsfar();
    } else if (spySnailsWatching) {
        near ? spySnailsWatching->PlayerIsNear() : spySnailsWatching->PlayerIsfar();
    } else {
        WarnOnce(*this, "snail", "SpySnailTrigger has no snail to tell");
    }
}

// ---- Wachter

void Wachter::Start() {
    InteractableObject::Start();
    // A target set in the scene is kept. With no tagged player either, it stays empty and
    // LateUpdate leaves the rotation alone.
    if (!target)
        if (GameObject* player = GameObject::FindWithTag("Player")) target = player->transform();
    if (!gameController) gameController = FindObjectOfType<GameController>();
}

void Wachter::LateUpdate() {
    if (target) transform()->LookAt(target->position());
}

void Wachter::Interact() {
    ShowWatchText(*this, gameController.get(), "Watching the area, eh? Spy or not, that is the question");
}

void Wachter::playFlyingSound() {
    if (!aud) return;
    // A new pitch at each call, from 0.8 to 1.2 times normal, so repeats of the one clip differ.
    aud->pitch = Random::Engine().Range(0.8f, 1.2f);
    aud->Play();
}

// The four patrol methods are registered under the names that Walk and Turn hand to the tweens;
// renaming one means changing both places.
KELD_REGISTER(SpySnailMoving, InteractableObject)
    .Field("path", &SpySnailMoving::path)
    .Field("walkingSound", &SpySnailMoving::walkingSound)
    .Field("insideShellSound", &SpySnailMoving::insideShellSound)
    .Field("Eyetransform", &SpySnailMoving::Eyetransform)
    .Field("gameScript", &SpySnailMoving::gameScript)
    .Field("animator", &SpySnailMoving::animator)
    .Field("Player", &SpySnailMoving::Player)
    .Field("isNear", &SpySnailMoving::isNear)
    .Field("walkingTime", &SpySnailMoving::walkingTime)
    .Field("roatingTime", &SpySnailMoving::roatingTime)
    .Method("StartMoving", &SpySnailMoving::StartMoving)
    .Method("path1Complete", &SpySnailMoving::path1Complete)
    .Method("StartMovingPath2", &SpySnailMoving::StartMovingPath2)
    .Method("path2Complete", &SpySnailMoving::path2Complete)
    .Method("PlayerIsNear", &SpySnailMoving::PlayerIsNear)
    .Method("PlayerIsfar", &SpySnailMoving::PlayerIsfar)
    .Method("playAudioBaseOnAnimation", &SpySnailMoving::playAudioBaseOnAnimation)
    .Method("StopWalkingOnAnimation", &SpySnailMoving::StopWalkingOnAnimation)
    .Method("StartWakingOnAnimation", &SpySnailMoving::StartWakingOnAnimation);

KELD_REGISTER(SpySnails, InteractableObject)
    .Field("animator", &SpySnails::animator)
    .Field("gameScript", &SpySnails::gameScript)
    .Field("Player", &SpySnails::Player)
    .Field("Eyetransform", &SpySnails::Eyetransform)
    .Field("audioClips", &SpySnails::audioClips)
    .Field("isNear", &SpySnails::isNear)
    .Method("PlayerIsNear", &SpySnails::PlayerIsNear)
    .Method("PlayerIsfar", &SpySnails::PlayerIsfar)
    .Method("playAudioBaseOnAnimation", &SpySnails::playAudioBaseOnAnimation);

KELD_REGISTER(SpySnailTrigger, Behaviour)
    .Field("spySnailMoving", &SpySnailTrigger::spySnailMoving)
    .Field("spySnailsWatching", &SpySnailTrigger::spySnailsWatching);

KELD_REGISTER(Wachter, InteractableObject)
    .Field("target", &Wachter::target)
    .Field("gameController", &Wachter::gameController)
    .Method("playFlyingSound", &Wachter::playFlyingSound);

}  // namespace keld
