#pragma once
// A checkpoint zone: remembers the last zone the player entered, for the
// respawn in the second chapter's level.
#include "frame/vr_waypoint1.h"
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

class BoxCollider;
class Collider;

class Checkpoint : public Behaviour {
public:
    Ref<BoxCollider> col;                 // the zone
    Ref<VRWaypoint1> checkpointWaypoint;  // where the respawn puts the player
    Color colorHalf{1.0f, 1.0f, 1.0f, 0.25f};  // the zone's outline in the level editor

    // A collider of a "Player"-tagged object entering the zone writes
    // "checkpoint" = this zone's object name.
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace keld
