/*
 * Drives the creature with two coroutines and a patrol that run side by side. `Update` sends the
 * agent to the next point, and leaving a waypoint trigger arms it for the one after.
 * `OnEnterExitLavaGate` starts `Droping`, which repeats while the player is inside and halts the
 * agent for each dropping. `PlayRandomAudio` loops from `Start` on and shares the source `aud`
 * with `Droping`; `playingDroppingAudio` keeps it from replacing the dropping sound. New droppings
 * find their resting place through `Instance`.
 */
#include "areas/fire/lavasaurus_movement.h"

#include "areas/fire/lavasaurus_dropping.h"
#include "frame/game_controller.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/registry.h"

namespace keld {

namespace {
constexpr int kPatrolPoints = 4;
// How near the agent must come to a patrol point before the next one is chosen.
constexpr float kSwitchDistance = 0.2f;
constexpr float kFadeTime = 0.25f;
constexpr float kDroppingPose = 5.0f;  // seconds the creature stands for a dropping
}  // namespace

void LavasaurusMovement::Start() {
    Instance = this;
    StartCoroutine(PlayRandomAudio());
}

void LavasaurusMovement::OnEnable() {
    isRichToDestination = false;
    lavasaurusAgent = GetComponent<NavMeshAgent>();
    LavasurursAnim = GetComponent<Animator>();
    currentLavasaurusState = LavasaurusState::Walking;
    StartWalkingLavasaurus();
}

void LavasaurusMovement::StartWalkingLavasaurus() {
    if (lavasaurusAgent)
        if (Transform* p = PatrolPoint(0)) lavasaurusAgent->SetDestination(p->position());
}

// Callers pass 0 or an index already wrapped by `kPatrolPoints`, so only the upper end is checked
// here. An entry that is present but unset counts as missing too.
Transform* LavasaurusMovement::PatrolPoint(int index) {
    if (index < static_cast<int>(paths.size()) && paths[index]) return paths[index].get();
    WarnOnce(*this, "paths", "`paths` needs four patrol points; the creature stands still");
    return nullptr;
}

// `isRichToDestination` is a latch: it is set on arrival and cleared by `OnTriggerExit`, so one
// arrival advances the patrol by one point only.
void LavasaurusMovement::Update() {
    if (!lavasaurusAgent || isRichToDestination || lavasaurusAgent->remainingDistance() > kSwitchDistance) return;
    isRichToDestination = true;
    // Wraps around after the last point: from 3 the next index is (3 + 1) % 4 = 0.
    currentDestination = (currentDestination + 1) % kPatrolPoints;
    if (Transform* p = PatrolPoint(currentDestination)) lavasaurusAgent->SetDestination(p->position());
}

void LavasaurusMovement::OnTriggerExit(Collider* other) {
    if (other && other->gameObject()->name == "waypoint") isRichToDestination = false;
}

// The hub is looked up from the touching object upwards through its parents, so the collider may
// sit on a child of the player.
void LavasaurusMovement::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    if (auto* hub = other->gameObject()->GetComponentInParent<GameController>()) hub->KillPlayer("Lavasaurus Burns!");
}

// A player who leaves and returns during a sequence gets no second coroutine: the one under way
// sees `playerInside` true again at its next check and carries on.
void LavasaurusMovement::OnEnterExitLavaGate(bool isInside) {
    playerInside = isInside;
    if (playerInside && !droppingSequenceRunning) StartCoroutine(Droping());
}

// `playerInside` is tested only between rounds, so a round that has begun leaves its dropping even
// if the player goes. With `dropingTime` at 10 and no noise playing, a round takes 9.5 + 0.5 + 5 =
// 15 seconds.
Routine LavasaurusMovement::Droping() {
    while (playerInside) {
        // 1.
        droppingSequenceRunning = true;
        co_yield WaitForSeconds(dropingTime - 0.5f);
        // 2. The noise gives way to the dropping sound.
        playingDroppingAudio = true;
        if (aud && aud->isPlaying()) {
            co_yield Fade(0.0f);
            // The fade has brought the volume down, and the dropping clip plays on the same
            // source, so the volume has to come back first.
            aud->volume = 1.0f;
        } else {
            co_yield WaitForSeconds(0.5f);
        }
        // 3.
        if (aud) {
            aud->clip = droppingClip;
            aud->Play();
        }
        if (lavasaurusAgent) lavasaurusAgent->isStopped = true;
        if (LavasurursAnim) LavasurursAnim->SetBool("isDroping", true);
        co_yield WaitForSeconds(kDroppingPose);
        // 4. The dropping.
        playingDroppingAudio = false;
        if (DropingPef && DropingSpwnPoint) {
            GameObject* clone = Instantiate(DropingPef.get(), DropingSpwnPoint->position(), kIdentityRotation);
            DropingClone = clone;
            // The bag target is set before `SetActive`, so a copy of an inactive template has it
            // by the time it wakes.
            if (auto* dropping = clone->GetComponent<LavasaurusDropping>())
                dropping->inventoryBag = inventoryBag;
            else
                Warn(*this, "the dropping template has no LavasaurusDropping");
            clone->SetActive(true);
        } else {
            WarnOnce(*this, "template", "no `DropingPef` or `DropingSpwnPoint`; no dropping is left");
        }
        if (lavasaurusAgent) lavasaurusAgent->isStopped = false;
        if (LavasurursAnim) LavasurursAnim->SetBool("isDroping", false);
        // If the player is still inside, the loop sets this back to true without a wait between;
        // otherwise the next entry may start a new sequence.
        droppingSequenceRunning = false;
        currentLavasaurusState = LavasaurusState::Walking;
    }
}

Routine LavasaurusMovement::Fade(float fadeValue) {
    if (!aud) co_return;
    const float from = aud->volume;
    for (float t = 0.0f; t < kFadeTime; t += Time::deltaTime()) {
        aud->volume = from + (fadeValue - from) * (t / kFadeTime);
        co_yield nullptr;
    }
}

Routine LavasaurusMovement::PlayRandomAudio() {
    for (;;) {
        co_yield WaitForSeconds(randomAudioWaitTime);
        // The flag is read only at this moment; during a dropping sound the turn is skipped and
        // the loop goes on to its next wait.
        if (!playingDroppingAudio) PlayRandomClip(aud.get(), lavasaurusNoiseClips);
        // A source without a clip waits nothing more (and a wait of 0 is still a frame).
        co_yield WaitForSeconds(aud && aud->clip ? aud->clip->length : 0.0f);
    }
}

void LavasaurusMovement::PlayFootstepAudio() { PlayRandomClip(footstepAud.get(), footstepClips); }

// Shared by the noises and the footsteps; a missing source or an empty list plays nothing.
void LavasaurusMovement::PlayRandomClip(AudioSource* source, const std::vector<AudioClipRef>& clips) {
    if (!source || clips.empty()) return;
    // Varies the pitch between 0.9 and 1.1, so repeated clips sound less alike; a draw of 0.5
    // gives 1.0.
    source->pitch = 1.1f - Random::Engine().value() / 5.0f;
    source->clip = clips[Random::Engine().Range(0, static_cast<int>(clips.size()))];
    source->Play();
}

KELD_REGISTER(LavasaurusMovement, Behaviour)
    .Field("currentLavasaurusState", &LavasaurusMovement::currentLavasaurusState)
    .Field("lavasaurusAgent", &LavasaurusMovement::lavasaurusAgent)
    .Field("LavasurursAnim", &LavasaurusMovement::LavasurursAnim)
    .Field("DropingPef", &LavasaurusMovement::DropingPef)
    .Field("DropingClone", &LavasaurusMovement::DropingClone)
    .Field("inventoryBag", &LavasaurusMovement::inventoryBag)
    .Field("paths", &LavasaurusMovement::paths)
    .Field("DropingSpwnPoint", &LavasaurusMovement::DropingSpwnPoint)
    .Field("DropingDestinationPoint", &LavasaurusMovement::DropingDestinationPoint)
    .Field("currentDestination", &LavasaurusMovement::currentDestination)
    .Field("dropingTime", &LavasaurusMovement::dropingTime)
    .Field("isRichToDestination", &LavasaurusMovement::isRichToDestination)
    .Field("aud", &LavasaurusMovement::aud)
    .Field("footstepAud", &LavasaurusMovement::footstepAud)
    .Field("droppingClip", &LavasaurusMovement::droppingClip)
    .Field("lavasaurusNoiseClips", &LavasaurusMovement::lavasaurusNoiseClips)
    .Field("footstepClips", &LavasaurusMovement::footstepClips)
    .Field("randomAudioWaitTime", &LavasaurusMovement::randomAudioWaitTime)
    .Field("playingDroppingAudio", &LavasaurusMovement::playingDroppingAudio)
    .Field("playerInside", &LavasaurusMovement::playerInside)
    .Field("droppingSequenceRunning", &LavasaurusMovement::droppingSequenceRunning)
    .Method("OnEnterExitLavaGate", &LavasaurusMovement::OnEnterExitLavaGate)
    .Method("StartWalkingLavasaurus", &LavasaurusMovement::StartWalkingLavasaurus)
    .Method("Droping", &LavasaurusMovement::Droping)
    .Method("Fade", &LavasaurusMovement::Fade)
    .Method("PlayRandomAudio", &LavasaurusMovement::PlayRandomAudio)
    .Method("PlayFootstepAudio", &LavasaurusMovement::PlayFootstepAudio);

}  // namespace keld
