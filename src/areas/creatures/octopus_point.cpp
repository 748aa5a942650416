/*
 * Plays a one-time creature scene when the player enters a trigger. Awake fills in references that
 * are not set, OnTriggerEnter starts DragonMove, and that coroutine steps through the scene,
 * waiting on CheckForDestinationReach for each of the two runs. The event system is off for the
 * first 1.5 s, and the waypoints come back only after the second run. playing_ guards a scene
 * under way and isActivatedPoint a finished one.
 */
#include "areas/creatures/octopus_point.h"

#include <cmath>

#include "frame/game_controller.h"
#include "frame/vr_waypoint1.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/registry.h"
#include "platform/render.h"

namespace keld {

void OctopusPoint::Awake() {
    if (!waypoints) waypoints = GameObject::Find("Waypoints");
    if (!Player)
        if (GameObject* player = GameObject::FindWithTag("Player")) Player = player->transform();
    if (!eventSystem) eventSystem = GameObject::Find("EventSystem");
    if (dragon) {
        if (!aud) aud = dragon->GetComponent<AudioSource>();
        if (!animator) animator = dragon->GetComponent<Animator>();
        if (!navMeshAgent) navMeshAgent = dragon->GetComponent<NavMeshAgent>();
    }
}

void OctopusPoint::Start() {
    // DragonMove sets this flag only at its end, so a scene that was cut short does not count as
    // played.
    if (isActivatedPoint) gameObject()->SetActive(false);
}

void OctopusPoint::OnTriggerEnter(Collider* other) {
    if (!other || other->gameObject()->tag != "Player") return;
    // One run at a time: a second entry while the creature runs changes nothing.
    if (playing_ || isActivatedPoint) return;
    if (!dragon) {
        WarnOnce(*this, "dragon", "OctopusPoint has no creature; the event is not played");
        return;
    }
    // 1.
    playing_ = true;
    dragon->SetActive(true);
    if (eventSystem) eventSystem->SetActive(false);
    StartCoroutine(DragonMove());
}

Routine OctopusPoint::DragonMove() {
    // 1.
    PlayAudio(true, OctopusWalk);
    // Only the markers go now; the waypoints object stays on until the event system is back.
    WaypointMeshToggle(false);
    co_yield WaitForSeconds(kInputOffSeconds);
    // 2.
    if (eventSystem) eventSystem->SetActive(true);
    if (waypoints) waypoints->SetActive(false);
    if (navMeshAgent && midTransform) navMeshAgent->SetDestination(midTransform->position());
    // Resumes on arrival, on timeout or when there is no agent, so the roar follows in each case.
    co_yield CheckForDestinationReach();
    // 3.
    if (animator) animator->SetTrigger("attack");
    PlayAudio(false, OctopusRor);
    co_yield WaitForSeconds(kRoarSeconds);
    // 4.
    if (navMeshAgent && endTransform) navMeshAgent->SetDestination(endTransform->position());
    PlayAudio(true, OctopusWalk);
    if (animator) animator->Play("run");
    co_yield CheckForDestinationReach();
    // 5.
    if (aud) aud->loop = false;
    // With looping off, the walk sound plays to its end. One full clip length covers whatever is
    // left: 0.3 s into a 1 s clip, 0.7 s remain and 1 s is waited.
    co_yield WaitForSeconds(OctopusWalk ? OctopusWalk->length : 0.0f);
    // 6.
    WaypointMeshToggle(true);
    if (waypoints) waypoints->SetActive(true);
    if (dragon) dragon->SetActive(false);
    if (Player)
        if (GameController* hub = Player->GetComponent<GameController>())
            hub->ShowMessage("What in the world was that ? \nIt doesn't belong here!!!", kMessageSeconds);
    isActivatedPoint = true;
    playing_ = false;
    // Comes last because a coroutine on a switched-off object is not resumed; the creature,
    // waypoints and flags must be settled by now.
    gameObject()->SetActive(false);
}

Routine OctopusPoint::CheckForDestinationReach() {
    if (!navMeshAgent) {
        Warn(*this, "OctopusPoint has no navigation agent; the creature does not run");
        co_return;
    }
    // 1.
    const float dist = navMeshAgent->remainingDistance();
    // Gives the agent time to work out its path. Just after SetDestination the remaining distance
    // can still read 0, which would pass for an arrival.
    co_yield WaitForSeconds(0.5f);
    // Counted after the half second, so a run may last about 60.5 s from the call.
    const double giveUp = Time::time() + kArrivalTimeoutSeconds;
    while (navMeshAgent) {
        // 2. Close to the end it turns toward the player itself.
        GameObject* creature = navMeshAgent->gameObject();
        if (navMeshAgent->remainingDistance() < kTurnNearDistance && Player) {
            // The agent must let go of the rotation or it would overwrite the turn below. Both
            // returns in this loop hand it back for the next run.
            navMeshAgent->updateRotation = false;
            Transform* t = creature->transform();
            const Vector3 toPlayer = Player->position() - t->position();
            // The factor is a share of the turn still left: at 0.02 s a frame it is 0.024, so the
            // creature eases round and slows as it lines up.
            t->SetRotation(Lerp(t->rotation(), LookRotation(toPlayer, t->up()), Time::deltaTime() * kTurnRate));
        }
        // 3.
        if (std::isfinite(dist) && navMeshAgent->pathStatus() == NavMeshPathStatus::PathComplete &&
            navMeshAgent->remainingDistance() == 0.0f) {
            navMeshAgent->updateRotation = true;
            co_return;
        }
        if (Time::time() >= giveUp) {
            Warn(*this, "the creature did not arrive within 60 s; the event goes on without it");
            navMeshAgent->updateRotation = true;
            co_return;
        }
        co_yield nullptr;
    }
}

void OctopusPoint::PlayAudio(bool isloop, const AudioClipRef& clip) {
    if (!aud) return;
    aud->loop = isloop;
    aud->clip = clip;
    aud->Play();
}

void OctopusPoint::WaypointMeshToggle(bool toggle) {
    if (!WaypointMain) return;
    for (const Waypoint& link : WaypointMain->connectedWaypoints) {
        if (!link.waypoint) continue;
        Transform* t = link.waypoint->transform();
        if (t->childCount() == 0) continue;
        // Only the renderer of the first child is switched; the marker object itself stays active.
        if (MeshRenderer* marker = t->GetChild(0)->GetComponent<MeshRenderer>()) marker->enabled = toggle;
    }
}

KELD_REGISTER(OctopusPoint, Behaviour)
    .Field("dragon", &OctopusPoint::dragon)
    .Field("waypoints", &OctopusPoint::waypoints)
    .Field("eventSystem", &OctopusPoint::eventSystem)
    .Field("OctopusRor", &OctopusPoint::OctopusRor)
    .Field("OctopusWalk", &OctopusPoint::OctopusWalk)
    .Field("aud", &OctopusPoint::aud)
    .Field("midTransform", &OctopusPoint::midTransform)
    .Field("endTransform", &OctopusPoint::endTransform)
    .Field("Player", &OctopusPoint::Player)
    .Field("isActivatedPoint", &OctopusPoint::isActivatedPoint)
    .Field("animator", &OctopusPoint::animator)
    .Field("navMeshAgent", &OctopusPoint::navMeshAgent)
    .Field("WaypointMain", &OctopusPoint::WaypointMain)
    .Method("DragonMove", &OctopusPoint::DragonMove)
    .Method("CheckForDestinationReach", &OctopusPoint::CheckForDestinationReach)
    .Method("WaypointMeshToggle", &OctopusPoint::WaypointMeshToggle);

}  // namespace keld
