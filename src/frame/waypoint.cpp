#include "frame/waypoint.h"

#include "frame/game_controller.h"
#include "platform/log.h"
#include "frame/layer_hooks.h"

namespace keld {

namespace {
constexpr float kDefaultGlideSpeed = 1.5f;
}  // namespace

void FaceRig(Transform& waypoint, const GameObject* player) {
    if (!player) return;
    const Vector3 rig = player->transform()->position();
    waypoint.LookAt(Vector3(rig.x, waypoint.position().y, rig.z));
}

void ShowConnectedWaypoints(const std::vector<Waypoint>& links, GameController* hub) {
    for (const Waypoint& link : links) {
        if (!link.waypoint) continue;
        link.waypoint->SetActive(true);
        if (hub) hub->activeWaypoints.push_back(link.waypoint);
    }
}

void TellBagPlayerMoving(PlayerBag* bag, const GameObject& waypoint, bool moving) {
    if (bag)
        bag->PlayerMoving(moving);
    else
        Warn(waypoint.name, std::string("no invScript set; the bag is not told that the player ") +
                                 (moving ? "moves" : "stopped"));
}

float GlideSpeedOrDefault(const GameObject& waypoint, float speed) {
    // A speed of 0 or less would never arrive and leave the player stuck as moving.
    if (speed > 0.0f) return speed;
    Warn(waypoint.name, "glide speed " + FloatToText(speed) + " is not positive; gliding at " +
                                 FloatToText(kDefaultGlideSpeed));
    return kDefaultGlideSpeed;
}

KELD_REGISTER(Waypoint, void).Field("waypoint", &Waypoint::waypoint);

}  // namespace keld
