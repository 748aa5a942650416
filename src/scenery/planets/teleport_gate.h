#pragma once
// A teleport gate between two planets: a mouth near each planet, facing the
// other, and two particle streams along one curve between the mouths, the
// forward one from the main planet's mouth and the backward one the same
// curve run in reverse. Built while the scene is edited (by the planet field
// generator and the gate's editor buttons); at run time TeleportGateMotion
// moves the curves.
//
// Parts, children of the gate by name: "ForwardGatePoint0Particles" and
// "BackwardGatePoint0Particles" (copies of the mouth template, whose first
// child marks the opening), "ForwardTeleportGate" and "BackwardTeleportGate"
// (copies of the stream template, holding a spline on a child object).
#include <optional>
#include <vector>

#include "platform/bezier_spline.h"
#include "platform/mathf.h"
#include "platform/scene_object.h"
#include "scenery/planets/teleport_gate_motion.h"

namespace keld {

class TeleportGate : public Behaviour {
public:
    Ref<GameObject> mainPlanet;
    Ref<GameObject> connectingPlanet;
    bool showDebugLine = false;
    bool showDebugEndPoints = false;
    Ref<GameObject> endPointParticleTemplate;
    Ref<GameObject> splineParticleTemplate;
    float mainPlanetEndPointOffset = 0.0f;
    float connectingPlanetEndPointOffset = 0.0f;
    float mainPlanetTeleportGateOffset = 0.0f;
    float connectingPlanetTeleportGateOffset = 0.0f;
    float endPointParticleScaleMin = 0.1f;
    float endPointParticleScaleMax = 1.0f;
    float splineParticleScaleMultiplier = 1.0f;
    int numberOfPoints = 2;  // per spline, ends included
    float splineSmoothness = 0.0f;
    float endPointSmoothness = 0.0f;
    float endPointClearance = 0.0f;
    float pointRandomizedDistanceFromDirectLine = 0.0f;
    Ref<Transform> forwardGatePoint0Particles;
    Ref<Transform> backwardGatePoint0Particles;
    Ref<Transform> forwardTeleportGate;
    Ref<Transform> backwardTeleportGate;
    Ref<BezierSpline> forwardBezierSpline;
    Ref<BezierSpline> backwardBezierSpline;
    std::vector<Ref<BezierPoint>> forwardPoints;
    std::vector<Ref<BezierPoint>> backwardsPoints;
    Ref<TeleportGateMotion> motion;
    float scale = 0.0f;
    Vector3 scaleV{0.0f};

    // With both planets set: the parts, both splines initialised, then the
    // mouths, streams, points and handles placed.
    void GenerateTeleportGate();
    // The same without initialising the splines (unless their point counts
    // no longer match `numberOfPoints`).
    void UpdateTeleportGate();
    // The handles only.
    void UpdateControlPoints();
    void UpdateMotionPoints();
    // The gate's TeleportGateMotion, added when it has none.
    TeleportGateMotion* GetMotion();

    // Settings changed in the editor.
    void OnValidate() { GetMotion(); }
    // Editor drawing only.
    void OnDrawGizmosSelected() {}

private:
    bool PlanetsSet() const { return mainPlanet && connectingPlanet; }
    int PointCount();
    bool GetParticles();
    bool MatchPointCounts();
    bool UpdateParticlesTransformValues();
    // Where the two openings are, when both particle points have one.
    struct GateOpenings {
        Vector3 forward, backward;
    };
    std::optional<GateOpenings> Openings() const;
    void UpdateSplinePoints();
    void UpdateSplinePointControls();
};

}  // namespace keld
