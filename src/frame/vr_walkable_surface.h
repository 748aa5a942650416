#pragma once
// Desktop test walker: a press on this surface sends the player's
// navigation agent to the point looked at.
#include "frame/clickable.h"
#include "platform/scene_object.h"

namespace keld {

class NavMeshAgent;

class VRWalkableSurface : public Clickable {
public:
    Ref<GameObject> player;
    Ref<NavMeshAgent> navmeshAgent;
    // Where the navigation ray from the agent toward the looked-at point ended.
    Vector3 navmeshHit{0.0f};
    bool blocked = false;

    void Start() override;
    void OnPointerDown() override;
};

}  // namespace keld
