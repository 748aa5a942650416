/*
 * Takes a click through one of two stages: a closed chest opens and starts its looping music, an
 * open one lifts its scroll to a reading position. A coroutine then waits for a press, lays the
 * scroll back and makes the chest clickable again. `isOpen` chooses the stage, while
 * `scrollShown_` spans the whole reading and blocks a second lift.
 */
#include "areas/creatures/chest_of_past_ref.h"

#include "frame/game_controller.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/headset.h"
#include "platform/legacy_input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/tween.h"
#include "progress/characters/ghost_npc.h"

namespace keld {

void ChestOfPastRef::Start() {
    InteractableObject::Start();
    if (!animator) animator = GetComponent<Animator>();
    if (!gameController) gameController = FindObjectOfType<GameController>();
    // A chest restored open gets its pose and music at once, without the opening sound or the
    // delay.
    if (!isOpen) return;
    if (animator) animator->Play("Open");
    PlayMusic();
}

bool ChestOfPastRef::MayOpen() const {
    if (SceneManager::GetActiveScene().name() != "Tolvanir") return true;
    // With no ghost set, the chest in this scene stays shut.
    return ghostNPC && ghostNPC->disappeared;
}

void ChestOfPastRef::Interact() {
    if (!isOpen) {
        if (!opening_ && MayOpen()) StartCoroutine(OpenChest());
        return;
    }
    if (!scrollShown_) ShowScroll();
}

Routine ChestOfPastRef::OpenChest() {
    opening_ = true;
    // Set before the wait, so a save made during the delay already holds the chest as open.
    isOpen = true;
    if (animator) animator->Play("Open");
    if (aud) aud->Play();
    co_yield WaitForSeconds(kMusicDelaySeconds);
    PlayMusic();
    opening_ = false;
}

void ChestOfPastRef::PlayMusic() {
    if (!aud) return;
    aud->clip = magicalMusic;
    aud->loop = true;
    aud->Play();
}

void ChestOfPastRef::ShowScroll() {
    if (!Scroll || !ShowPosition) {
        WarnOnce(*this, "scroll", "ChestOfPastRef has no Scroll or ShowPosition; nothing is shown");
        return;
    }
    scrollShown_ = true;
    // An enabled animator could drive the scroll against the tweens, so it rests until the scroll
    // is back.
    if (Animator* scrollAnimator = Scroll->GetComponent<Animator>()) scrollAnimator->SetEnabled(false);
    Tween::MoveTo(Scroll.get(), {.to = ShowPosition->position(), .time = kMoveSeconds});
    Tween::RotateTo(Scroll.get(), {.to = ShowPosition->eulerAngles(), .time = kTurnSeconds});
    if (Collider* collider = GetComponent<Collider>()) collider->SetEnabled(false);
    StartCoroutine(PutItemDown());
}

// The first wait keeps the click that lifted the scroll from also counting as the press that lays
// it back.
Routine ChestOfPastRef::PutItemDown() {
    // 1.
    co_yield WaitForSeconds(1.0f);
    // 2.
    co_yield waitForKeyPress("Mouse0");
    // 3.
    if (Scroll && DestinationPostion) {
        Tween::MoveTo(Scroll.get(), {.to = DestinationPostion->position(), .time = kMoveSeconds});
        Tween::RotateTo(Scroll.get(), {.to = DestinationPostion->eulerAngles(), .time = kTurnSeconds});
    }
    // Covers the longer of the two tweens, 1.5 s of moving against 1 s of turning, before the
    // animator takes over again.
    co_yield WaitForSeconds(kMoveSeconds);
    // 4.
    if (Collider* collider = GetComponent<Collider>()) collider->SetEnabled(true);
    if (Scroll)
        if (Animator* scrollAnimator = Scroll->GetComponent<Animator>()) scrollAnimator->SetEnabled(true);
    // The flag drops a frame after the collider returns, so a click in between does not lift the
    // scroll again.
    co_yield nullptr;
    scrollShown_ = false;
}

Routine ChestOfPastRef::waitForKeyPress(std::string keyCode) {
    // Tested before the first yield, so a press in the starting frame ends the wait at once; the
    // left mouse button ends it whatever `keyCode` is.
    while (!Input::GetKeyDown(keyCode) && !Input::GetMouseButtonDown(0) &&
           !HeadsetInput::GetDown(HeadsetButton::Any, HeadsetController::All))
        co_yield nullptr;
}

KELD_REGISTER(ChestOfPastRef, InteractableObject)
    .Field("animator", &ChestOfPastRef::animator)
    .Field("gameController", &ChestOfPastRef::gameController)
    .Field("isOpen", &ChestOfPastRef::isOpen)
    .Field("ShowPosition", &ChestOfPastRef::ShowPosition)
    .Field("DestinationPostion", &ChestOfPastRef::DestinationPostion)
    .Field("Scroll", &ChestOfPastRef::Scroll)
    .Field("ghostNPC", &ChestOfPastRef::ghostNPC)
    .Field("magicalMusic", &ChestOfPastRef::magicalMusic)
    .Method("OpenChest", &ChestOfPastRef::OpenChest)
    .Method("PutItemDown", &ChestOfPastRef::PutItemDown)
    .Method("waitForKeyPress", &ChestOfPastRef::waitForKeyPress);

}  // namespace keld
