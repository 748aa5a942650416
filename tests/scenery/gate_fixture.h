/*
 * Builds two planets, a gate wired to them and the particle templates it copies from, in one call,
 * and leaves the scene open so that a test can still change fields. The pointers are null until
 * BuildGate has run, so a test calls it before anything else. Forward and Backward read the gate's
 * two splines, which BuildGate does not set itself.
 */
#pragma once
// Two planets and a teleport gate between them, built in a scene made in
// code (no step runs until the scene ends, as while a scene is edited).
#include <gtest/gtest.h>

#include "platform/bezier_spline.h"
#include "platform/render.h"
#include "scenery/planets/teleport_gate.h"
#include "support/engine_fixture.h"

namespace keld::test {

// Each axis is compared on its own, so a vector that is off by tol on all three still passes.
inline void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class GateTest : public EngineTest {
protected:
    // The planets at M and C; the templates under an inactive holder. The
    // scene stays open until EndScene().
    void BuildGate(int points, const Vector3& m = {0, 0, 0}, const Vector3& c = {40, 0, 0}) {
        engine->BeginScene("Gates");
        mainPlanet = GameObject::Create("Main");
        mainPlanet->transform()->SetPosition(m);
        connectingPlanet = GameObject::Create("Other");
        connectingPlanet->transform()->SetPosition(c);

        GameObject* templates = GameObject::Create("Templates");
        // The holder goes inactive before it has children, so the templates are built under an
        // inactive parent from the start.
        templates->SetActive(false);
        mouthTemplate = GameObject::Create("Mouth", templates->transform());
        mouthTemplate->AddComponent<ParticleSystem>()->playOnAwake = false;
        GameObject::Create("Opening", mouthTemplate->transform());
        streamTemplate = GameObject::Create("Stream", templates->transform());
        streamTemplate->AddComponent<ParticleSystem>()->playOnAwake = false;
        streamTemplate->AddComponent<SplineParticles>();
        GameObject::Create("Spline", streamTemplate->transform())->AddComponent<BezierSpline>();

        GameObject* gateObject = GameObject::Create("Gate");
        gate = gateObject->AddComponent<TeleportGate>();
        gate->mainPlanet = mainPlanet;
        gate->connectingPlanet = connectingPlanet;
        gate->endPointParticleTemplate = mouthTemplate;
        gate->splineParticleTemplate = streamTemplate;
        // The four offsets all differ, so swapping the two ends or the two kinds of offset gives a
        // wrong number rather than a lucky match.
        gate->mainPlanetEndPointOffset = 4.0f;
        gate->connectingPlanetEndPointOffset = 6.0f;
        gate->mainPlanetTeleportGateOffset = 1.0f;
        gate->connectingPlanetTeleportGateOffset = 2.0f;
        gate->numberOfPoints = points;
        gate->splineSmoothness = 3.0f;
        gate->endPointSmoothness = 5.0f;
        gate->endPointClearance = 0.1f;
        gate->pointRandomizedDistanceFromDirectLine = 0.0f;
    }

    // Follows the gate and its spline without a null check, so both must exist by the time of the
    // call.
    std::vector<BezierPoint*> Forward() const { return gate->forwardBezierSpline->points(); }
    std::vector<BezierPoint*> Backward() const { return gate->backwardBezierSpline->points(); }

    GameObject* mainPlanet = nullptr;
    GameObject* connectingPlanet = nullptr;
    GameObject* mouthTemplate = nullptr;
    GameObject* streamTemplate = nullptr;
    TeleportGate* gate = nullptr;
};

}  // namespace keld::test
