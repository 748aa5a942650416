#pragma once
// Desktop test walker: a press on this surface sends the player's
// navigation agent to the point looked at.
#include "platform/scene_object.h"

namespace keld {

class EventTrigger;
class NavMeshAgent;

class VRWalkableSurface : public Behaviour {
public:
    Ref<GameObject> player;
    Ref<EventTrigger> myTrigger;
    Ref<NavMeshAgent> navmeshAgent;
    // Where the navigation ray from the agent toward the looked-at point ended.
    Vector3 navmeshHit{0.0f};
    bool blocked = false;

    void Start() override;
    void OnPointerDown();
};

}  // namespace keld
