#pragma once
// The life of a teleport gate at run time: each inner point of its curves
// drifts about its built place, steered by an invisible leader that wanders
// toward random targets nearby, and the gate switches between shown and
// hidden at random intervals. Only the gate's own splines, points and
// particle systems are touched.
#include <vector>

#include "platform/bezier_spline.h"
#include "platform/render.h"
#include "platform/routine.h"
#include "platform/scene_object.h"

namespace keld {

class TeleportGateMotion : public Behaviour {
public:
    float distanceEveryMove = 0.0f;  // radius of the targets about each built place
    float movementSpeed = 0.0f;      // leader speed, units a second
    float rotationSpeed = 0.0f;      // leader turn rate, radians a second
    bool debugShowPossibleMovement = false;
    float minToggleStateTime = 10.0f;
    float maxToggleStateTime = 20.0f;
    std::vector<Ref<BezierSpline>> splines;  // 0 the forward, 1 the backward
    std::vector<Ref<BezierPoint>> moveablePoints;
    std::vector<Ref<BezierPoint>> followingMoveablePoints;  // reversed: entry i sits on moveablePoints[i]
    std::vector<Ref<GameObject>> pointLeaders;
    std::vector<Vector3> originalLocations;
    std::vector<Vector3> nextLocations;
    bool hidden = true;
    std::vector<Ref<ParticleSystem>> particleSystems;

    // The gate's splines, and the forward spline's inner points.
    void UpdatePoints();

    void Start() override;
    // Steers the leaders and puts the inner points on them.
    void LateUpdate() override;
    // Shows and hides the gate, once a frame.
    Routine Visibility();

    // Editor drawing only.
    void OnDrawGizmosSelected() {}
    // Settings changed in the editor.
    void OnValidate() { UpdatePoints(); }

private:
    void Show();
    void Hide();
    double startTime_ = 0.0;
};

}  // namespace keld
