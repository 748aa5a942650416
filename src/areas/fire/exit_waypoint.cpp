/*
 * Turns a press on the exit into the winning move of the board game run by
 * PathOfNoReturnController. Interact either starts the move or shows a hint, depending on whether
 * the marker is active. MoveToTile then plays the move as one timed sequence: fade out, shift the
 * player, let the rules re-enable objects, refresh the LOD spheres, fade in and report the win.
 * handlingInteraction is held for that whole sequence, so a second press cannot start a second
 * move.
 */
#include "areas/fire/exit_waypoint.h"

#include "areas/fire/path_of_no_return_controller.h"
#include "frame/game_controller.h"
#include "frame/vr_camera_fade.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "progress/inventory/hint_object.h"

namespace keld {

void ExitWaypoint::Awake() {
    // GetChild(1) needs at least two children, hence more than one.
    if (transform()->childCount() > 1) waypoint = transform()->GetChild(1)->gameObject();
    col = GetComponent<Collider>();
    if (GameObject* p = GameObject::FindWithTag("Player")) {
        player = p->transform();
        gameScript = p->GetComponent<GameController>();
    }
}

void ExitWaypoint::Interact() {
    PathOfNoReturnController* rules = PathOfNoReturnController::instance.get();
    if (!rules || !rules->TakesClicks() || handlingInteraction || rules->JumpUnderWay()) return;
    if (waypoint && waypoint->activeSelf()) {
        StartCoroutine(MoveToTile());
        return;
    }
    if (hintScript) hintScript->ShowMessage("", kHint);
}

Routine ExitWaypoint::MoveToTile() {
    handlingInteraction = true;
    // Every offered tile goes with the marker: no landing back on the board.
    if (PathOfNoReturnController* rules = PathOfNoReturnController::instance.get()) rules->WithdrawMoves();
    if (waypoint) waypoint->SetActive(false);
    if (gameScript && gameScript->camFade) gameScript->camFade->FadeOut(0.5f, false, false);
    co_yield WaitForSeconds(0.5f);
    // Done once the 0.5 s fade-out has run, so the jump is hidden. An exit at height 2 puts the
    // player at height 7.
    if (player) player->SetPosition(transform()->position() + Vector3(0.0f, 5.0f, 0.0f));
    if (PathOfNoReturnController* rules = PathOfNoReturnController::instance.get())
        co_yield rules->StartCoroutine(rules->EnableDisabledObjects());
    co_yield WaitForFixedUpdate();
    co_yield StartCoroutine(ResetLOD());
    if (gameScript && gameScript->camFade) gameScript->camFade->FadeIn(0.5f, false, false);
    co_yield WaitForSeconds(0.5f);
    if (PathOfNoReturnController* rules = PathOfNoReturnController::instance.get()) rules->GameComplete();
    handlingInteraction = false;
}

// Shrinks the spheres from index 2 down to 0, one per frame, then restores them in the same order
// from LODRadiuses. With the closing wait that makes seven frame ends, all before the picture
// fades in.
Routine ExitWaypoint::ResetLOD() {
    GameController* hub = gameScript.get();
    if (!hub || hub->LODColliders.size() < 3 || hub->LODRadiuses.size() < 3) {
        Warn("ExitWaypoint", *this, "the hub's three LOD spheres or radii are missing; not reset");
        co_return;
    }
    const float shrunk[3] = {0.1f, 0.2f, 0.3f};
    for (int i = 2; i >= 0; --i) {
        co_yield WaitForEndOfFrame();
        if (hub->LODColliders[i]) hub->LODColliders[i]->radius = shrunk[i];
    }
    for (int i = 2; i >= 0; --i) {
        co_yield WaitForEndOfFrame();
        if (hub->LODColliders[i]) hub->LODColliders[i]->radius = static_cast<float>(hub->LODRadiuses[i]);
    }
    co_yield WaitForEndOfFrame();
}

KELD_REGISTER(ExitWaypoint, InteractableObject).Field("handlingInteraction", &ExitWaypoint::handlingInteraction);

}  // namespace keld
