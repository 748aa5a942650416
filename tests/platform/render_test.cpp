/*
 * Checks render components by the state they expose after calls and frames: which Material a
 * renderer slot refers to, what scene JSON puts into component fields, which line positions are
 * kept and how many particles are alive. The suite names are aliases of one fixture, so they share
 * its setup while the test runner still lists and filters them apart. A frame stepped through
 * Frames counts for 0.02 seconds unless told otherwise, which is how the particle tests turn frame
 * counts into lifetimes.
 */
#include <nlohmann/json.hpp>

#include "platform/render.h"

#include <limits>

#include "platform/content.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// Gives each test an engine on which an empty scene S was begun and ended before the body runs.
class RenderTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine->BeginScene("S");
        engine->EndScene();
    }
    // Passes n * dt seconds in equal steps; Frames(50) is one second at the default step.
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
};

using RenderMaterial = RenderTest;
using RenderContent = RenderTest;
using RenderLine = RenderTest;
using ParticleLifetime = RenderTest;
using ParticleControl = RenderTest;

// sharedMaterial() returns what the slot holds, while material() first puts a private copy into
// it. The order of the checks matters, since one call of material() changes what sharedMaterial()
// returns afterwards.
TEST_F(RenderMaterial, ARendererMakesItsOwnCopyOnFirstAccessOnly) {
    auto marker = std::make_shared<Material>();
    marker->name = "Marker";
    auto* a = GameObject::Create("A")->AddComponent<MeshRenderer>();
    auto* b = GameObject::Create("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(marker);
    b->SetSharedMaterial(marker);

    // Changing the shared asset shows on every renderer that uses it.
    a->sharedMaterial()->color = Color::red;
    EXPECT_EQ(b->sharedMaterial()->color, Color::red);

    // The copy is taken after the colour change and so starts red; turning it green later must
    // leave the marker red.
    MaterialRef own = a->material();
    ASSERT_NE(own, marker);
    EXPECT_EQ(own->name, "Marker (Instance)");
    EXPECT_EQ(own->color, Color::red);
    EXPECT_EQ(a->material(), own);        // the same copy from now on
    EXPECT_EQ(a->sharedMaterial(), own);  // and it is what the renderer draws with
    own->color = Color::green;
    EXPECT_EQ(marker->color, Color::red);
    EXPECT_EQ(b->sharedMaterial(), marker);

    // A clone of the object shares the copy until it asks for its own.
    GameObject* copy = Instantiate(a->gameObject());
    auto* c = copy->GetComponent<MeshRenderer>();
    // This has to be read before c->material(), which swaps the clone's slot to a new copy.
    EXPECT_EQ(c->sharedMaterial(), own);
    EXPECT_NE(c->material(), own);
    // Green shows that the clone copied the material in its slot and not the marker, which is red.
    EXPECT_EQ(c->material()->color, Color::green);

    // Assigning a material again makes the next access copy it again.
    a->SetMaterial(marker);
    EXPECT_EQ(a->sharedMaterial(), marker);
    EXPECT_NE(a->material(), marker);

    // All slots at once.
    auto second = std::make_shared<Material>();
    b->SetSharedMaterials({marker, second});
    const auto mats = b->materials();
    ASSERT_EQ(mats.size(), 2u);
    EXPECT_NE(mats[0], marker);
    EXPECT_NE(mats[1], second);
    EXPECT_EQ(b->sharedMaterials(), mats);

    auto* empty = GameObject::Create("Empty")->AddComponent<MeshRenderer>();
    // With no material assigned there is nothing to copy, and the result is null.
    EXPECT_EQ(empty->material(), nullptr);
}

// Reading an unset name gives a default instead of failing, so HasProperty is what tells an unset
// name from a set one.
TEST_F(RenderMaterial, NamedPropertiesWithTheMainOnesAsMembers) {
    Material m;
    EXPECT_TRUE(m.HasProperty("_Color"));
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_FALSE(m.HasProperty("_FaceColor"));
    EXPECT_EQ(m.GetColor("_FaceColor"), Color::clear);
    EXPECT_EQ(m.GetFloat("_OutlineWidth"), 0.0f);
    EXPECT_EQ(m.GetTexture("_Layer1Tex"), "");
    EXPECT_EQ(m.GetTextureOffset("_Layer1Tex"), Vector2(0.0f));

    m.SetColor("_Color", Color::blue);
    EXPECT_EQ(m.color, Color::blue);
    m.SetColor("_FaceColor", Color::red);
    m.SetColor("_FaceColor", Color::green);
    m.SetFloat("_OutlineWidth", 0.5f);
    m.SetTexture("_MainTex", "Face2");
    m.SetTextureOffset("_MainTex", {0.5f, 0.0f});
    // Offset first, texture second: giving a texture to an entry that exists already must keep its
    // offset, which is read back below.
    m.SetTextureOffset("_Layer1Tex", {0.25f, 0.75f});
    m.SetTexture("_Layer1Tex", "Lava");
    EXPECT_EQ(m.GetColor("_FaceColor"), Color::green);
    // One entry after three SetColor calls: _Color went to its member, and the second _FaceColor
    // value replaced the first.
    EXPECT_EQ(m.colors.size(), 1u);
    EXPECT_EQ(m.GetFloat("_OutlineWidth"), 0.5f);
    EXPECT_EQ(m.mainTexture, "Face2");
    EXPECT_EQ(m.mainTextureOffset, Vector2(0.5f, 0.0f));
    EXPECT_EQ(m.GetTexture("_Layer1Tex"), "Lava");
    EXPECT_EQ(m.GetTextureOffset("_Layer1Tex"), Vector2(0.25f, 0.75f));
    EXPECT_TRUE(m.HasProperty("_FaceColor"));
    EXPECT_TRUE(m.HasProperty("_Layer1Tex"));
}

// A material in the JSON is either the name of a registered resource, which yields that very
// instance, or an inline object with its own values.
TEST_F(RenderContent, RenderersAndParticleSystemsReadTheirFields) {
    auto shared = std::make_shared<Material>();
    shared->name = "RenderTestMarker";
    Resources::Add<Material>("RenderTestMarker", shared);
    const Json scene = Json::parse(R"({"objects": [
        {"name": "A", "components": [{"type": "MeshRenderer", "fields": {"material": "RenderTestMarker", "sortingOrder": 3}}]},
        {"name": "B", "components": [{"type": "MeshRenderer", "fields": {"enabled": false,
            "materials": ["RenderTestMarker", {"name": "Glow", "color": [1, 0, 0, 0.5],
                                               "floats": [{"name": "_Glow", "value": 2}],
                                               "textures": [{"name": "_Layer1Tex", "texture": "Lava", "offset": [0.5, 0]}]}]}}]},
        {"name": "Fx", "components": [{"type": "ParticleSystem", "fields": {"playOnAwake": false, "startLifetime": 2,
            "rateOverTime": 4, "loop": false, "duration": 1, "startColor": "#FF000080"}}]}]})");
    engine->BeginScene("Content");
    // An error ends the test here, before the lookups below dereference what Find returns.
    const Outcome built = Content::BuildSceneFromJson(scene, "test");
    ASSERT_TRUE(built.ok) << built.error;
    engine->EndScene();

    auto* a = GameObject::Find("A")->GetComponent<Renderer>();
    auto* b = GameObject::Find("B")->GetComponent<MeshRenderer>();
    EXPECT_EQ(a->sortingOrder, 3);
    EXPECT_TRUE(a->enabled);
    EXPECT_FALSE(b->enabled);
    EXPECT_EQ(a->sharedMaterial(), shared);
    const auto slots = b->sharedMaterials();
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(slots[0], shared);
    EXPECT_EQ(slots[1]->color, (Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(slots[1]->GetFloat("_Glow"), 2.0f);
    EXPECT_EQ(slots[1]->GetTextureOffset("_Layer1Tex"), Vector2(0.5f, 0.0f));

    auto* fx = GameObject::Find("Fx")->GetComponent<ParticleSystem>();
    EXPECT_TRUE(fx->isStopped());
    EXPECT_EQ(fx->startLifetime, 2.0f);
    EXPECT_FALSE(fx->loop);
    // The last hex pair, 80, is 128 of 255 or about 0.502, not exactly one half.
    EXPECT_NEAR(fx->startColor.a, 128.0f / 255.0f, 1e-6f);
}

// Valid indices run from 0 to count - 1. With two positions, writing index 2 is logged and dropped
// without growing the line, and reading -1 gives the zero vector.
TEST_F(RenderLine, PositionsGrowShrinkAndRejectBadIndices) {
    auto* line = GameObject::Create("Laser")->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(0, {0, 0, 0});
    line->SetPosition(1, {0, 0, 5});
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 0, 5));
    line->SetPosition(2, {1, 1, 1});
    EXPECT_TRUE(LogContains("SetPosition index 2 is outside the 2 positions"));
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->GetPosition(-1), Vector3(0.0f));
    line->SetPositionCount(1);
    // Shrinking cuts from the end: position 0 stays and (0, 0, 5) is gone.
    EXPECT_EQ(line->positions, std::vector<Vector3>{Vector3(0.0f)});
}

// Stop() ends emission only. The system counts as playing while particles live and becomes stopped
// by itself once the last one is gone.
TEST_F(ParticleLifetime, AStoppedSystemEndsWhenItsLastParticleDies) {
    GameObject* go = GameObject::Create("Flame");
    // The object is inactive while the component is added, so playing starts only after rate and
    // lifetime are set.
    go->SetActive(false);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->rateOverTime = 10.0f;
    ps->startLifetime = 1.0f;
    go->SetActive(true);  // plays on awake
    EXPECT_TRUE(ps->isPlaying());
    Frames(50);
    EXPECT_EQ(ps->particleCount(), 10);  // one second's worth, none dead yet

    ps->Stop();
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    int lastCount = ps->particleCount();
    int frames = 0;
    // The limit of 200 frames turns a system that never ends into a failed check instead of an
    // endless loop.
    while (!ps->isStopped() && frames < 200) {
        Frame();
        ++frames;
        EXPECT_LE(ps->particleCount(), lastCount);
        lastCount = ps->particleCount();
    }
    EXPECT_TRUE(ps->isStopped());
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_GT(frames, 40);  // the youngest particle still had almost its whole second
    EXPECT_LE(frames, 51);

    // Stopping with a clear ends it at once.
    ps->Play();
    Frames(10);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_EQ(ps->particleCount(), 0);
}

// After 30 frames (0.6 s) emission is over, but a particle born just before 0.5 s lives until
// almost 0.8 s. After 20 more frames (1.0 s) none is left.
TEST_F(ParticleLifetime, ANonLoopingSystemStopsEmittingAfterItsDuration) {
    auto* ps = GameObject::Create("Puff")->AddComponent<ParticleSystem>();
    ps->loop = false;
    ps->duration = 0.5f;
    ps->rateOverTime = 20.0f;
    ps->startLifetime = 0.3f;
    ps->Play();
    Frames(30);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    Frames(20);
    EXPECT_TRUE(ps->isStopped());
}

// 3e9 is already beyond a 32-bit int, and an infinite rate stays infinite over a frame, so the
// number to spawn has to be limited before it becomes an integer.
TEST_F(ParticleLifetime, AHugeRateFillsTheSystemUpToItsMaximum) {
    for (const float rate : {3e9f, 1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(rate);
        auto* ps = GameObject::Create("Burst")->AddComponent<ParticleSystem>();
        ps->rateOverTime = rate;
        ps->maxParticles = 50;
        ps->Play();
        Frame();
        EXPECT_EQ(ps->particleCount(), 50);
        Frame();
        EXPECT_EQ(ps->particleCount(), 50);
    }
}

// Stop(), Pause() and Play() on the parent reach the child system too; Stop(false) leaves the
// child alone.
TEST_F(ParticleControl, ChildrenPauseEmitAndParticlesReadAndWritten) {
    GameObject* portal = GameObject::Create("Portal");
    auto* outer = portal->AddComponent<ParticleSystem>();
    auto* inner = GameObject::Create("Inner", portal->transform())->AddComponent<ParticleSystem>();
    EXPECT_TRUE(inner->isPlaying());
    Frames(10);

    outer->Stop(false);  // the child keeps emitting
    EXPECT_FALSE(outer->isEmitting());
    EXPECT_TRUE(inner->isEmitting());
    outer->Stop();
    EXPECT_FALSE(inner->isEmitting());

    outer->Pause();
    const int held = inner->particleCount();
    Frames(500);
    EXPECT_TRUE(inner->isPaused());
    EXPECT_EQ(inner->particleCount(), held);
    outer->Play();  // resumes where it was
    EXPECT_FALSE(inner->isPaused());

    // The first live particle is given a new lifetime and colour.
    std::vector<Particle> ps;
    ASSERT_GT(outer->GetParticles(ps), 0);
    ps[0].remainingLifetime = 4.0f;
    ps[0].startColor = Color::blue;
    // The count of 1 keeps only the first particle, however many the vector holds.
    outer->SetParticles(ps, 1);
    EXPECT_EQ(outer->particleCount(), 1);
    // 150 frames use up 3 of the 4 seconds given above. Finding a single particle afterwards also
    // shows that Play() ended the pause without turning emission back on.
    Frames(150);
    ASSERT_EQ(outer->GetParticles(ps), 1);
    EXPECT_EQ(ps[0].startColor, Color::blue);
    EXPECT_NEAR(ps[0].remainingLifetime, 1.0f, 1e-3f);

    // Deactivating clears; Emit runs a stopped system until its particles die.
    portal->SetActive(false);
    EXPECT_EQ(outer->particleCount(), 0);
    portal->SetActive(true);
    // Activation can start a system by itself, so it is stopped and emptied again; the 3 particles
    // below then come from Emit alone.
    outer->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    outer->Emit(3);
    EXPECT_EQ(outer->particleCount(), 3);
    EXPECT_TRUE(outer->isPlaying());
    EXPECT_FALSE(outer->isEmitting());
    // These 5.2 seconds have to outlast the start lifetime, which is left at its default here.
    Frames(260);
    EXPECT_TRUE(outer->isStopped());
}

}  // namespace
}  // namespace keld
