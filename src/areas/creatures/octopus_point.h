#pragma once
// The creature event: the first time the player reaches the point, a
// creature runs out along its path, stops to roar at the player, runs off
// and vanishes, while the waypoints around the player are hidden; then a
// message, and the point is never played again. `isActivatedPoint` reaches
// the save file through the point's saved-field list.
#include "platform/audio.h"
#include "platform/scene_object.h"
#include "platform/routine.h"

namespace keld {

class Animator;
class NavMeshAgent;
class VRWaypoint1;

class OctopusPoint : public Behaviour {
public:
    static constexpr float kInputOffSeconds = 1.5f;
    static constexpr float kRoarSeconds = 1.8f;
    static constexpr float kMessageSeconds = 4.0f;
    static constexpr float kTurnNearDistance = 2.0f;
    static constexpr float kTurnRate = 1.2f;
    // A run that has not arrived by then ends the event anyway (logged), so
    // the player is never left without waypoints.
    static constexpr float kArrivalTimeoutSeconds = 60.0f;

    Ref<GameObject> dragon;  // hidden until the event: audio source, animator, navigation agent
    Ref<GameObject> waypoints;    // "Waypoints"
    Ref<GameObject> eventSystem;  // "EventSystem"
    AudioClipRef OctopusRor;
    AudioClipRef OctopusWalk;
    Ref<AudioSource> aud;
    Ref<Transform> midTransform;
    Ref<Transform> endTransform;
    Ref<Transform> Player;
    bool isActivatedPoint = false;
    Ref<Animator> animator;
    Ref<NavMeshAgent> navMeshAgent;
    Ref<VRWaypoint1> WaypointMain;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Collider* other) override;

    Routine DragonMove();
    Routine CheckForDestinationReach();
    void PlayAudio(bool isloop, const AudioClipRef& clip);
    void WaypointMeshToggle(bool toggle);
    // The trigger box, drawn in the scene editor only.
    void OnDrawGizmos() {}

    bool playing() const { return playing_; }

private:
    bool playing_ = false;
};

}  // namespace keld
