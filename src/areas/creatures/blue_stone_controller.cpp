/*
 * Plays the break of a pair of stones from a single click and hides a stone that was restored as
 * broken. The `broken` flag joins the two paths: a break raises it in its first step, which makes
 * later clicks do nothing, and the load handler reads it to go straight to the hidden mesh,
 * without the waits.
 */
#include "areas/creatures/blue_stone_controller.h"

#include "platform/log.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "progress/quests/quest_manager.h"

namespace keld {

void BlueStoneController::Start() {
    InteractableObject::Start();
    // The save manager may have restored the stone before this object's enable step listened.
    OnLoaded();
}

void BlueStoneController::OnEnable() {
    loaded_.Subscribe(this);
}

void BlueStoneController::OnDisable() {
    loaded_.Unsubscribe(this);
}

void BlueStoneController::Interact() {
    if (broken) return;
    StartCoroutine(BreakStones());
    if (!otherStone)
        WarnOnce(*this, "otherStone", "BlueStoneController has no otherStone; only this stone breaks");
    else if (!otherStone->broken)
        StartCoroutine(otherStone->BreakStones());
}

Routine BlueStoneController::BreakStones() {
    // 1.
    broken = true;
    if (aud) aud->SetEnabled(true);
    if (breakParticles) breakParticles->SetActive(true);
    // Pointer rays skip the stone from here on, although its mesh stays visible for another 0.25
    // s.
    gameObject()->layer = kIgnoreRaycastLayer;
    co_yield WaitForSeconds(kBreakSeconds);
    // 2.
    if (Renderer* renderer = GetComponent<Renderer>()) renderer->enabled = false;
    // Only a stone with a scroll set reports to the quests, so one click on the pair need not
    // trigger twice.
    if (scroll) {
        scroll->SetActive(true);
        if (QuestManager* quests = QuestManager::instance.get())
            quests->CallTrigger("ScrollFound");
        else
            Warn(*this, "no quest manager; \"ScrollFound\" is not recorded");
    }
    // The particles outlast the mesh by a second and go about 1.25 s after the break began.
    co_yield WaitForSeconds(kParticleSeconds);
    // 3.
    if (breakParticles) keld::Destroy(breakParticles.get());
}

void BlueStoneController::OnLoaded() {
    if (!broken) return;
    if (Renderer* renderer = GetComponent<Renderer>()) renderer->enabled = false;
    if (breakParticles) keld::Destroy(breakParticles.get());
}

KELD_REGISTER(BlueStoneController, InteractableObject)
    .Field("otherStone", &BlueStoneController::otherStone)
    .Field("breakParticles", &BlueStoneController::breakParticles)
    .Field("scroll", &BlueStoneController::scroll)
    .Field("broken", &BlueStoneController::broken)
    .Method("BreakStones", &BlueStoneController::BreakStones)
    .Method("OnLoaded", &BlueStoneController::OnLoaded);

}  // namespace keld
