/*
 * Places planets one by one at random, links each to those already near it, and varies their
 * colours at Start. GeneratePlanets checks the templates, clears the old field, makes the holders,
 * then for each planet draws a size and place, copies a template and asks for its gates. Placing
 * and linking both find earlier planets through their colliders, so these must last until the
 * whole field is laid out. Every draw comes from the one shared random engine, so the order of
 * draws is part of what a seed means.
 */
#include "scenery/planets/planet_scene_generator.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/planet_art.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "scenery/planets/planet.h"
#include "scenery/planets/teleport_gate.h"

namespace keld {

namespace {

// The upper bound is left out of the integer range, so the draw is 0 or 1 and the result -1 or 1.
float Sign() { return static_cast<float>(Random::Engine().Range(0, 2) * 2 - 1); }

}  // namespace

void PlanetSceneGenerator::Awake() {
    if (!generateOnLoad) return;
    // Must come before the first draw. With seed 0 the engine goes on from whatever state it is
    // in, so the field differs with what was drawn before.
    if (seed != 0) Random::Engine().InitState(static_cast<std::uint64_t>(seed));
    GeneratePlanets();
}

// Runs before anything is destroyed, so a refusal leaves the old field standing. All of the first
// ten templates must be set because any of them may be drawn; entries past the tenth are ignored.
bool PlanetSceneGenerator::CanGenerate() {
    int usable = 0;
    for (int k = 0; k < std::min<int>(kTemplateCount, static_cast<int>(planets.size())); ++k)
        if (planets[static_cast<std::size_t>(k)]) ++usable;
    if (usable < kTemplateCount) {
        LogError("PlanetSceneGenerator on '" + gameObject()->name + "': " + std::to_string(kTemplateCount) +
                 " planet templates are needed, " + std::to_string(usable) + " are set; nothing is generated");
        return false;
    }
    if (transform()->position() != Vector3(0.0f))
        Warn(gameObject()->name, "the generator is not at the origin; planets are placed about the origin but sized by their "
                   "distance from the generator");
    return true;
}

void PlanetSceneGenerator::GeneratePlanets() {
    if (!CanGenerate()) return;

    // 1. The old field goes, last child first.
    while (transform()->childCount() > 0) DestroyImmediate(transform()->GetChild(transform()->childCount() - 1)->gameObject());

    // 2. The holders.
    planetParents.clear();
    // Holder k takes the copies of template k, so this list must keep the same order as `planets`.
    for (int k = 0; k < kTemplateCount; ++k)
        planetParents.emplace_back(GameObject::Create("Planet " + std::to_string(k + 1) + " Parent", transform()));
    gatesParent = GameObject::Create("Gates Parent", transform());
    generatedPlanets.clear();

    const float area = static_cast<float>(planetSpawnAreaSize);
    Random& random = Random::Engine();
    for (int p = 0; p < numberOfPlanets; ++p) {
        // 3.1-3.2. A size, then a free place for it.
        const float s = random.Range(planetScaleMin, planetScaleMax);
        numberOfNewLocationTries = 0;
        Vector3 location{0.0f};
        float size = 0.0f, distance = 0.0f;
        while (true) {
            // The count starts again for each planet. A hundred places are tried, and the next
            // pass gives up on the whole run, not just on this planet.
            if (++numberOfNewLocationTries > kMaxLocationTries) {
                LogWarning(kTooCrowded);
                return;
            }
            location = random.insideUnitSphere() * area;
            distance = Distance(location, transform()->position());
            // Planets shrink evenly with distance from the centre: a drawn size of 10 in an area
            // of 500 becomes 8 at distance 100 and 5 at 250. The size has to be worked out again
            // for each place tried, since the room needed depends on it.
            size = s - s * distance / area;
            if (LocationAvailable(location, size, distance)) break;
        }

        // 3.3. A copy of a drawn template, tilted, under its holder.
        const int k = random.Range(0, kTemplateCount);
        // Each angle is drawn in its own statement. As arguments of one call they could be
        // evaluated in any order, and the same seed could then give another field.
        const float tiltX = random.Range(-planetAxisOffsetMax, planetAxisOffsetMax);
        const float tiltY = random.Range(-planetAxisOffsetMax, planetAxisOffsetMax);
        const float tiltZ = random.Range(-planetAxisOffsetMax, planetAxisOffsetMax);
        GameObject* planet = Instantiate(planets[static_cast<std::size_t>(k)].get(), location,
                                         Euler(tiltX, tiltY, tiltZ), planetParents[static_cast<std::size_t>(k)]->transform());
        // Must be set before the gates are made, as their end offsets are worked out from this
        // scale.
        planet->transform()->localScale = Vector3(size);
        generatedPlanets.emplace_back(planet);

        // 3.4-3.5. Spin and clouds, each with its own sign.
        const float spinSign = Sign();
        // Sign and speed are drawn even if the copy has no spin component, so a template without
        // one does not shift the later draws of a seeded field. The clouds below follow the same
        // rule.
        const float spinSpeed = random.Range(planetRotationSpeedMin, planetRotationSpeedMax);
        if (auto* spin = planet->GetComponentInChildren<PlanetSpin>(true))
            spin->SetSpinVector(Vector3(0.0f, spinSign * spinSpeed, 0.0f));
        const float cloudSign = Sign();
        const float cloudSpeed = random.Range(planetCloudSpeedMin, planetCloudSpeedMax);
        if (auto* clouds = planet->GetComponentInChildren<PlanetClouds>(true))
            clouds->SetCloudSpeed(cloudSign * cloudSpeed);

        // 3.6. Gates to the neighbours.
        GenerateTeleportGates(planet, location, distance);
    }

    // 4. The colliders served the placing only. They stop counting at once
    // and are gone at the end of the frame.
    for (const Ref<GameObject>& planet : generatedPlanets)
        if (planet)
            for (Collider* c : planet->GetComponentsInChildren<Collider>(true)) {
                c->SetEnabled(false);
                Destroy(c);
            }
}

// `radius` is the planet's scale, which `planetMeshScale` turns into a length: 8 x 5 with a gap of
// 2 needs a clear sphere of 42. Any collider inside that sphere blocks the place, not only those
// of planets.
bool PlanetSceneGenerator::LocationAvailable(const Vector3& location, float radius, float distance) {
    if (distance < static_cast<float>(centerEmptyAreaSize)) return false;
    return Physics::OverlapSphere(location, planetMeshScale * radius + minDistanceBetweenPlanets).empty();
}

// Called after the planet is placed and scaled, while the colliders of the earlier planets still
// exist. The cutoff is 0.8 of the spawn area size: for 500 it is 500 x 2 x 0.4 = 400, and a planet
// farther out starts no gates.
void PlanetSceneGenerator::GenerateTeleportGates(GameObject* planet, const Vector3& location, float distance) {
    // 1. Far out, no gates.
    if (distance > static_cast<float>(planetSpawnAreaSize) * 2.0f * 0.4f) {
        Log("too far");
        return;
    }
    if (!teleportGateTemplate) {
        Warn(gameObject()->name, "no teleportGateTemplate; no gates are made");
        return;
    }
    // May be null when the template has no Planet; gates are still made then, but no list records
    // them.
    Planet* self = planet->GetComponent<Planet>();

    // 2. One gate per collider near the new planet, in the order found.
    for (Collider* c : Physics::OverlapSphere(location, static_cast<float>(minDistanceForTeleportGate))) {
        // A collider belongs to the nearest planet at or above its object;
        // colliders of no planet (scenery, a player) are passed over.
        Planet* other = c->gameObject()->GetComponentInParent<Planet>();
        // The sphere is centred on the new planet, so its own colliders can be found too and must
        // not lead to a gate to itself.
        if (!other || other == self || c->transform()->IsChildOf(planet->transform())) continue;
        const bool linked = std::any_of(other->teleportGates.begin(), other->teleportGates.end(),
                                        [planet](const Ref<TeleportGate>& g) { return g && g->connectingPlanet.get() == planet; });
        if (linked) continue;

        Log("gate created");
        GameObject* gateObject =
            Instantiate(teleportGateTemplate.get(), location, kIdentityRotation, gatesParent ? gatesParent->transform() : transform());
        TeleportGate* gate = gateObject->GetComponent<TeleportGate>();
        // Ends the search instead of trying the next collider, because every copy of this template
        // would lack the component as well.
        if (!gate) {
            LogError("PlanetSceneGenerator on '" + gameObject()->name + "': the gate template has no TeleportGate");
            DestroyImmediate(gateObject);
            return;
        }
        // Both planets and both end offsets must be in place before GenerateTeleportGate, which
        // reads them to position the two ends.
        gate->mainPlanet = planet;
        gate->connectingPlanet = other->gameObject();
        gate->GetMotion();
        // Grows with the planet's scale: at scale 2 the offset is 7.9 x 0.5 x 2 = 7.9, at scale 4
        // it is 15.8.
        gate->mainPlanetEndPointOffset = 7.9f * 0.5f * planet->transform()->localScale.x;
        gate->connectingPlanetEndPointOffset = 7.9f * 0.5f * other->transform()->localScale.x;
        gate->GenerateTeleportGate();
        if (self) self->teleportGates.emplace_back(gate);

        // Trail colours: one gradient per gate.
        if (!teleportGateGradients.empty()) {
            // Drawn once outside the loop, so all particle systems of a gate share the same
            // gradient.
            const Gradient& gradient = teleportGateGradients[static_cast<std::size_t>(
                Random::Engine().Range(0, static_cast<int>(teleportGateGradients.size())))];
            for (ParticleSystem* ps : gateObject->GetComponentsInChildren<ParticleSystem>(true))
                ps->trails.colorOverLifetime = gradient;
        }
    }
}

// A list filled by GeneratePlanets or saved with the scene is used as it is. In the search the
// generator's own object is left out, so it is never taken for a planet.
void PlanetSceneGenerator::Start() {
    // 1. The planets, found by their spin when the list is empty.
    if (generatedPlanets.empty())
        for (PlanetSpin* spin : GetComponentsInChildren<PlanetSpin>(true))
            if (spin->gameObject() != gameObject()) generatedPlanets.emplace_back(spin->gameObject());
    Log(std::to_string(generatedPlanets.size()));

    // 2. Each its own colours.
    for (const Ref<GameObject>& planet : generatedPlanets)
        if (planet) VaryColors(planet.get());
}

// The base colours come from the first renderer's shared material, and the changed ones go into a
// property block. The material itself is not altered, so other planets using it keep their base
// colours.
void PlanetSceneGenerator::VaryColors(GameObject* planet) {
    const std::vector<Renderer*> renderers = planet->GetComponentsInChildren<Renderer>(true);
    if (renderers.empty()) return;
    const MaterialRef shared = renderers[0]->sharedMaterial();
    if (!shared) return;
    MaterialPropertyBlock block;
    // Starts from the overrides the first renderer already has, so they stay in the block that is
    // written back.
    renderers[0]->GetPropertyBlock(block);
    Random& random = Random::Engine();
    for (const char* property : kColorProperties) {
        Color c = shared->GetColor(property);
        // Each channel moves on its own by at most `colorOffsetMax` and is kept within 0 to 1:
        // 0.95 moved by 0.1 ends at 1, not 1.05. Alpha is left as it was.
        c.r = Mathf::Clamp01(c.r + random.Range(-colorOffsetMax, colorOffsetMax));
        c.g = Mathf::Clamp01(c.g + random.Range(-colorOffsetMax, colorOffsetMax));
        c.b = Mathf::Clamp01(c.b + random.Range(-colorOffsetMax, colorOffsetMax));
        block.SetColor(property, c);
    }
    // All renderers get the same block, so the parts of one planet match in colour.
    for (Renderer* r : renderers) r->SetPropertyBlock(block);
}

KELD_REGISTER(Planet, Behaviour).Field("teleportGates", &Planet::teleportGates);

KELD_REGISTER(PlanetSceneGenerator, Behaviour)
    .Field("planets", &PlanetSceneGenerator::planets)
    .Field("planetSpawnAreaSize", &PlanetSceneGenerator::planetSpawnAreaSize)
    .Field("centerEmptyAreaSize", &PlanetSceneGenerator::centerEmptyAreaSize)
    .Field("numberOfPlanets", &PlanetSceneGenerator::numberOfPlanets)
    .Field("planetScaleMin", &PlanetSceneGenerator::planetScaleMin)
    .Field("planetScaleMax", &PlanetSceneGenerator::planetScaleMax)
    .Field("minDistanceBetweenPlanets", &PlanetSceneGenerator::minDistanceBetweenPlanets)
    .Field("planetAxisOffsetMax", &PlanetSceneGenerator::planetAxisOffsetMax)
    .Field("planetRotationSpeedMin", &PlanetSceneGenerator::planetRotationSpeedMin)
    .Field("planetRotationSpeedMax", &PlanetSceneGenerator::planetRotationSpeedMax)
    .Field("planetCloudSpeedMin", &PlanetSceneGenerator::planetCloudSpeedMin)
    .Field("planetCloudSpeedMax", &PlanetSceneGenerator::planetCloudSpeedMax)
    .Field("colorOffsetMax", &PlanetSceneGenerator::colorOffsetMax)
    .Field("teleportGateTemplate", &PlanetSceneGenerator::teleportGateTemplate)
    .Field("minDistanceForTeleportGate", &PlanetSceneGenerator::minDistanceForTeleportGate)
    .Field("teleportGateGradients", &PlanetSceneGenerator::teleportGateGradients)
    .Field("generatedPlanets", &PlanetSceneGenerator::generatedPlanets)
    .Field("planetMeshScale", &PlanetSceneGenerator::planetMeshScale)
    .Field("numberOfNewLocationTries", &PlanetSceneGenerator::numberOfNewLocationTries)
    .Field("planetParents", &PlanetSceneGenerator::planetParents)
    .Field("gatesParent", &PlanetSceneGenerator::gatesParent)
    .Field("generateOnLoad", &PlanetSceneGenerator::generateOnLoad)
    .Field("seed", &PlanetSceneGenerator::seed)
    .Method("GeneratePlanets", &PlanetSceneGenerator::GeneratePlanets);

}  // namespace keld
