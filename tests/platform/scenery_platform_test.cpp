// Small engine pieces the scenery relies on: sphere overlaps that see fresh
// colliders, per-renderer property blocks, gradients, material blends, the
// planet art kit, the mouse-down stand-in and sliders.
#include <gtest/gtest.h>

#include "platform/gradient.h"
#include "platform/mouse_events.h"
#include "platform/physics.h"
#include "platform/planet_art.h"
#include "platform/registry.h"
#include "platform/render.h"
#include "platform/slider.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

using SceneryPlatformTest = test::EngineTest;

// Keeps the query's order and any duplicates, so the comparisons below check the order of the hits
// as well as which objects were hit. Each pointer is dereferenced, so the list must hold no null.
std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject()->name);
    return out;
}

TEST_F(SceneryPlatformTest, OverlapSphereSeesCollidersMadeMovedOrScaledJustBefore) {
    engine->BeginScene("Overlaps");
    GameObject* a = GameObject::Create("A");
    a->AddComponent<SphereCollider>()->radius = 1.0f;
    a->transform()->SetPosition({10, 0, 0});
    // Made, then at once: in creation order, no step in between.
    GameObject* b = GameObject::Create("B");
    b->AddComponent<SphereCollider>()->radius = 1.0f;
    // A, 10 away with radius 1, is beyond the 2.5 at which the two spheres would touch.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.5f)), std::vector<std::string>{"B"});
    a->transform()->SetPosition({2, 0, 0});
    // A's near side is now at x = 1, inside the query's 1.5. A comes before B because it was made
    // first, although it moved into range later.
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.5f)), (std::vector<std::string>{"A", "B"}));
    // Scaled: a sphere grows with the largest axis.
    a->transform()->SetPosition({5, 0, 0});
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.5f)), std::vector<std::string>{"B"});
    // At x = 5 with radius 1, A reaches only to x = 4. Scaled by 4 its radius is 4, so it reaches
    // to x = 1 and is hit again.
    a->transform()->localScale = Vector3(4.0f);
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.5f)), (std::vector<std::string>{"A", "B"}));
    // Switched off: gone from the query at once.
    b->GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 0, 0}, 1.5f)), std::vector<std::string>{"A"});
    // A parent moved after its child was made moves the child's shape too.
    GameObject* holder = GameObject::Create("Holder");
    GameObject* c = GameObject::Create("C", holder->transform());
    c->AddComponent<BoxCollider>();
    // The holder moves only after C has its collider, so a shape left at its old place would be
    // missed. The small query far from A and B can find nothing but C.
    holder->transform()->SetPosition({0, 40, 0});
    EXPECT_EQ(Names(Physics::OverlapSphere({0, 40, 0}, 0.1f)), std::vector<std::string>{"C"});
    engine->EndScene();
}

TEST_F(SceneryPlatformTest, PropertyBlocksOverrideARendererWithoutTouchingTheSharedMaterial) {
    engine->BeginScene("Blocks");
    auto shared = std::make_shared<Material>();
    shared->SetColor("_PrimaryColor", {0.5f, 0.5f, 0.5f, 1});
    auto* r1 = GameObject::Create("One")->AddComponent<MeshRenderer>();
    auto* r2 = GameObject::Create("Two")->AddComponent<MeshRenderer>();
    r1->SetSharedMaterial(shared);
    r2->SetSharedMaterial(shared);
    MaterialPropertyBlock block;
    r1->GetPropertyBlock(block);
    // A renderer that was never given a block hands back an empty one.
    EXPECT_TRUE(block.isEmpty());
    block.SetColor("_PrimaryColor", Color::red);
    r1->SetPropertyBlock(block);

    MaterialPropertyBlock read;
    r1->GetPropertyBlock(read);
    EXPECT_EQ(read.GetColor("_PrimaryColor"), Color::red);
    // The block still holds red from the first renderer, so this also checks that reading a
    // renderer without overrides clears what the block held.
    r2->GetPropertyBlock(read);
    EXPECT_FALSE(read.HasColor("_PrimaryColor"));
    EXPECT_EQ(shared->GetColor("_PrimaryColor"), (Color{0.5f, 0.5f, 0.5f, 1}));
    engine->EndScene();
}

TEST_F(SceneryPlatformTest, GradientsAndMaterialBlends) {
    Gradient g;
    // With no keys at all a gradient is white.
    EXPECT_EQ(g.Evaluate(0.3f), Color::white);
    // The colour keys are given out of time order, so evaluation can't rely on the order of the
    // list. The single alpha key, alpha 0 at time 0.5, holds for every time.
    g.colorKeys = {{Color::blue, 1.0f}, {Color::red, 0.0f}};
    g.alphaKeys = {{0.0f, 0.5f}};
    // Times before the first key or after the last take that key's colour: red at -1, blue at 2.
    EXPECT_EQ(g.Evaluate(-1.0f), (Color{1, 0, 0, 0}));
    EXPECT_EQ(g.Evaluate(0.5f), (Color{0.5f, 0, 0.5f, 0}));
    EXPECT_EQ(g.Evaluate(2.0f), (Color{0, 0, 1, 0}));

    Material day, night, sky;
    day.color = Color::white;
    night.color = Color::black;
    day.SetFloat("_Exposure", 1.0f);
    night.SetFloat("_Exposure", 0.0f);
    day.SetColor("_Tint", Color::red);
    // A quarter of the way from day to night: 1 + (0 - 1) * 0.25 = 0.75, for the colour channels
    // and the exposure alike.
    sky.Lerp(day, night, 0.25f);
    EXPECT_EQ(sky.color, (Color{0.75f, 0.75f, 0.75f, 1}));
    EXPECT_FLOAT_EQ(sky.GetFloat("_Exposure"), 0.75f);
    EXPECT_EQ(sky.GetColor("_Tint"), Color::red);  // only one side has it
}

TEST_F(SceneryPlatformTest, PlanetArtKitSpinsAndScrolls) {
    engine->BeginScene("Planets");
    GameObject* planet = GameObject::Create("Planet");
    auto* spin = planet->AddComponent<PlanetSpin>();
    auto* clouds = planet->AddComponent<PlanetClouds>();
    engine->EndScene();
    // Both setters are called by name through the registry, so this also covers their
    // registration. One second at 90 degrees per second turns the planet by 90, and the clouds
    // scroll by -2.
    TypeRegistry::Call(spin, "SetSpinVector", MethodArg(Vector3(0, 90, 0)));
    TypeRegistry::Call(clouds, "SetCloudSpeed", MethodArg(-2.0f));
    Run(1.0f, 0.02f);
    EXPECT_NEAR(planet->transform()->eulerAngles().y, 90.0f, 0.05f);
    EXPECT_NEAR(clouds->cloudOffset, -2.0f, 1e-3f);
}

struct MouseCounter : Behaviour, IMouseDownHandler {
    int downs = 0;
    void OnMouseDown() override { ++downs; }
};
KELD_REGISTER(MouseCounter, Behaviour);

TEST_F(SceneryPlatformTest, MouseDownReachesEnabledHandlersOfAnObjectWithACollider) {
    engine->BeginScene("Mouse");
    GameObject* go = GameObject::Create("Box");
    auto* counter = go->AddComponent<MouseCounter>();
    GameObject* bare = GameObject::Create("Bare");
    auto* bareCounter = bare->AddComponent<MouseCounter>();
    engine->EndScene();

    EXPECT_FALSE(MouseInput::Down(go));  // no collider yet
    auto* box = go->AddComponent<BoxCollider>();
    // The one press that gets through, which is why the count at the end is 1.
    EXPECT_TRUE(MouseInput::Down(go));
    counter->SetEnabled(false);
    EXPECT_FALSE(MouseInput::Down(go));
    counter->SetEnabled(true);
    // The handler is enabled again here, so only the disabled collider can hold the press back.
    box->SetEnabled(false);
    EXPECT_FALSE(MouseInput::Down(go));
    EXPECT_FALSE(MouseInput::Down(bare));
    EXPECT_EQ(counter->downs, 1);
    EXPECT_EQ(bareCounter->downs, 0);
}

// Records every call in order, so a repeated or missing notification shows up in the list.
struct SliderSink : Behaviour {
    std::vector<float> values;
    void Adjust(float v) { values.push_back(v); }
};
// The listener is bound by the name "Adjust", so the method has to be registered under it.
KELD_REGISTER(SliderSink, Behaviour).Method("Adjust", &SliderSink::Adjust);

TEST_F(SceneryPlatformTest, SliderValuesAreCleanedAndCallTheSetterWithAFloatOnlyOnChange) {
    engine->BeginScene("Sliders");
    GameObject* go = GameObject::Create("Slider");
    go->transform()->SetPosition({0, 1, 2});
    auto* slider = go->AddComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 46;
    slider->wholeNumbers = true;
    // 46 values over a length of 4.6 put whole numbers 0.1 apart along the track.
    slider->length = 4.6f;
    auto* sink = go->AddComponent<SliderSink>();
    slider->onValueChanged.AddListener(sink, "Adjust");
    engine->EndScene();

    struct Case {
        float set;
        float value;
    };
    // Six sets give five calls: 3.2 rounds to the 3 already held and stays silent. Values out of
    // range clamp to 0 or 46, NaN becomes 0, and 12.5 goes to 12, not 13.
    const Case cases[] = {{3.4f, 3}, {3.2f, 3}, {-5, 0}, {99, 46}, {NAN, 0}, {12.5f, 12}};
    for (const Case& c : cases) slider->SetValue(c.set);
    EXPECT_EQ(sink->values, (std::vector<float>{3, 0, 46, 0, 12}));
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 12.0f / 46.0f);

    // Along the track: the left end is the minimum, the right end the maximum.
    EXPECT_FLOAT_EQ(slider->ValueAt({-2.3f, 1, 2}), 0.0f);
    // The track is centred on the object, so it runs from x = -2.3 to 2.3 and the middle is half
    // of 46.
    EXPECT_FLOAT_EQ(slider->ValueAt({0, 1, 2}), 23.0f);
    EXPECT_FLOAT_EQ(slider->ValueAt({9, 1, 2}), 46.0f);
    // (0.6 + 2.3) / 4.6 * 46 = 29. Dragging notifies like a set, making this the sixth call.
    slider->DragTo({0.6f, 1, 2});
    EXPECT_EQ(sink->values.back(), 29.0f);
    slider->SetValueWithoutNotify(5);
    EXPECT_EQ(slider->value, 5.0f);
    // Still six: five from the cases and one from the drag, none from the silent set.
    EXPECT_EQ(sink->values.size(), 6u);
}

}  // namespace
}  // namespace keld
