/*
 * Drives a bug as a small state machine over a navigation agent. Update handles the patrol and the
 * chase, while events move the bug between states: the chase zone's onPlayerTrigger, the shell's
 * OnFill and the bug's own trigger contacts. Delayed calls go through Invoke by method name, so
 * those names must match the registration at the end. GotoEmptyShell takes precedence: the zone,
 * the player's touch and the delayed return to the lava all check for it and leave the bug alone.
 * BugChaseTriggerScript sits at the end and only reports the player's crossings.
 */
#include "areas/fire/explosive_bug_movement.h"

#include <algorithm>

#include "areas/fire/empty_shell.h"
#include "frame/game_controller.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"

namespace keld {

namespace {
constexpr float kArrived = 1.0f;
// Subtracted from the agent's speed, not a divisor: 3.5 becomes 2.0.
constexpr float kLureSlowdown = 1.5f;
}  // namespace

// ---- life ----

void ExplosiveBugMovement::OnEnable() {
    // Both events are static and outlive any single bug, so OnDisable has to remove what is added
    // here.
    EmptyShell::OnFill.Add(this, &ExplosiveBugMovement::SetEggTarget);
    BugChaseTriggerScript::onPlayerTrigger.Add(this, &ExplosiveBugMovement::SetTriggerTarget);
    ExplosiveBugAgent = GetComponent<NavMeshAgent>();
    ExlosiveAnimator = GetComponent<Animator>();
    if (GameObject* rig = GameObject::FindWithTag("Player")) MainPlayer = rig->transform();
    // Has to follow the agent lookup above, because SetAgentTarget does nothing without an agent.
    SetAgentTarget(Spot(0));
    BugCurrentState = BugState::GotoLava;
    SetAnimation("Fly Forward", true);
    // Delayed so that the check does not depend on the shell having been set up before this bug is
    // enabled.
    Invoke("CheckForEmptyShell", 0.5f);
}

void ExplosiveBugMovement::OnDisable() {
    EmptyShell::OnFill.Remove(this, &ExplosiveBugMovement::SetEggTarget);
    BugChaseTriggerScript::onPlayerTrigger.Remove(this, &ExplosiveBugMovement::SetTriggerTarget);
}

// Restores the lured state without the flight: the bug is warped to eggShellNear and stopped.
// SetEggTarget is the counterpart for a shell filled during play, where the bug flies there.
void ExplosiveBugMovement::CheckForEmptyShell() {
    EmptyShell* shell = EmptyShell::Instance.get();
    if (!shell || !shell->isEggFill) return;
    // The shell was filled before (a reload): the bug waits at it.
    if (ExplosiveBugAgent && eggShellNear) ExplosiveBugAgent->Warp(eggShellNear->position());
    BugCurrentState = BugState::GotoEmptyShell;
    SetAgentTarget(ShellTransform.get());
    if (ExplosiveBugAgent) ExplosiveBugAgent->isStopped = true;
}

// ---- patrol and chase ----

void ExplosiveBugMovement::Update() {
    if (!ExplosiveBugAgent) return;
    switch (BugCurrentState) {
        case BugState::GotoLava:
        case BugState::GotoOrignalPosition:
            // Each arrival flips the patrol leg. A bug in GotoLava that comes within 1 unit gets
            // spot 1 and GotoOrignalPosition; at the next arrival it gets spot 0 and GotoLava
            // again.
            if (ExplosiveBugAgent->remainingDistance() < kArrived) {
                const bool toHome = BugCurrentState == BugState::GotoLava;
                SetAgentTarget(Spot(toHome ? 1 : 0));
                BugCurrentState = toHome ? BugState::GotoOrignalPosition : BugState::GotoLava;
            }
            break;
        case BugState::FollowPlayer:
            // Repeated every frame because SetAgentTarget passes on a position, not the transform,
            // so one call would not follow a moving player.
            SetAgentTarget(MainPlayer.get());
            break;
        // No steering here: the destination set on entering the state stays in force.
        case BugState::GotoEmptyShell:
        case BugState::Explode:
            break;
    }
}

void ExplosiveBugMovement::SetTriggerTarget() {
    if (BugCurrentState == BugState::GotoEmptyShell) return;
    BugChaseTriggerScript* zone = BugChaseTriggerScript::Instance.get();
    // Crossed sets isPlayerExit before it raises the event, so the flag already tells leaving from
    // entering. After an exit the bug keeps chasing for BugFollowingTime, 3 s by default, before
    // it turns back.
    if (zone && zone->isPlayerExit) {
        Invoke("SetAgentToLava", BugFollowingTime);
        return;
    }
    SetAgentTarget(MainPlayer.get());
    BugCurrentState = BugState::FollowPlayer;
}

void ExplosiveBugMovement::SetAgentToLava() {
    // A lured bug stays at the shell, also when its return was due from before the lure.
    if (BugCurrentState == BugState::GotoEmptyShell) return;
    SetAgentTarget(Spot(0));
    BugCurrentState = BugState::GotoLava;
}

// ---- touching ----

void ExplosiveBugMovement::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* go = other->gameObject();
    if (go->CompareTag("Player")) {
        // A lured bug ignores the player; one already going off does not start again.
        if (BugCurrentState == BugState::GotoEmptyShell || BugCurrentState == BugState::Explode) return;
        BugCurrentState = BugState::FollowPlayer;
        SetAgentTarget(MainPlayer.get());
        // Added on top of the current speed: with the default of 2, a speed of 3.5 becomes 5.5 for
        // the final rush.
        if (ExplosiveBugAgent) ExplosiveBugAgent->speed += SpeedUpBug;
        StartCoroutine(GoingToExplodeBug());
    } else if (go->name == "Shell" && BugCurrentState != BugState::FollowPlayer) {
        // The two seconds let the bug fly on after touching the shell's trigger before StopAgent
        // halts it.
        Invoke("StopAgent", 2.0f);
    }
}

// Timeline from the touch: the warning animation starts at 0.5 s, the blast, sound and kill come
// at 1.0 s, and the bug is destroyed at 2.0 s.
Routine ExplosiveBugMovement::GoingToExplodeBug() {
    // 1.
    BugCurrentState = BugState::Explode;
    co_yield WaitForSeconds(0.5f);
    // 2.
    SetAnimation("Fly Forward", false);
    SetAnimation("Going To Explode", true);
    co_yield WaitForSeconds(0.5f);
    // 3.
    SetAnimation("Explode", true);
    // The blast effect is expected as the first child of the bug's first child; if either is
    // absent, the explosion goes on without it.
    if (Transform* model = transform()->GetChild(0))
        if (Transform* blast = model->GetChild(0)) blast->gameObject()->SetActive(true);
    if (aud) {
        aud->clip = explosiveClip;
        aud->Play();
    }
    if (ExlosiveAnimator) ExlosiveAnimator->Play("Die");
    if (MainPlayer)
        if (auto* hub = MainPlayer->gameObject()->GetComponent<GameController>())
            hub->KillPlayer("Watch out For Explosive Bugs!");
    // Destroying the object at once would cut off the death animation and the blast beneath it.
    co_yield WaitForSeconds(1.0f);
    // 4.
    keld::Destroy(gameObject());
}

// ---- the lure ----

void ExplosiveBugMovement::SetEggTarget() {
    SetAgentTarget(ShellTransform.get());
    BugCurrentState = BugState::GotoEmptyShell;
    // Drops a return to the lava that SetTriggerTarget may have queued when the player left the
    // zone.
    CancelInvoke("SetAgentToLava");
    StartCoroutine(BugInvestigation());
}

// Slows the bug at once, halts it at 2 s and lets it move on at 4 s. The slowdown is not undone
// afterwards.
Routine ExplosiveBugMovement::BugInvestigation() {
    if (!ExplosiveBugAgent) co_return;
    // The floor keeps the speed from going negative: 1.0 gives 0, not -0.5.
    ExplosiveBugAgent->speed = std::max(0.0f, ExplosiveBugAgent->speed - kLureSlowdown);
    co_yield WaitForSeconds(2.0f);
    ExplosiveBugAgent->isStopped = true;
    co_yield WaitForSeconds(2.0f);
    ExplosiveBugAgent->isStopped = false;
}

// Sets the state as well as stopping, so that Update no longer hands out patrol or chase
// destinations.
void ExplosiveBugMovement::StopAgent() {
    if (ExplosiveBugAgent) ExplosiveBugAgent->isStopped = true;
    BugCurrentState = BugState::GotoEmptyShell;
}

// ---- helpers ----

void ExplosiveBugMovement::SetAgentTarget(Transform* traget) {
    if (ExplosiveBugAgent && traget) ExplosiveBugAgent->SetDestination(traget->position());
}

void ExplosiveBugMovement::SetAnimation(std::string name, bool setState) {
    if (ExlosiveAnimator) ExlosiveAnimator->SetBool(name, setState);
}

// Callers pass only 0 or 1, so just the upper bound and an unset entry are checked.
Transform* ExplosiveBugMovement::Spot(int index) const {
    if (index < static_cast<int>(destinationPosition.size()) && destinationPosition[index])
        return destinationPosition[index].get();
    WarnOnce(*this, "spots", "`destinationPosition` needs the lava spot and the home spot; the bug hovers");
    return nullptr;
}

// ---- the chase zone ----

void BugChaseTriggerScript::Start() { Instance = this; }

void BugChaseTriggerScript::OnTriggerEnter(Collider* other) { Crossed(other, false); }
void BugChaseTriggerScript::OnTriggerExit(Collider* other) { Crossed(other, true); }

void BugChaseTriggerScript::Crossed(Collider* other, bool exit) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    // Must come before the event, since SetTriggerTarget reads this flag to choose between chase
    // and return.
    isPlayerExit = exit;
    if (onPlayerTrigger.HasListeners()) onPlayerTrigger.Invoke();
}

KELD_REGISTER(ExplosiveBugMovement, Behaviour)
    .Field("BugCurrentState", &ExplosiveBugMovement::BugCurrentState)
    .Field("ExplosiveBugAgent", &ExplosiveBugMovement::ExplosiveBugAgent)
    .Field("ExlosiveAnimator", &ExplosiveBugMovement::ExlosiveAnimator)
    .Field("destinationPosition", &ExplosiveBugMovement::destinationPosition)
    .Field("eggShellNear", &ExplosiveBugMovement::eggShellNear)
    .Field("MainPlayer", &ExplosiveBugMovement::MainPlayer)
    .Field("ShellTransform", &ExplosiveBugMovement::ShellTransform)
    .Field("SpeedUpBug", &ExplosiveBugMovement::SpeedUpBug)
    .Field("DecreseSpeed", &ExplosiveBugMovement::DecreseSpeed)
    .Field("BugFollowingTime", &ExplosiveBugMovement::BugFollowingTime)
    .Field("aud", &ExplosiveBugMovement::aud)
    .Field("explosiveClip", &ExplosiveBugMovement::explosiveClip)
    .Method("SetAgentTarget", &ExplosiveBugMovement::SetAgentTarget)
    .Method("CheckForEmptyShell", &ExplosiveBugMovement::CheckForEmptyShell)
    .Method("SetEggTarget", &ExplosiveBugMovement::SetEggTarget)
    .Method("SetTriggerTarget", &ExplosiveBugMovement::SetTriggerTarget)
    .Method("SetAgentToLava", &ExplosiveBugMovement::SetAgentToLava)
    .Method("StopAgent", &ExplosiveBugMovement::StopAgent)
    .Method("BugInvestigation", &ExplosiveBugMovement::BugInvestigation)
    .Method("GoingToExplodeBug", &ExplosiveBugMovement::GoingToExplodeBug);

KELD_REGISTER(BugChaseTriggerScript, Behaviour).Field("isPlayerExit", &BugChaseTriggerScript::isPlayerExit);

}  // namespace keld
