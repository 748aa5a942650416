// Laying out a large planet field: the generator placing N planets (each
// placement tests its clearance sphere against every collider placed before)
// and building the gates between near neighbours, as a scene load does it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/bezier_spline.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/planet_art.h"
#include "platform/render.h"
#include "scenery/planets/planet.h"
#include "scenery/planets/planet_scene_generator.h"
#include "scenery/planets/teleport_gate.h"

namespace {

using namespace keld;

// A field of `planets` planets in a ball of radius `area`, built while the
// scene is open (no life-cycle step runs), like the showcase's at load.
void LayOut(int planets, int area, int& placed, int& gates) {
    Engine engine;
    engine.BeginScene("Field");
    GameObject* templates = GameObject::Create("Templates");
    templates->SetActive(false);
    auto material = std::make_shared<Material>();
    auto* gen = GameObject::Create("PlanetField")->AddComponent<PlanetSceneGenerator>();
    for (int k = 0; k < 10; ++k) {
        GameObject* p = GameObject::Create("Planet" + std::to_string(k), templates->transform());
        p->AddComponent<SphereCollider>()->radius = 8.0f;
        p->AddComponent<Planet>();
        p->AddComponent<PlanetSpin>();
        p->AddComponent<PlanetClouds>();
        p->AddComponent<MeshRenderer>()->SetSharedMaterial(material);
        gen->planets.emplace_back(p);
    }
    GameObject* mouth = GameObject::Create("Mouth", templates->transform());
    mouth->AddComponent<ParticleSystem>()->playOnAwake = false;
    GameObject::Create("Opening", mouth->transform());
    GameObject* stream = GameObject::Create("Stream", templates->transform());
    stream->AddComponent<ParticleSystem>()->playOnAwake = false;
    GameObject::Create("Spline", stream->transform())->AddComponent<BezierSpline>();
    GameObject* gateObject = GameObject::Create("Gate", templates->transform());
    auto* gate = gateObject->AddComponent<TeleportGate>();
    gate->endPointParticleTemplate = mouth;
    gate->splineParticleTemplate = stream;
    gate->numberOfPoints = 5;
    gen->teleportGateTemplate = gateObject;
    gen->numberOfPlanets = planets;
    gen->planetSpawnAreaSize = area;
    gen->minDistanceBetweenPlanets = 4.0f;
    gen->minDistanceForTeleportGate = 40;
    Random::Engine().InitState(22);
    gen->GeneratePlanets();
    placed = static_cast<int>(gen->generatedPlanets.size());
    gates = gen->gatesParent ? gen->gatesParent->transform()->childCount() : 0;
    engine.EndScene();
}

void BM_PlanetField(benchmark::State& state) {
    const int planets = static_cast<int>(state.range(0));
    const int area = static_cast<int>(state.range(1));
    int placed = 0, gates = 0;
    SetLogListener({});
    for (auto _ : state) {
        LayOut(planets, area, placed, gates);
        ClearLog();
    }
    state.counters["planets"] = placed;
    state.counters["gates"] = gates;
}
BENCHMARK(BM_PlanetField)->Args({60, 500})->Args({500, 1500})->Args({2000, 3000})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
