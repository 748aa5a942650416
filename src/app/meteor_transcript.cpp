// The transcript's lines for the meteorite area:
//   Cannon 'Cannon' repaired
//   Seated in the cannon 'Cannon' / Out of the cannon 'Cannon'
//   Cannon 'FiringRig' fired, ready again at 31.2 s
//   Meteor shot down / Electromagnetic meteor shot down
//   Shard heaps on the ground: 1
#include <cstdio>

#include "app/scenery_transcript.h"
#include "areas/fire/cannon_manager.h"
#include "areas/fire/meteorite_manager.h"
#include "areas/fire/meteorite_movement.h"
#include "areas/fire/meteorite_puzzle.h"
#include "platform/physics.h"

namespace keld::app {

namespace {

using watch::All;
using watch::Once;
using watch::Q;
using watch::State;

std::string Seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(s));
    return buf;
}

}  // namespace

std::vector<SceneryWatch::Rule> MeteorRules() {
    std::vector<SceneryWatch::Rule> r;
    r.push_back({All<MeteoritePuzzle>(), State<MeteoritePuzzle>([](MeteoritePuzzle& p) {
                     return Once(p.isFixed, "Cannon " + Q(p) + " repaired");
                 }),
                 true, false, {}});
    r.push_back({All<MeteoritePuzzle>(), State<MeteoritePuzzle>([](MeteoritePuzzle& p) {
                     return (p.insideCannon ? "Seated in the cannon " : "Out of the cannon ") + Q(p);
                 }),
                 false, false, {}});
    r.push_back({All<CannonManager>(), State<CannonManager>([](CannonManager& c) {
                     return Once(c.nextFire > 0.0f, "Cannon " + Q(c) + " fired, ready again at " + Seconds(c.nextFire) + " s");
                 }),
                 false, false, {}});
    // A hit switches the meteor's collider off; a landing leaves it on.
    r.push_back({All<MeteoriteMovement>(), State<MeteoriteMovement>([](MeteoriteMovement& m) {
                     const Collider* col = m.GetComponent<Collider>();
                     const bool shot = col && !col->enabled() && m.Expolosion && m.Expolosion->activeSelf();
                     return Once(shot, m.isElectroMegnetic ? "Electromagnetic meteor shot down" : "Meteor shot down");
                 }),
                 true, false, {}});
    r.push_back({All<MeteoriteManager>(), State<MeteoriteManager>([](MeteoriteManager& f) {
                     return "Shard heaps on the ground: " + std::to_string(f.shardsOnGround);
                 }),
                 false, false, {}});
    return r;
}

}  // namespace keld::app
