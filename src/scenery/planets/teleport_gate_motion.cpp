/*
 * Moves the inner points of a gate's two curves and switches its particle systems on and off at
 * random. Start pairs the points of both curves by position, gives each pair a leader object and
 * then starts the Visibility coroutine. From then on LateUpdate steers each leader and copies its
 * position onto both points of the pair, picking a new target once the leader is within 2% of the
 * wander radius. The lists of points, leaders, origins and targets are parallel, one index for
 * all. The two loops meet in `hidden`: Visibility sets it through Show and Hide, and LateUpdate
 * does nothing while it is true.
 */
#include "scenery/planets/teleport_gate_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace keld {

namespace {

// The inner points of a spline: all but the first and the last.
std::vector<Ref<BezierPoint>> InnerPoints(const BezierSpline* spline) {
    std::vector<Ref<BezierPoint>> out;
    if (!spline) return out;
    const auto points = spline->points();
    // Writing the bound as `i + 1 < size` keeps an empty spline from wrapping the unsigned size
    // below zero. Four points give entries 1 and 2; two or fewer give an empty list.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) out.emplace_back(points[i]);
    return out;
}

// `from` turned toward `to` by at most `maxRadians`, keeping its length.
Vector3 RotateTowards(const Vector3& from, const Vector3& to, float maxRadians) {
    const Vector3 a = Normalized(from), b = Normalized(to);
    if (a == Vector3(0.0f)) return b;
    if (b == Vector3(0.0f)) return a;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
    // return NaN.
    const float angle = std::acos(std::clamp(Dot(a, b), -1.0f, 1.0f));
    if (angle <= maxRadians) return b;
    Vector3 axis = Cross(a, b);
    // Opposite directions have no cross product to turn about, so a perpendicular axis is chosen:
    // from up, or from right when `a` is itself nearly vertical.
    if (Magnitude(axis) < 1e-6f) axis = Cross(a, std::fabs(a.y) < 0.9f ? kUp : kRight);
    return AngleAxis(maxRadians * Mathf::Rad2Deg, axis) * a;
}

}  // namespace

void TeleportGateMotion::UpdatePoints() {
    splines.clear();
    for (BezierSpline* s : GetComponentsInChildren<BezierSpline>(true)) splines.emplace_back(s);
    // Takes the first spline found as the leading one, so the order of the gate's children decides
    // which curve leads.
    moveablePoints = InnerPoints(splines.empty() ? nullptr : splines[0].get());
}

void TeleportGateMotion::Start() {
    startTime_ = Engine::Current().time();

    // 1-2. The inner points of both curves, the backward ones reversed.
    UpdatePoints();
    followingMoveablePoints.clear();
    if (splines.size() < 2) {
        Warn(gameObject()->name, "" + std::to_string(splines.size()) +
                   " spline(s) under the gate, two are needed; its points stay where they are");
        // With no points left, the loop below creates no leaders and LateUpdate has nothing to
        // move, yet the gate still toggles.
        moveablePoints.clear();
    } else {
        followingMoveablePoints = InnerPoints(splines[1].get());
        // The backward curve runs the other way: with inner points F1, F2 and B1, B2, F1 coincides
        // with B2, so reversing gives the pairs F1-B2 and F2-B1.
        std::reverse(followingMoveablePoints.begin(), followingMoveablePoints.end());
        const std::size_t n = std::min(moveablePoints.size(), followingMoveablePoints.size());
        if (moveablePoints.size() != followingMoveablePoints.size())
            Warn(gameObject()->name, "the curves have " +
                       std::to_string(moveablePoints.size()) + " and " +
                       std::to_string(followingMoveablePoints.size()) + " inner points; " + std::to_string(n) +
                       " of them move");
        // Both lists are cut to the shorter length because LateUpdate indexes them with the
        // leader's index.
        moveablePoints.resize(n);
        followingMoveablePoints.resize(n);
    }

    // 3-4. One leader per inner point, looking at its first target.
    GameObject* leaders = GameObject::Create("PointLeaders", transform());
    pointLeaders.clear();
    originalLocations.clear();
    nextLocations.clear();
    for (const Ref<BezierPoint>& point : moveablePoints) {
        const Vector3 at = point->position();
        const Vector3 target = at + Random::Engine().insideUnitSphere() * distanceEveryMove;
        originalLocations.push_back(at);
        nextLocations.push_back(target);
        GameObject* leader = GameObject::Create("PointLeader", leaders->transform());
        leader->transform()->SetPosition(at);
        leader->transform()->LookAt(target);
        pointLeaders.emplace_back(leader);
    }

    // 5. The particle systems, and the visibility.
    particleSystems.clear();
    for (ParticleSystem* ps : GetComponentsInChildren<ParticleSystem>(true)) particleSystems.emplace_back(ps);
    // Started last, since Visibility goes through `particleSystems` when it applies the first
    // state.
    StartCoroutine(Visibility());
}

void TeleportGateMotion::LateUpdate() {
    // The negated comparison also stops on a NaN radius. While hidden, leaders hold their place
    // and continue from there when shown.
    if (hidden || !(distanceEveryMove > 0.0f)) return;
    const float dt = Time::deltaTime();
    for (std::size_t i = 0; i < pointLeaders.size(); ++i) {
        GameObject* leader = pointLeaders[i].get();
        if (!leader || !moveablePoints[i] || !followingMoveablePoints[i]) continue;
        Transform* t = leader->transform();

        // 1-2. Turn toward the target, no faster than the turn rate, and go forward.
        const Vector3 toTarget = nextLocations[i] - t->position();
        // A leader exactly on its target has no direction to turn to and keeps its heading.
        if (Magnitude(toTarget) > 0.0f) {
            const Vector3 heading = RotateTowards(t->forward(), toTarget, rotationSpeed * dt);
            t->SetRotation(LookRotation(heading));
        }
        t->Translate(Vector3(0.0f, 0.0f, movementSpeed * dt), Space::Self);

        // 3. Both curves keep sharing their inner points.
        moveablePoints[i]->SetPosition(t->position());
        followingMoveablePoints[i]->SetPosition(t->position());

        // 4. Close enough: a new target about the built place.
        if (Distance(t->position(), nextLocations[i]) < distanceEveryMove * 0.02f)
            nextLocations[i] = originalLocations[i] + Random::Engine().insideUnitSphere() * distanceEveryMove;
    }
}

Routine TeleportGateMotion::Visibility() {
    Log("started");
    const float ratio = minToggleStateTime / maxToggleStateTime;
    const bool timesUsable = std::isfinite(ratio) && maxToggleStateTime > 0.0f && minToggleStateTime >= 0.0f;
    // The chance of starting shown is about the ratio: 10 s and 20 s give 0.5, so roughly half the
    // gates start visible. When both times are 0 the ratio is NaN, the comparison fails and the
    // gate starts hidden.
    hidden = !(Random::Engine().value() > 1.0f - ratio);
    Log(hidden ? "True" : "False");
    if (hidden) Hide();
    else Show();
    if (!timesUsable) {
        Warn(gameObject()->name, "toggle times " +
                   FloatToText(minToggleStateTime) + " to " + FloatToText(maxToggleStateTime) +
                   " s are not usable; the gate keeps its state");
        co_return;
    }

    // Times count from the gate's start, not from the application's.
    double nextChange = startTime_ + Random::Engine().Range(0.0f, maxToggleStateTime);
    while (true) {
        const double now = Engine::Current().time();
        if (now >= nextChange) {
            if (hidden) Show();
            else Hide();
            // Counted from `now` rather than from the missed moment, so one long frame causes a
            // single switch and not a burst of them.
            nextChange = now + Random::Engine().Range(minToggleStateTime, maxToggleStateTime);
        }
        co_yield nullptr;
    }
}

void TeleportGateMotion::Show() {
    hidden = false;
    for (const Ref<ParticleSystem>& ps : particleSystems)
        if (ps) ps->Play(false);
}

// Requests only an end to emission, and through `hidden` also halts the drifting of the curves
// until Show.
void TeleportGateMotion::Hide() {
    hidden = true;
    for (const Ref<ParticleSystem>& ps : particleSystems)
        if (ps) ps->Stop(false, ParticleSystemStopBehavior::StopEmitting);
}

// `startTime_` is not registered; Start sets it before Visibility reads it.
KELD_REGISTER(TeleportGateMotion, Behaviour)
    .Field("distanceEveryMove", &TeleportGateMotion::distanceEveryMove)
    .Field("movementSpeed", &TeleportGateMotion::movementSpeed)
    .Field("rotationSpeed", &TeleportGateMotion::rotationSpeed)
    .Field("debugShowPossibleMovement", &TeleportGateMotion::debugShowPossibleMovement)
    .Field("minToggleStateTime", &TeleportGateMotion::minToggleStateTime)
    .Field("maxToggleStateTime", &TeleportGateMotion::maxToggleStateTime)
    .Field("splines", &TeleportGateMotion::splines)
    .Field("moveablePoints", &TeleportGateMotion::moveablePoints)
    .Field("followingMoveablePoints", &TeleportGateMotion::followingMoveablePoints)
    .Field("pointLeaders", &TeleportGateMotion::pointLeaders)
    .Field("originalLocations", &TeleportGateMotion::originalLocations)
    .Field("nextLocations", &TeleportGateMotion::nextLocations)
    .Field("hidden", &TeleportGateMotion::hidden)
    .Field("particleSystems", &TeleportGateMotion::particleSystems)
    .Method("UpdatePoints", &TeleportGateMotion::UpdatePoints)
    .Method("Visibility", &TeleportGateMotion::Visibility);

}  // namespace keld
