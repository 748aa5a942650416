/*
 * Checks two creature effects under the engine fixture: a pooled prop thrown along an arc, and a
 * material blend that reports its end. Each fixture builds a tiny scene in SetUp; the tests then
 * step time by hand and read transforms, material values and pool counts. Since time moves only
 * through those steps, the expected numbers depend on their order and length.
 */
#include "areas/creatures/thrown_offering.h"

#include <cmath>

#include "areas/creatures/model_material_blend.h"
#include "areas/creatures/thrown_object.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pool.h"
#include "support/engine_fixture.h"

namespace keld::test {
namespace {

class ThrownOfferingTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine->BeginScene("S");
        GameObject* sponge = GameObject::Create("Sponge");
        auto* body = sponge->AddComponent<Rigidbody>();
        body->useGravity = false;
        sponge->AddComponent<ConstantForce>();
        sponge->AddComponent<MeshRenderer>()->SetSharedMaterial(std::make_shared<Material>());
        sponge->AddComponent<ThrownObject>()->spawningPoolName = "SpongeThrow";
        // The prop serves as the pool's template, so it is switched off first and does not lie in
        // the scene as an object that no throw asked for.
        sponge->SetActive(false);
        ObjectPool::AddTemplate("SpongeThrow", sponge, 1);
        engine->EndScene();
    }

    // Start and target are level and 4 apart, so a lateral speed of 2 gives a flight of 4 / 2 = 2
    // s. Rising 2 above the straight line in that time needs a gravity of 8 * 2 / (2 * 2) = 4, the
    // number the log is searched for.
    ThrowOffering Level() const {
        ThrowOffering t;
        t.poolKey = "SpongeThrow";
        t.start = {0, 1, 0};
        t.scale = 0.45f;
        t.color = Color::red;
        t.target = {4, 1, 0};
        t.lateralSpeed = 2;
        t.arcHeight = 2;
        return t;
    }
};

TEST_F(ThrownOfferingTest, APropFliesItsArcToTheTargetAndGoesBackToItsPool) {
    ClearLog();
    const ThrowOffering::Flight flight = Level().Throw();
    GameObject* prop = flight.prop;
    ASSERT_NE(prop, nullptr);
    EXPECT_FLOAT_EQ(flight.seconds, 2.0f);
    EXPECT_TRUE(LogContains("4.0"));  // the arc's gravity
    EXPECT_EQ(ObjectPool::FreeCount("SpongeThrow"), 0);
    EXPECT_EQ(prop->transform()->localScale, Vector3(0.45f));
    ASSERT_NE(prop->GetComponent<Renderer>()->material(), nullptr);
    EXPECT_EQ(prop->GetComponent<Renderer>()->material()->color, Color::red);

    // Half-way it passes the asked height, above the middle of the way.
    Run(1.0f, 0.02f);
    const Vector3 mid = prop->transform()->position();
    EXPECT_NEAR(mid.x, 2.0f, 0.05f);
    EXPECT_NEAR(mid.y, 3.0f, 0.1f);

    // Just before the end it is on the target.
    Run(0.96f, 0.02f);
    EXPECT_TRUE(prop->activeSelf());
    const Vector3 end = prop->transform()->position();
    // After 1.96 s x is 2 * 1.96 = 3.92. On the way down y is still about 1.16, inside its
    // tolerance of 0.2.
    EXPECT_NEAR(end.x, 3.92f, 0.1f);
    EXPECT_NEAR(end.y, 1.0f, 0.2f);

    // At the flight time it rests in the pool, still, and can fly again.
    Run(0.1f, 0.02f);
    EXPECT_FALSE(prop->activeSelf());
    EXPECT_EQ(ObjectPool::FreeCount("SpongeThrow"), 1);
    EXPECT_EQ(prop->GetComponent<Rigidbody>()->velocity, Vector3(0));
    // This throw takes the one free prop out again, so the count falls back to 0.
    EXPECT_FLOAT_EQ(Level().Throw().seconds, 2.0f);
    EXPECT_EQ(ObjectPool::FreeCount("SpongeThrow"), 0);
}

TEST_F(ThrownOfferingTest, AThrowWithoutAnArcPutsThePropBackAtOnce) {
    ThrowOffering straightUp = Level();
    // The target is right above the start, so the horizontal distance is 0 and the lateral speed
    // yields no flight time. The caller gets 0 seconds and a null prop.
    straightUp.target = {0, 5, 0};
    const ThrowOffering::Flight none = straightUp.Throw();
    EXPECT_EQ(none.seconds, 0.0f);
    EXPECT_EQ(none.prop, nullptr);
    EXPECT_EQ(ObjectPool::FreeCount("SpongeThrow"), 1);

    // An unknown key throws nothing and says so.
    ThrowOffering unknown = Level();
    unknown.poolKey = "Nothing";
    EXPECT_EQ(unknown.Throw().seconds, 0.0f);
}

class ModelMaterialBlendTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine->BeginScene("S");
        blend = GameObject::Create("Monster")->AddComponent<ModelMaterialBlend>();
        blend->blendingMaterial = std::make_shared<Material>();
        blend->blendingMaterialColor1 = Color::red;
        blend->blendingMaterialColor2 = Color::blue;
        engine->EndScene();
        blend->blendFinished.AddListener([this] { ++finished; });
    }
    float Get(const char* p) const { return blend->blendingMaterial->GetFloat(p); }
    ModelMaterialBlend* blend = nullptr;
    int finished = 0;
};

TEST_F(ModelMaterialBlendTest, TheBandWidensTheLookSweepsAndTheBandNarrows) {
    // Reverse runs second on the same material, so it starts from the level 1 that the forward
    // pass left.
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse" : "forward");
        finished = 0;
        if (reverse)
            blend->debugBeginReverseBlend = true;
        else
            blend->debugBeginBlend = true;
        Frame(0.005f);
        EXPECT_FALSE(blend->debugBeginBlend || blend->debugBeginReverseBlend);
        EXPECT_EQ(blend->blendingMaterial->GetColor("_EdgeColour1"), Color::red);
        EXPECT_EQ(blend->blendingMaterial->GetColor("_EdgeColour2"), Color::blue);

        Run(0.03f, 0.005f);
        EXPECT_FLOAT_EQ(Get("_Edges"), 0.02f);
        // About 0.53 s in, the level is near one half in either direction; the next 0.55 s carry
        // it past the end.
        Run(0.5f, 0.005f);
        EXPECT_NEAR(Get("_Level"), 0.5f, 0.02f);
        EXPECT_EQ(finished, 0);
        Run(0.55f, 0.005f);
        EXPECT_EQ(Get("_Level"), reverse ? 0.0f : 1.0f);
        EXPECT_EQ(Get("_Edges"), 0.0f);
        EXPECT_EQ(finished, 1);
        // Further idle frames must not raise the end event again.
        Run(0.5f, 0.005f);
        EXPECT_EQ(finished, 1);
    }
}

}  // namespace
}  // namespace keld::test
