#pragma once
// A planet field generator with ten planet templates (a collider of the
// model's radius, Planet, spin, clouds and a renderer with the five planet
// colours) and a gate template, in a scene made in code.
#include <gtest/gtest.h>

#include "platform/physics.h"
#include "platform/planet_art.h"
#include "scenery/gate_fixture.h"
#include "scenery/planets/planet.h"
#include "scenery/planets/planet_scene_generator.h"

namespace keld::test {

class PlanetFieldTest : public GateTest {
protected:
    // Opens the scene (EndScene() to close it) with the generator at the origin.
    void BuildField(int planets) {
        BuildGate(3);  // the gate object becomes the gate template
        templates = mouthTemplate->transform()->parent()->gameObject();
        gate->mainPlanet = nullptr;
        gate->connectingPlanet = nullptr;
        gate->transform()->SetParent(templates->transform());
        sharedMaterial = std::make_shared<Material>();
        const Color colors[] = {{0.2f, 0.4f, 0.6f, 0.5f}, {0.0f, 0.05f, 1.0f, 1.0f}, {1, 1, 1, 0.25f},
                                {0.5f, 0.5f, 0.5f, 1}, {0.95f, 0.0f, 0.3f, 0.75f}};
        for (int i = 0; i < 5; ++i) sharedMaterial->SetColor(PlanetSceneGenerator::kColorProperties[i], colors[i]);

        generator = GameObject::Create("PlanetField")->AddComponent<PlanetSceneGenerator>();
        for (int k = 0; k < 10; ++k) generator->planets.emplace_back(MakePlanet("Planet" + std::to_string(k), templates));
        generator->numberOfPlanets = planets;
        generator->minDistanceBetweenPlanets = 2.0f;
        generator->teleportGateTemplate = gate->gameObject();
        Gradient g;
        g.colorKeys = {{Color::red, 0}, {Color::blue, 1}};
        generator->teleportGateGradients = {g};
    }

    GameObject* MakePlanet(const std::string& name, GameObject* parent = nullptr) {
        GameObject* p = GameObject::Create(name, parent ? parent->transform() : nullptr);
        p->AddComponent<SphereCollider>()->radius = 8.0f;
        p->AddComponent<Planet>();
        p->AddComponent<PlanetSpin>();
        p->AddComponent<PlanetClouds>();
        p->AddComponent<MeshRenderer>()->SetSharedMaterial(sharedMaterial);
        GameObject::Create("Rings", p->transform())->AddComponent<MeshRenderer>()->SetSharedMaterial(sharedMaterial);
        return p;
    }

    std::vector<GameObject*> Placed() const {
        std::vector<GameObject*> out;
        for (const Ref<GameObject>& p : generator->generatedPlanets) out.push_back(p.get());
        return out;
    }
    int Gates() const { return generator->gatesParent ? generator->gatesParent->transform()->childCount() : 0; }

    GameObject* templates = nullptr;
    PlanetSceneGenerator* generator = nullptr;
    MaterialRef sharedMaterial;
};

}  // namespace keld::test
