/*
 * Builds a two-way gate between two planets: a mouth near each, and a forward and a backward
 * stream that follow splines between the mouths' openings. The work runs in a fixed order: find or
 * create the parts, size the splines, place mouths and streams, place the spline points, then set
 * their handles. Each step reads what the one before it left in the scene, so the order must be
 * kept. The backward spline is derived from the forward one, point by point in reverse. Gate size
 * and inner points are drawn at random, so a rebuild or update changes the shape, while
 * UpdateControlPoints leaves the points where they are.
 */
#include "scenery/planets/teleport_gate.h"

#include "platform/log.h"
#include "platform/random.h"
#include "platform/registry.h"

namespace keld {

namespace {

// These names serve both to find existing children and to name new copies. They must stay the same
// in both uses, or a later run would not find the parts made by an earlier one and would add more.
constexpr const char* kForwardMouth = "ForwardGatePoint0Particles";
constexpr const char* kBackwardMouth = "BackwardGatePoint0Particles";
constexpr const char* kForwardStream = "ForwardTeleportGate";
constexpr const char* kBackwardStream = "BackwardTeleportGate";
constexpr const char* kNoTemplates = "Set Particle Templates";

// Looks one level down only and returns the first match, or null when there is none.
Transform* DirectChild(const Transform* parent, std::string_view name) {
    for (Transform* child : parent->children())
        if (child->gameObject()->name == name) return child;
    return nullptr;
}

// The spline on one of the stream's children (never on the stream itself,
// which is reparented over it).
BezierSpline* SplineUnder(const Transform* stream) {
    for (Transform* child : stream->children())
        if (auto* s = child->gameObject()->GetComponentInChildren<BezierSpline>(true)) return s;
    return nullptr;
}

// Keeps the spline's own order, which the reversed indexing below relies on. A null spline gives
// an empty list.
std::vector<Ref<BezierPoint>> PointsOf(const BezierSpline* spline) {
    std::vector<Ref<BezierPoint>> out;
    if (spline)
        for (BezierPoint* p : spline->points()) out.emplace_back(p);
    return out;
}

}  // namespace

// A spline needs its two ends, and the spacing of the inner points divides by the count less one.
// The field itself is not corrected, so the warning comes again on each call.
int TeleportGate::PointCount() {
    if (numberOfPoints >= 2) return numberOfPoints;
    Warn(gameObject()->name, "numberOfPoints " + std::to_string(numberOfPoints) +
               " is below 2; using 2");
    return 2;
}

// Always initialises both splines again. GetParticles has to come first, since it is what sets the
// two spline references used here.
void TeleportGate::GenerateTeleportGate() {
    if (!PlanetsSet() || !GetParticles()) return;
    const int n = PointCount();
    forwardBezierSpline->Initialise(n);
    backwardBezierSpline->Initialise(n);
    if (!UpdateParticlesTransformValues()) return;
    UpdateSplinePoints();
    UpdateSplinePointControls();
}

// Keeps the existing spline points when their counts are right, but still draws a new gate size
// and new places for the inner points.
void TeleportGate::UpdateTeleportGate() {
    if (!PlanetsSet() || !GetParticles()) return;
    MatchPointCounts();
    if (!UpdateParticlesTransformValues()) return;
    UpdateSplinePoints();
    UpdateSplinePointControls();
}

// Only the handles are set again, from where the points are now, so points moved by hand stay put.
void TeleportGate::UpdateControlPoints() {
    if (!PlanetsSet() || !GetParticles()) return;
    UpdateSplinePointControls();
}

void TeleportGate::UpdateMotionPoints() { GetMotion()->UpdatePoints(); }

// Reuses the component if the object has one and adds it otherwise, so the result can be used
// without a null test and repeated calls add no second one.
TeleportGateMotion* TeleportGate::GetMotion() {
    TeleportGateMotion* m = GetComponent<TeleportGateMotion>();
    if (!m) m = gameObject()->AddComponent<TeleportGateMotion>();
    motion = m;
    return m;
}

// For each part a reference already set wins, then a direct child of the right name, then a new
// copy of the template. A template is therefore needed only when a part is missing. After a
// failure the parts found so far stay set, and the next call goes on from them.
bool TeleportGate::GetParticles() {
    // 1. The mouths.
    for (auto [field, name] : {std::pair{&forwardGatePoint0Particles, kForwardMouth},
                               std::pair{&backwardGatePoint0Particles, kBackwardMouth}}) {
        if (*field) continue;
        if (Transform* found = DirectChild(transform(), name)) {
            *field = found;
            continue;
        }
        if (!endPointParticleTemplate) {
            LogError(kNoTemplates);
            return false;
        }
        GameObject* mouth = Instantiate(endPointParticleTemplate.get(), transform());
        mouth->name = name;
        *field = mouth->transform();
    }

    // 2. The streams, and the spline in each.
    for (auto [field, spline, name] :
         {std::tuple{&forwardTeleportGate, &forwardBezierSpline, kForwardStream},
          std::tuple{&backwardTeleportGate, &backwardBezierSpline, kBackwardStream}}) {
        if (!*field) {
            if (Transform* found = DirectChild(transform(), name)) {
                *field = found;
            } else {
                if (!splineParticleTemplate) {
                    LogError(kNoTemplates);
                    return false;
                }
                GameObject* stream = Instantiate(splineParticleTemplate.get());
                stream->name = name;
                stream->transform()->SetParent(transform(), false);
                *field = stream->transform();
            }
        }
        *spline = SplineUnder(field->get());
        // The spline is looked up on every call, even when the stream was already set, so a
        // replaced stream does not leave an old spline in use.
        if (!*spline) {
            LogError(std::string(kNoTemplates) + ": '" + name + "' holds no spline on a child object");
            return false;
        }
    }
    return true;
}

// Both splines are initialised again even if only one is off, because the backward points mirror
// the forward ones by index. Returns true when that was done.
bool TeleportGate::MatchPointCounts() {
    const int n = PointCount();
    const int forward = forwardBezierSpline->Count(), backward = backwardBezierSpline->Count();
    if (forward == n && backward == n) return false;
    Log("TeleportGate on '" + gameObject()->name + "': the splines hold " + std::to_string(forward) + " and " +
        std::to_string(backward) + " points, numberOfPoints is " + std::to_string(n) + "; initialising them again");
    forwardBezierSpline->Initialise(n);
    backwardBezierSpline->Initialise(n);
    return true;
}

// Needs both planets and all parts set. Returns false when a mouth has no child to act as its
// opening; by then the mouths have already been moved and scaled.
bool TeleportGate::UpdateParticlesTransformValues() {
    const Vector3 m = mainPlanet->transform()->position();
    const Vector3 c = connectingPlanet->transform()->position();

    // 1. The gate's size.
    scale = Random::Engine().Range(endPointParticleScaleMin, endPointParticleScaleMax);
    scaleV = Vector3(scale);

    // 2-3. Each mouth near its planet, facing away from the other planet.
    Transform* forwardMouth = forwardGatePoint0Particles.get();
    // With the planets at z 0 and z 100 and an offset of 20, the forward mouth goes to z 20.
    forwardMouth->SetPosition(m + mainPlanetEndPointOffset * Normalized(c - m));
    forwardMouth->LookAt(c);
    // LookAt turns the forward axis towards the other planet, and half a turn about the mouth's
    // own x axis reverses it.
    forwardMouth->Rotate(Vector3(180.0f, 0.0f, 0.0f), Space::Self);
    forwardMouth->localScale = scaleV;
    Transform* backwardMouth = backwardGatePoint0Particles.get();
    backwardMouth->SetPosition(c + connectingPlanetEndPointOffset * Normalized(m - c));
    backwardMouth->LookAt(m);
    backwardMouth->Rotate(Vector3(180.0f, 0.0f, 0.0f), Space::Self);
    backwardMouth->localScale = scaleV;

    // 4. The openings along each mouth's forward axis.
    Transform* forwardOpening = forwardMouth->GetChild(0);
    Transform* backwardOpening = backwardMouth->GetChild(0);
    if (!forwardOpening || !backwardOpening) {
        LogError("TeleportGate on '" + gameObject()->name + "': the mouth has no child to mark its opening");
        return false;
    }
    // The forward axis points away from the other planet, so a negative offset moves the opening
    // towards that planet. The offset is local and scales with the mouth: -5 at a gate size of 2
    // is 10 units.
    forwardOpening->localPosition = Vector3(0.0f, 0.0f, mainPlanetTeleportGateOffset);
    backwardOpening->localPosition = Vector3(0.0f, 0.0f, connectingPlanetTeleportGateOffset);

    // 5. The streams take the gate's size, their splines keep theirs; each
    // stream goes to its opening. Every child is put back, not only the
    // spline, so nothing is left behind at the scene root.
    for (auto [stream, opening] : {std::pair{forwardTeleportGate.get(), forwardOpening},
                                   std::pair{backwardTeleportGate.get(), backwardOpening}}) {
        // A copy of the list, because detaching a child changes the stream's own list during the
        // loop.
        const std::vector<Transform*> children = stream->children();
        for (Transform* child : children) child->SetParent(nullptr, true);
        stream->localScale = scaleV * splineParticleScaleMultiplier;
        for (Transform* child : children) child->SetParent(stream, true);
        // Moved only after the children are back, so that they travel with the stream.
        stream->SetPosition(opening->position());
    }
    return true;
}

// Empty when a mouth is unset or has no child; the callers here then return without changing any
// point or handle.
std::optional<TeleportGate::GateOpenings> TeleportGate::Openings() const {
    const Transform* forwardOpening = forwardGatePoint0Particles ? forwardGatePoint0Particles->GetChild(0) : nullptr;
    const Transform* backwardOpening = backwardGatePoint0Particles ? backwardGatePoint0Particles->GetChild(0) : nullptr;
    if (!forwardOpening || !backwardOpening) return std::nullopt;
    return GateOpenings{forwardOpening->position(), backwardOpening->position()};
}

void TeleportGate::UpdateSplinePoints() {
    const std::optional<GateOpenings> openings = Openings();
    if (!openings) return;
    const Vector3 a = openings->forward, b = openings->backward;
    const float length = Distance(a, b);
    // Also catches NaN, and keeps the division below from dividing by zero.
    if (!(length > 0.0f)) {
        Warn(gameObject()->name, "both openings are at one place; no points placed");
        return;
    }
    const Vector3 u = (b - a) / length;

    // 1-3. The forward points: the ends at the openings, the inner ones
    // spread over the line between the clearances, each moved a little.
    forwardPoints = PointsOf(forwardBezierSpline.get());
    const int n = static_cast<int>(forwardPoints.size());
    if (n < 2) return;
    forwardPoints[0]->SetPosition(a);
    for (int i = 1; i <= n - 2; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        // Squeezes the even spacing into the part between the clearances. With 5 points and a
        // clearance of 0.2 the inner points lie at 0.35, 0.5 and 0.65 of the length instead of
        // 0.25, 0.5 and 0.75.
        const float f = endPointClearance + (1.0f - 2.0f * endPointClearance) * t;
        // The shift may go in any direction, along the line as well as off it.
        const Vector3 offset = Random::Engine().insideUnitSphere() * pointRandomizedDistanceFromDirectLine;
        forwardPoints[static_cast<std::size_t>(i)]->SetPosition(a + u * length * f + offset);
    }
    forwardPoints[static_cast<std::size_t>(n - 1)]->SetPosition(b);

    // 4. The backward points on the same places, in reverse.
    backwardsPoints = PointsOf(backwardBezierSpline.get());
    // The smaller count guards the indexing if the splines differ. With 5 points, backward point 0
    // takes the place of forward point 4.
    const int m = std::min(n, static_cast<int>(backwardsPoints.size()));
    for (int j = 0; j < m; ++j)
        backwardsPoints[static_cast<std::size_t>(j)]->SetPosition(
            forwardPoints[static_cast<std::size_t>(n - 1 - j)]->position());
}

void TeleportGate::UpdateSplinePointControls() {
    const std::optional<GateOpenings> openings = Openings();
    if (!openings) return;
    const Vector3 a = openings->forward, b = openings->backward;
    const Vector3 u = Normalized(b - a);

    // The points as the splines hold them now, whatever numberOfPoints says.
    forwardPoints = PointsOf(forwardBezierSpline.get());
    backwardsPoints = PointsOf(backwardBezierSpline.get());
    const int n = static_cast<int>(forwardPoints.size());
    // Unequal counts would make the reversed index below pair the wrong points or run past the end
    // of a list.
    if (n != static_cast<int>(backwardsPoints.size())) {
        Warn(gameObject()->name, "the splines hold " + std::to_string(n) + " and " +
                   std::to_string(backwardsPoints.size()) + " points; their handles are left as they are");
        return;
    }
    for (int i = 0; i < n; ++i) {
        BezierPoint* p = forwardPoints[static_cast<std::size_t>(i)].get();
        const bool end = i == 0 || i == n - 1;
        // `u` has length 1, so the smoothness values are distances from the point to its handle.
        // The two end points have their own value.
        p->SetFollowingControlPointPosition(p->position() + u * (end ? endPointSmoothness : splineSmoothness));
    }
    // Must follow the loop above, since it reads the handles set there. The backward spline runs
    // the other way, so what leads out of its point j is what leads into forward point n - 1 - j:
    // with 5 points, backward 1 reads forward 3.
    for (int j = 0; j < n; ++j)
        backwardsPoints[static_cast<std::size_t>(j)]->SetFollowingControlPointPosition(
            forwardPoints[static_cast<std::size_t>(n - 1 - j)]->precedingControlPointPosition());
}

KELD_REGISTER(TeleportGate, Behaviour)
    .Field("mainPlanet", &TeleportGate::mainPlanet)
    .Field("connectingPlanet", &TeleportGate::connectingPlanet)
    .Field("showDebugLine", &TeleportGate::showDebugLine)
    .Field("showDebugEndPoints", &TeleportGate::showDebugEndPoints)
    .Field("endPointParticleTemplate", &TeleportGate::endPointParticleTemplate)
    .Field("splineParticleTemplate", &TeleportGate::splineParticleTemplate)
    .Field("mainPlanetEndPointOffset", &TeleportGate::mainPlanetEndPointOffset)
    .Field("connectingPlanetEndPointOffset", &TeleportGate::connectingPlanetEndPointOffset)
    .Field("mainPlanetTeleportGateOffset", &TeleportGate::mainPlanetTeleportGateOffset)
    .Field("connectingPlanetTeleportGateOffset", &TeleportGate::connectingPlanetTeleportGateOffset)
    .Field("endPointParticleScaleMin", &TeleportGate::endPointParticleScaleMin)
    .Field("endPointParticleScaleMax", &TeleportGate::endPointParticleScaleMax)
    .Field("splineParticleScaleMultiplier", &TeleportGate::splineParticleScaleMultiplier)
    .Field("numberOfPoints", &TeleportGate::numberOfPoints)
    .Field("splineSmoothness", &TeleportGate::splineSmoothness)
    .Field("endPointSmoothness", &TeleportGate::endPointSmoothness)
    .Field("endPointClearance", &TeleportGate::endPointClearance)
    .Field("pointRandomizedDistanceFromDirectLine", &TeleportGate::pointRandomizedDistanceFromDirectLine)
    .Field("forwardGatePoint0Particles", &TeleportGate::forwardGatePoint0Particles)
    .Field("backwardGatePoint0Particles", &TeleportGate::backwardGatePoint0Particles)
    .Field("forwardTeleportGate", &TeleportGate::forwardTeleportGate)
    .Field("backwardTeleportGate", &TeleportGate::backwardTeleportGate)
    .Field("forwardBezierSpline", &TeleportGate::forwardBezierSpline)
    .Field("backwardBezierSpline", &TeleportGate::backwardBezierSpline)
    .Field("forwardPoints", &TeleportGate::forwardPoints)
    .Field("backwardsPoints", &TeleportGate::backwardsPoints)
    .Field("motion", &TeleportGate::motion)
    .Field("scale", &TeleportGate::scale)
    .Field("scaleV", &TeleportGate::scaleV)
    .Method("GenerateTeleportGate", &TeleportGate::GenerateTeleportGate)
    .Method("UpdateTeleportGate", &TeleportGate::UpdateTeleportGate)
    .Method("UpdateControlPoints", &TeleportGate::UpdateControlPoints)
    .Method("UpdateMotionPoints", &TeleportGate::UpdateMotionPoints)
    .Method("GetMotion", &TeleportGate::GetMotion);

}  // namespace keld
