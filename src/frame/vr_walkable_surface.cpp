#include "frame/vr_walkable_surface.h"

#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "platform/render_settings.h"

namespace keld {

void VRWalkableSurface::Start() {
    player = GameObject::FindWithTag("Player");
    if (player) navmeshAgent = player->GetComponent<NavMeshAgent>();
    WirePointerEvents();
}

void VRWalkableSurface::OnPointerDown() {
    Camera* cam = Camera::main();
    if (!cam || !navmeshAgent) {
        Warn("VRWalkableSurface", *this, "no main camera or no player agent");
        return;
    }
    RaycastHit hit;
    if (!Physics::Raycast(cam->transform()->position(), cam->transform()->forward(), hit, 100.0f)) return;
    // Without a navigation mesh the way to any point is open: the navigation
    // ray from the agent runs all the way to the point.
    navmeshHit = hit.point;
    blocked = false;
    navmeshAgent->SetDestination(hit.point);
}

KELD_REGISTER(VRWalkableSurface, Clickable)
    .Field("player", &VRWalkableSurface::player)
    .Field("navmeshAgent", &VRWalkableSurface::navmeshAgent)
    .Field("navmeshHit", &VRWalkableSurface::navmeshHit)
    .Field("blocked", &VRWalkableSurface::blocked);

}  // namespace keld
