/*
 * Darkens the view by the player's distance to this object, or clears the area for good when the
 * torch is carried in. OnTriggerEnter chooses between two coroutines: UpdateMat, which loops while
 * updateMat is set, and UseTorch, which sets torchUsed and then sets off the sounds, clouds, light
 * look and waypoints. Both write to one fade image through SetDarkness, and OnTriggerEnter starts
 * neither while updateMat is set. Start skips the show when torchUsed is already true and applies
 * just its lasting results.
 */
#include "areas/creatures/dark_area_controller.h"

#include "frame/particle_system_stop.h"
#include "frame/vr_waypoint1.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/mathf.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/ui.h"
#include "progress/characters/procket_npc.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/quests/quest_manager.h"

namespace keld {

namespace {

constexpr float kClearDistance = 33.0f;
constexpr float kDarkPerUnit = 0.125f;
constexpr int kLeastFrames = 30;  // the darkness runs at least this many frames and one more
constexpr float kAwakenDelay = 0.2f;
constexpr float kTorchDarkAlpha = 0.75f;
constexpr float kDarkenSeconds = 0.5f;
constexpr float kClearSeconds = 0.2f;

void Trigger(const char* name) {
    if (QuestManager* quests = QuestManager::instance.get()) quests->CallTrigger(name);
}

// A missing clip counts as 0 s, so the waits built from clip lengths still work without it.
float Length(const AudioClipRef& clip) { return clip ? clip->length : 0.0f; }

}  // namespace

// Linear and not clamped: 29 units gives (33 - 29) * 0.125 = 0.5, while 41 units gives -1.
// UpdateMat takes a result of zero or less as the sign that the player is out, and SetDarkness
// does the clamping.
float DarkAreaController::DarknessAt(float distance) { return (kClearDistance - distance) * kDarkPerUnit; }

void DarkAreaController::Start() {
    if (!aud) aud = GetComponent<AudioSource>();
    if (!inventoryScript) inventoryScript = FindObjectOfType<InventoryController>();
    if (!torchUsed) return;
    // Cleared before the save: no darkness, no sounds, no clouds.
    UnlockWaypoints();
    for (const Ref<GameObject>& cloud : darkParticles)
        if (cloud) cloud->SetActive(false);
    // Switching off the area's own object comes last and retires its trigger, so a cleared area
    // does not answer to the player again.
    gameObject()->SetActive(false);
}

void DarkAreaController::OnTriggerEnter(Collider* other) {
    // 1. Only the player, and only while dark and still.
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    // Re-entering while UpdateMat runs must not start a second loop on the same image. A torch
    // picked up meanwhile is therefore not used until that loop has ended and the trigger is
    // entered again.
    if (torchUsed || updateMat) return;

    // 2. The torch clears the area at once.
    if (!inventoryScript) inventoryScript = FindObjectOfType<InventoryController>();
    // Tested ahead of the first visit: a player who arrives with the torch gets no voice, no
    // awakening and no DarkAreaEntered, and firstEntered keeps its value.
    if (inventoryScript && inventoryScript->HasItem(kTorch)) {
        StartCoroutine(UseTorch());
        return;
    }

    // 3. The first visit.
    if (firstEntered) {
        firstEntered = false;
        if (aud && firstEnteredVoice) {
            aud->clip = firstEnteredVoice;
            aud->Play();
        }
        // Not waited for, so the awakening, the voice and the darkness run side by side.
        StartCoroutine(AwakenProcket());
        Trigger("DarkAreaEntered");
    }

    // 4. The darkness by distance.
    updateMat = true;
    // updateMat has to be true before this start, because the loop tests it on its first pass and
    // would otherwise end without darkening anything.
    StartCoroutine(UpdateMat(other->transform()));
}

Routine DarkAreaController::AwakenProcket() {
    co_yield WaitForSeconds(kAwakenDelay);
    if (procket)
        procket->Awaken();
    else
        Warn(*this, "no procket set; the rock sleeps on");
}

Routine DarkAreaController::UpdateMat(Transform* player) {
    // Held as a Ref across the yields. With no target the darkness stays 0, and the loop ends by
    // itself on frame 31.
    const Ref<Transform> target(player);
    int frames = 0;
    while (updateMat) {
        ++frames;
        float darkness = 0.0f;
        if (target) darkness = DarknessAt(Distance(transform()->position(), target->position()));
        // A player who enters the trigger 33 units or farther out has no darkness yet. Without the
        // least frame count the loop would end on its first pass, and walking further in would
        // stay clear. Frame 31 is the earliest that can end it.
        if (frames > kLeastFrames && darkness <= 0.0f) {
            updateMat = false;
            // The loop test comes after this pass, so the last write still happens and leaves the
            // view at exactly 0 instead of a negative value.
            darkness = 0.0f;
        }
        SetDarkness(darkness);
        co_yield nullptr;
    }
}

Routine DarkAreaController::UseTorch() {
    // 1. The torch is spent.
    Trigger("DarkAreaGone");
    if (inventoryScript) inventoryScript->RemoveItem(kTorch);
    // Set before the first yield, so a save made during the fades already counts as cleared, and
    // Start finishes the job on the next load.
    torchUsed = true;

    // 2. The view dips dark.
    for (float t = 0.0f; t < kDarkenSeconds; t += Time::deltaTime()) {
        // The factor 2 is 1 / kDarkenSeconds, so the two must change together: at 0.25 s the blend
        // is 0.5 and the alpha 0.375.
        SetDarkness(Mathf::Lerp(0.0f, kTorchDarkAlpha, t * 2.0f));
        co_yield nullptr;
    }

    // 3. The darkness breaks.
    StartCoroutine(PlayDestroyedAudio());
    // The lasting changes come between the two fades, when the view is at its darkest.
    StopClouds();
    for (const Ref<ParticlesToLighten>& effect : particlesToLighten)
        if (effect) effect->ChangeToLight();
    UnlockWaypoints();

    // 4. And the view clears.
    for (float t = 0.0f; t < kClearSeconds; t += Time::deltaTime()) {
        // Here 5 is 1 / kClearSeconds: at 0.1 s the blend is 0.5 and the alpha is back to 0.375.
        SetDarkness(Mathf::Lerp(kTorchDarkAlpha, 0.0f, t * 5.0f));
        co_yield nullptr;
    }
    // The loop stops at the first t of 0.2 or more without drawing it, so its last alpha is still
    // above 0; this removes the rest.
    SetDarkness(0.0f);
}

Routine DarkAreaController::PlayDestroyedAudio() {
    if (!aud) co_return;
    if (destroyedClip) {
        aud->clip = destroyedClip;
        aud->Play();
    }
    // Both sounds share one source, and starting the voice earlier would cut the first clip off.
    // With no destroyedClip the wait is 0 s.
    co_yield WaitForSeconds(Length(destroyedClip));
    if (destroyedVoice) {
        aud->clip = destroyedVoice;
        aud->Play();
    }
}

void DarkAreaController::StopClouds() {
    // The clouds outlast both sounds by a second: clips of 3 s and 4 s give 8 s, and with neither
    // clip it is 1 s.
    const float hideAfter = Length(destroyedClip) + Length(destroyedVoice) + 1.0f;
    for (const Ref<GameObject>& cloud : darkParticles) {
        if (!cloud) continue;
        for (ParticleSystem* ps : cloud->GetComponentsInChildren<ParticleSystem>(false)) {
            if (auto* stop = ps->GetComponent<ParticleSystemStop>())
                StartCoroutine(stop->WaitStopParticles());
            else
                Warn(*this, "particle system '" + ps->gameObject()->name +
                                "' has no ParticleSystemStop; it goes out with its cloud");
        }
        StartCoroutine(HideLater(cloud, hideAfter));
    }
}

// The cloud is taken by value because the coroutine outlives the call; a reference into
// darkParticles could dangle if the list changed during the wait. It is tested again afterwards
// for the same reason.
Routine DarkAreaController::HideLater(Ref<GameObject> cloud, float seconds) {
    co_yield WaitForSeconds(seconds);
    if (cloud) cloud->SetActive(false);
}

// Can be called repeatedly with the same result; Start uses it after a load and UseTorch during
// play.
void DarkAreaController::UnlockWaypoints() {
    for (const Ref<GameObject>& arrow : waypointArrows) {
        if (!arrow) continue;
        arrow->SetActive(true);
        Transform* parent = arrow->transform()->parent();
        // The waypoint sits on the arrow's parent, while its animator comes from the arrow. In the
        // second list the waypoint is on the collider's own object.
        if (auto* waypoint = parent ? parent->gameObject()->GetComponent<VRWaypoint1>() : nullptr)
            waypoint->myAnim = arrow->GetComponent<Animator>();
    }
    for (const Ref<Collider>& collider : waypointColliders) {
        if (!collider) continue;
        collider->SetEnabled(true);
        if (auto* waypoint = collider->gameObject()->GetComponent<VRWaypoint1>()) waypoint->darkWaypoint = false;
    }
}

void DarkAreaController::SetDarkness(float alpha) {
    if (camFadeImage) camFadeImage->color = Color{0.0f, 0.0f, 0.0f, Mathf::Clamp01(alpha)};
}

// ---------------------------------------------------------------- the light look

void ParticlesToLighten::OnEnable() { LightIfCleared(); }

// The enable step can run before the save manager has restored the area.
void ParticlesToLighten::Start() { LightIfCleared(); }

// Runs from both OnEnable and Start; a second pass just assigns the same mesh again.
void ParticlesToLighten::LightIfCleared() {
    if (darkController && darkController->torchUsed) ChangeToLight();
}

void ParticlesToLighten::ChangeToLight() {
    if (pRenderer) pRenderer->mesh = lightParticle;
}

KELD_REGISTER(DarkAreaController, Behaviour)
    .Field("camFadeImage", &DarkAreaController::camFadeImage)
    .Field("updateMat", &DarkAreaController::updateMat)
    .Field("waypointColliders", &DarkAreaController::waypointColliders)
    .Field("waypointArrows", &DarkAreaController::waypointArrows)
    .Field("procket", &DarkAreaController::procket)
    .Field("torchUsed", &DarkAreaController::torchUsed)
    .Field("firstEntered", &DarkAreaController::firstEntered)
    .Field("darkParticles", &DarkAreaController::darkParticles)
    .Field("particlesToLighten", &DarkAreaController::particlesToLighten)
    .Field("aud", &DarkAreaController::aud)
    .Field("destroyedClip", &DarkAreaController::destroyedClip)
    .Field("firstEnteredVoice", &DarkAreaController::firstEnteredVoice)
    .Field("destroyedVoice", &DarkAreaController::destroyedVoice)
    .Field("inventoryScript", &DarkAreaController::inventoryScript)
    .Method("UseTorch", &DarkAreaController::UseTorch)
    .Method("UnlockWaypoints", &DarkAreaController::UnlockWaypoints);

KELD_REGISTER(ParticlesToLighten, Behaviour)
    .Field("lightParticle", &ParticlesToLighten::lightParticle)
    .Field("darkController", &ParticlesToLighten::darkController)
    .Field("pRenderer", &ParticlesToLighten::pRenderer)
    .Method("ChangeToLight", &ParticlesToLighten::ChangeToLight);

}  // namespace keld
