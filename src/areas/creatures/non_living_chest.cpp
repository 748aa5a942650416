/*
 * Takes the click that opens the ordinary chest and times the handover to the living one.
 * OnPointerClick checks the references, the collider and the reach, then starts the animation and
 * a timer; ChestClosed hides the treasure and passes control to the LivingChestController. The
 * disabled collider doubles as the mark that blocks a second opening.
 */
#include "areas/creatures/non_living_chest.h"

#include "areas/creatures/living_chest_controller.h"
#include "platform/log.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"

namespace keld {

namespace {

// Opening and closing share one source, so the later sound replaces the earlier one.
void PlayOn(AudioSource* source, const AudioClipRef& clip) {
    if (!source) return;
    source->clip = clip;
    source->Play();
}

}  // namespace

void NonLivingChest::Start() {
    if (!player)
        if (GameObject* rig = GameObject::FindWithTag("Player")) player = rig->transform();
    WirePointerEvents();
}

void NonLivingChest::OnPointerClick() {
    if (!livingChestController || !player) {
        WarnOnce(*this, "setup", "no livingChestController or player; the click is ignored");
        return;
    }
    if (collider && !collider->enabled()) return;  // opened already
    // The limit itself is out of reach: at 15 the click is dropped, at 14.9 it counts.
    if (Distance(transform()->position(), player->position()) >= kReach) return;
    livingChestController->neverInteractedWith = false;
    if (collider) collider->SetEnabled(false);
    if (treasure) treasure->SetActive(true);
    if (animator) animator->SetTrigger("OpenAndClose");
    // Called by name, so the string must match the method registered below. The treasure stays
    // visible for these 2.1 s.
    Invoke("ChestClosed", 2.1f);
}

void NonLivingChest::ChestClosed() {
    if (treasure) treasure->SetActive(false);
    if (livingChestController) livingChestController->NonLivingChestClosed();
}

void NonLivingChest::RealChestOpening() { PlayOn(realChestAudioSource.get(), realChestOpeningClip); }
void NonLivingChest::RealChestClosing() { PlayOn(realChestAudioSource.get(), realChestClosingClip); }

KELD_REGISTER(NonLivingChest, Clickable)
    .Field("player", &NonLivingChest::player)
    .Field("animator", &NonLivingChest::animator)
    .Field("collider", &NonLivingChest::collider)
    .Field("livingChestController", &NonLivingChest::livingChestController)
    .Field("treasure", &NonLivingChest::treasure)
    .Field("realChestAudioSource", &NonLivingChest::realChestAudioSource)
    .Field("realChestClosingClip", &NonLivingChest::realChestClosingClip)
    .Field("realChestOpeningClip", &NonLivingChest::realChestOpeningClip)
    .Method("ChestClosed", &NonLivingChest::ChestClosed)
    .Method("RealChestOpening", &NonLivingChest::RealChestOpening)
    .Method("RealChestClosing", &NonLivingChest::RealChestClosing);

}  // namespace keld
