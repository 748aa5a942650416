#pragma once
// Lays out a field of planets of different kinds and sizes in a ball around
// an empty core, with teleport gates strung from each new planet to its near
// neighbours, and gives every planet its own slight variation of colour when
// the scene starts.
//
// The layout is a design-time step: GeneratePlanets replaces the whole field
// under the generator. A scene can also have it laid out when the scene
// loads (`generateOnLoad`), from the engine's generator reseeded with `seed`
// when that is not 0, so the same seed always gives the same field.
#include <string>
#include <vector>

#include "platform/gradient.h"
#include "platform/mathf.h"
#include "platform/scene_object.h"

namespace keld {

class Planet;

class PlanetSceneGenerator : public Behaviour {
public:
    std::vector<Ref<GameObject>> planets;  // templates; index 0 to 9 is drawn
    int planetSpawnAreaSize = 500;
    int centerEmptyAreaSize = 50;
    int numberOfPlanets = 0;
    float planetScaleMin = 1.0f;
    float planetScaleMax = 10.0f;
    float minDistanceBetweenPlanets = 0.0f;
    float planetAxisOffsetMax = 30.0f;
    float planetRotationSpeedMin = 1.0f;
    float planetRotationSpeedMax = 10.0f;
    float planetCloudSpeedMin = 1.0f;
    float planetCloudSpeedMax = 10.0f;
    float colorOffsetMax = 0.1f;
    Ref<GameObject> teleportGateTemplate;
    int minDistanceForTeleportGate = 10;
    std::vector<Gradient> teleportGateGradients;
    std::vector<Ref<GameObject>> generatedPlanets;
    float planetMeshScale = 8.0f;  // radius of a planet model at scale 1
    int numberOfNewLocationTries = 0;
    std::vector<Ref<GameObject>> planetParents;  // "Planet 1 Parent" ... "Planet 10 Parent"
    Ref<GameObject> gatesParent;
    bool generateOnLoad = false;
    int seed = 0;

    static constexpr int kTemplateCount = 10;
    static constexpr int kMaxLocationTries = 100;
    static constexpr const char* kTooCrowded =
        "Tried to place new planet 100 times without success. Area might be too small to fit all planets.";
    static constexpr const char* kColorProperties[] = {"_PrimaryColor", "_SecondaryColor", "_AtmosphereColor",
                                                       "_SpecColor", "_CloudsColor"};

    // Replaces the field under the generator.
    void GeneratePlanets();
    // True when a planet of `radius` fits at `location`, `distance` from the generator.
    bool LocationAvailable(const Vector3& location, float radius, float distance);
    // Gates from a just-placed planet to the planets near it.
    void GenerateTeleportGates(GameObject* planet, const Vector3& location, float distance);

    void Awake() override;
    // The colour variation.
    void Start() override;

    // Editor drawing only.
    void OnDrawGizmosSelected() {}

private:
    bool CanGenerate();
    void VaryColors(GameObject* planet);
};

}  // namespace keld
