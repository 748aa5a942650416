/*
 * Checks planet fields for spacing, size, holders, gates and colours. Most tests build the field's
 * scene, seed the random numbers or change the generator's fields, and call GeneratePlanets or
 * GenerateTeleportGates directly while the scene is still open. They then read the outcome through
 * Placed, Gates and the log. The colour test instead puts planets under the generator by hand and
 * lets a frame run, since the colours are given at start.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log.h"
#include "scenery/planet_field_fixture.h"

namespace keld::test {
namespace {

using PlanetSceneGeneratorTest = PlanetFieldTest;

// Compares the whole text of a line, so a longer message that merely contains the text is not
// counted.
int CountLog(std::string_view text) {
    return static_cast<int>(std::count_if(LogLines().begin(), LogLines().end(),
                                          [&](const LogLine& l) { return l.text == text; }));
}

TEST_F(PlanetSceneGeneratorTest, ASeededFieldKeepsItsCoreEmptyAndNoPlanetsOverlap) {
    BuildField(60);
    Random::Engine().InitState(7);
    generator->GeneratePlanets();
    const auto planets = Placed();
    ASSERT_EQ(planets.size(), 60u);
    // Ten holders, one for each template, and the parent of the gates.
    EXPECT_EQ(generator->transform()->childCount(), 11);
    // Holder names count from 1 but template names from 0: planetParents[0] is called "Planet 1
    // Parent" and holds the copies of Planet0.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(generator->planetParents[k]->name, "Planet " + std::to_string(k + 1) + " Parent");
    EXPECT_EQ(generator->gatesParent->name, "Gates Parent");

    int gatesSeen = 0;
    for (std::size_t i = 0; i < planets.size(); ++i) {
        SCOPED_TRACE(i);
        GameObject* p = planets[i];
        const float d = Distance(p->transform()->position(), Vector3(0.0f));
        const float size = p->transform()->localScale.x;
        // BuildField sets neither bound, so 50 and 500 are the generator's defaults.
        EXPECT_GE(d, 50.0f);
        EXPECT_LE(d, 500.0f);
        // size = s (1 - d / 500) with s drawn in [1, 10]
        EXPECT_GE(size, 1.0f * (1.0f - d / 500.0f) - 1e-4f);
        EXPECT_LE(size, 10.0f * (1.0f - d / 500.0f) + 1e-4f);
        EXPECT_EQ(p->transform()->localScale, Vector3(size));
        // Under the holder of its template's index.
        const int k = p->name.back() - '0';
        // The index is the last character of the planet's name, so a copy must keep its template's
        // name, and one digit is enough for ten templates.
        EXPECT_EQ(p->transform()->parent(), generator->planetParents[k]->transform());
        EXPECT_NE(p->GetComponent<PlanetSpin>()->spinVector.y, 0.0f);
        EXPECT_GE(std::fabs(p->GetComponent<PlanetClouds>()->cloudSpeed), 1.0f);
        // Far planets get no gates.
        const auto& gates = p->GetComponent<Planet>()->teleportGates;
        if (d > 400.0f) { EXPECT_TRUE(gates.empty()); }
        gatesSeen += static_cast<int>(gates.size());
        // Looking only at earlier planets covers each pair once.
        for (std::size_t j = 0; j < i; ++j) {
            const float apart = Distance(p->transform()->position(), planets[j]->transform()->position());
            // A planet's radius is 8 times its scale, and BuildField asks for a gap of 2. Two
            // planets of scale 5 must therefore be at least 40 + 2 + 40 = 82 apart.
            EXPECT_GE(apart, 8.0f * size + 2.0f + 8.0f * planets[j]->transform()->localScale.x - 1e-3f);
        }
        // The colliders stop counting at once.
        EXPECT_TRUE(Physics::OverlapSphere(p->transform()->position(), 0.1f).empty());
    }
    // A gate is listed by one of its two planets only, so the sum over all planets must equal the
    // number of gates under the holder.
    EXPECT_EQ(gatesSeen, Gates());
    engine->EndScene();
    // The overlap check above shows only that queries no longer find the colliders; the components
    // themselves must be gone once a frame has run.
    Frame();
    for (GameObject* p : planets) EXPECT_EQ(p->GetComponent<Collider>(), nullptr);
}

TEST_F(PlanetSceneGeneratorTest, TheSameSeedGivesTheSameFieldAndAGenerationReplacesTheLast) {
    BuildField(30);
    Random::Engine().InitState(11);
    generator->GeneratePlanets();
    std::vector<Vector3> first;
    for (GameObject* p : Placed()) first.push_back(p->transform()->position());
    // Without seeding again, the second field would go on from where the first stopped drawing.
    Random::Engine().InitState(11);
    generator->GeneratePlanets();
    engine->EndScene();
    std::vector<Vector3> second;
    for (GameObject* p : Placed()) second.push_back(p->transform()->position());
    EXPECT_EQ(first, second);
    // An old set left behind would show up as more than 11 children here, or as more than 30
    // planets under the holders below.
    EXPECT_EQ(generator->transform()->childCount(), 11);
    int planetsUnderHolders = 0;
    for (const auto& h : generator->planetParents) planetsUnderHolders += h->transform()->childCount();
    EXPECT_EQ(planetsUnderHolders, 30);
}

TEST_F(PlanetSceneGeneratorTest, ACrowdedAreaStopsWithTheWarningAfterAHundredFailedTries) {
    BuildField(50);
    // Leaves a band only 10 deep, from 50 to 60, for 50 planets that must keep gaps of 20, so room
    // runs out before all are placed.
    generator->planetSpawnAreaSize = 60;
    generator->centerEmptyAreaSize = 50;
    // Equal ends take chance out of the scale draw.
    generator->planetScaleMin = generator->planetScaleMax = 10.0f;
    generator->minDistanceBetweenPlanets = 20.0f;
    generator->GeneratePlanets();
    engine->EndScene();
    EXPECT_EQ(CountLog(PlanetSceneGenerator::kTooCrowded), 1);
    // The try that goes over the limit of 100 is counted too, hence 101.
    EXPECT_EQ(generator->numberOfNewLocationTries, 101);
    const auto planets = Placed();
    ASSERT_FALSE(planets.empty());
    ASSERT_LT(planets.size(), 50u);
    // Stopped at once: the planets placed so far keep their colliders.
    for (GameObject* p : planets) {
        ASSERT_NE(p->GetComponent<SphereCollider>(), nullptr);
        EXPECT_TRUE(p->GetComponent<SphereCollider>()->enabled());
    }
}

TEST_F(PlanetSceneGeneratorTest, GatesRunFromTheNewPlanetToEveryColliderOfItsNeighbours) {
    BuildField(0);
    // Makes the parent of the gates, under which Gates() counts.
    generator->GeneratePlanets();  // the holders only
    GameObject* older = MakePlanet("Older");
    older->transform()->SetPosition({6, 0, 0});
    older->transform()->localScale = Vector3(0.5f);
    // Gives Older a second collider. Each collider found gets a gate of its own, so two are
    // expected, and both must connect to Older and not to the moon.
    GameObject* moon = GameObject::Create("Moon", older->transform());
    moon->AddComponent<SphereCollider>()->radius = 1.0f;
    GameObject* rock = GameObject::Create("Rock");  // no planet at all
    rock->transform()->SetPosition({-3, 0, 0});
    rock->AddComponent<BoxCollider>();
    // Fresh has a collider at the centre of the search as well, yet the count of 2 leaves no room
    // for a gate to itself.
    GameObject* fresh = MakePlanet("Fresh");
    fresh->transform()->localScale = Vector3(0.25f);

    generator->GenerateTeleportGates(fresh, Vector3(0.0f), 100.0f);
    EXPECT_EQ(CountLog("gate created"), 2);
    ASSERT_EQ(Gates(), 2);
    const auto& gates = fresh->GetComponent<Planet>()->teleportGates;
    ASSERT_EQ(gates.size(), 2u);
    for (const Ref<TeleportGate>& g : gates) {
        EXPECT_EQ(g->mainPlanet.get(), fresh);
        EXPECT_EQ(g->connectingPlanet.get(), older);
        // The offsets are 0.9875 for Fresh and 1.975 for Older; as the two scales differ, swapped
        // ends would fail.
        EXPECT_FLOAT_EQ(g->mainPlanetEndPointOffset, 3.95f * 0.25f);
        EXPECT_FLOAT_EQ(g->connectingPlanetEndPointOffset, 3.95f * 0.5f);
        EXPECT_NE(g->motion.get(), nullptr);
        EXPECT_EQ(g->transform()->parent(), generator->gatesParent->transform());
        // The 3 comes from the gate template, which BuildField makes with BuildGate(3).
        EXPECT_EQ(g->forwardBezierSpline->Count(), 3);
        for (ParticleSystem* ps : g->gameObject()->GetComponentsInChildren<ParticleSystem>(true))
            EXPECT_EQ(ps->trails.colorOverLifetime, generator->teleportGateGradients[0]);
    }
    EXPECT_TRUE(older->GetComponent<Planet>()->teleportGates.empty());

    // Far out: no gates. Without gradients: gates, uncoloured.
    ClearLog();
    // Just over the limit the count stays at 2, while exactly 400 below still makes gates and
    // brings it to 4.
    generator->GenerateTeleportGates(fresh, Vector3(0.0f), 400.5f);
    EXPECT_TRUE(LogContains("too far"));
    EXPECT_EQ(Gates(), 2);
    generator->teleportGateGradients.clear();
    generator->GenerateTeleportGates(fresh, Vector3(0.0f), 400.0f);
    EXPECT_EQ(Gates(), 4);
    engine->EndScene();
}

TEST_F(PlanetSceneGeneratorTest, WithoutTenTemplatesNothingIsTouched) {
    BuildField(10);
    // This child shows whether old children are cleared before the templates have been checked.
    GameObject::Create("Kept", generator->transform());
    // First a gap in a list of ten, then a list that is too short; both must be refused.
    generator->planets[4] = nullptr;
    generator->GeneratePlanets();
    generator->planets.resize(9);
    generator->GeneratePlanets();
    engine->EndScene();
    EXPECT_TRUE(LogContains("10 planet templates are needed, 9 are set"));
    EXPECT_EQ(generator->transform()->childCount(), 1);
    EXPECT_TRUE(generator->generatedPlanets.empty());
}

TEST_F(PlanetSceneGeneratorTest, EachStartGivesEveryPlanetItsOwnColoursAndLeavesTheSharedMaterial) {
    BuildField(0);
    GameObject* a = MakePlanet("A", generator->gameObject());
    GameObject* b = MakePlanet("B", generator->gameObject());
    GameObject* bare = GameObject::Create("Bare", generator->transform());
    bare->AddComponent<PlanetSpin>();  // a planet without a renderer is passed over
    generator->colorOffsetMax = 0.1f;
    // A copy by value, so any change to the shared material shows in the comparison further down.
    const Material before = *sharedMaterial;
    engine->EndScene();

    auto colours = [&](GameObject* p) {
        MaterialPropertyBlock block;
        p->GetComponent<MeshRenderer>()->GetPropertyBlock(block);
        std::vector<Color> out;
        for (const char* name : PlanetSceneGenerator::kColorProperties) out.push_back(block.GetColor(name));
        return out;
    };
    Frame();
    EXPECT_TRUE(LogContains("3"));
    // Bare is counted as a planet although it has no renderer to colour.
    ASSERT_EQ(generator->generatedPlanets.size(), 3u);
    const auto first = colours(a);
    for (GameObject* p : {a, b}) {
        const auto cs = colours(p);
        for (int i = 0; i < 5; ++i) {
            const Color shared = before.GetColor(PlanetSceneGenerator::kColorProperties[i]);
            // The shared colours include 0, 0.05 and 1, where an offset of up to 0.1 would leave
            // the range unless the result is clamped.
            for (float v : {cs[i].r, cs[i].g, cs[i].b}) {
                EXPECT_GE(v, 0.0f);
                EXPECT_LE(v, 1.0f);
            }
            // Clamping only moves a value nearer to the shared one, so colorOffsetMax still bounds
            // the change.
            EXPECT_LE(std::fabs(cs[i].r - shared.r), 0.1f + 1e-6f);
            EXPECT_EQ(cs[i].a, shared.a);
        }
        // Every renderer of the planet gets the same block.
        MaterialPropertyBlock rings;
        p->transform()->GetChild(0)->GetComponent<MeshRenderer>()->GetPropertyBlock(rings);
        EXPECT_EQ(rings.GetColor("_CloudsColor"), cs[4]);
    }
    EXPECT_NE(colours(a), colours(b));
    for (const char* name : PlanetSceneGenerator::kColorProperties)
        EXPECT_EQ(sharedMaterial->GetColor(name), before.GetColor(name));

    // A second start draws anew; a planet gone from the list is passed over.
    DestroyImmediate(b);
    // Called by hand to get a second start within the same scene.
    generator->Start();
    EXPECT_NE(colours(a), first);
}

}  // namespace
}  // namespace keld::test
