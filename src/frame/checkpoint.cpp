/*
 * Stores the entered zone's object name under one preference key, so a later entry replaces the
 * earlier one and zones need distinct names.
 */
#include "frame/checkpoint.h"

#include "platform/physics.h"
#include "platform/preferences.h"
#include "platform/registry.h"

namespace keld {

void Checkpoint::OnTriggerEnter(Collider* other) {
    if (!other || !other->gameObject()->CompareTag("Player")) return;
    PlayerPrefs::SetString("checkpoint", gameObject()->name);
}

KELD_REGISTER(Checkpoint, Behaviour)
    .Field("col", &Checkpoint::col)
    .Field("checkpointWaypoint", &Checkpoint::checkpointWaypoint)
    .Field("colorHalf", &Checkpoint::colorHalf);

}  // namespace keld
