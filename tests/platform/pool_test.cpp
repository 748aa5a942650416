/*
 * Drives the object pool through its whole cycle: a template fills a named supply, takes hand out
 * placed and enabled copies, and returns switch them off and put them back. The fixture builds one
 * inactive template inside a scene, and a probe component on it records every enable and disable
 * of the copies. Two tests call the pool directly, while the last lets a scene built from JSON
 * register the template and then takes from the pool it filled.
 */
#include <nlohmann/json.hpp>

#include "platform/pool.h"

#include "platform/content.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// Notes where its object stood each time it was enabled.
struct PoolProbe : Behaviour {
    // One entry per enable, so the size counts the enables and the value tells whether placement
    // came first.
    std::vector<Vector3> enabledAt;
    int disables = 0;
    void OnEnable() override { enabledAt.push_back(transform()->position()); }
    void OnDisable() override { ++disables; }
};
KELD_REGISTER(PoolProbe, Behaviour);

// The aliases below give this one fixture three suite names.
class PoolTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine->BeginScene("S");
        bone = GameObject::Create("LavaBone");
        bone->AddComponent<PoolProbe>();
        bone->SetActive(false);
        engine->EndScene();
    }
    GameObject* bone = nullptr;
};

using PoolTake = PoolTest;
using PoolReturn = PoolTest;
using PoolContent = PoolTest;

TEST_F(PoolTake, TakesActivateInPlaceAndTheSupplyGrowsWhenEmpty) {
    ObjectPool::AddTemplate("LavaBone", bone, 2);
    EXPECT_EQ(ObjectPool::FreeCount("LavaBone"), 2);

    std::vector<GameObject*> taken;
    // Three takes from a supply of two: the first two use the prepared copies, the third finds
    // none free and gets a new copy, so the free count ends at 0.
    for (int i = 0; i < 3; ++i) {
        const Vector3 at{static_cast<float>(i), 1, 0};
        GameObject* go = ObjectPool::Take("LavaBone", at, Euler(0, 90, 0));
        ASSERT_NE(go, nullptr);
        EXPECT_TRUE(go->activeSelf());
        EXPECT_NE(go, bone);
        // Placed before its enable step runs.
        EXPECT_EQ(go->GetComponent<PoolProbe>()->enabledAt, std::vector<Vector3>{at});
        EXPECT_LT(Angle(go->transform()->rotation(), Euler(0, 90, 0)), 0.1f);
        taken.push_back(go);
    }
    EXPECT_EQ(ObjectPool::FreeCount("LavaBone"), 0);
    EXPECT_NE(taken[2], taken[0]);
    EXPECT_NE(taken[2], taken[1]);
    EXPECT_FALSE(bone->activeSelf());  // the template itself is never handed out

    // This is now the sole free object, so the next take has to give back the same pointer,
    // enabled for the second time.
    ObjectPool::Return("LavaBone", taken[1]);
    EXPECT_FALSE(taken[1]->activeSelf());
    EXPECT_EQ(taken[1]->GetComponent<PoolProbe>()->disables, 1);
    EXPECT_EQ(ObjectPool::FreeCount("LavaBone"), 1);
    GameObject* again = ObjectPool::Take("LavaBone");
    EXPECT_EQ(again, taken[1]);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->GetComponent<PoolProbe>()->enabledAt.size(), 2u);
}

TEST_F(PoolReturn, AcceptsForeignObjectsAndSkipsDestroyedOnes) {
    GameObject* stray = GameObject::Create("Stray");
    // No template was added under this key; returning an object is enough to start a pool.
    ObjectPool::Return("Meteor", stray);
    ObjectPool::Return("Meteor", stray);  // twice is still one
    EXPECT_FALSE(stray->activeSelf());
    EXPECT_EQ(ObjectPool::FreeCount("Meteor"), 1);
    EXPECT_EQ(ObjectPool::Take("Meteor"), stray);

    // A pooled object destroyed while it waits is passed over.
    GameObject* doomed = GameObject::Create("Doomed");
    ObjectPool::Return("Meteor", doomed);
    Destroy(doomed);
    Frame();
    EXPECT_EQ(ObjectPool::FreeCount("Meteor"), 0);
    EXPECT_EQ(ObjectPool::Take("Meteor"), nullptr);  // no template to copy either
    EXPECT_TRUE(LogContains("Pool 'Meteor' is empty and has no template"));

    ObjectPool::Return("Meteor", nullptr);
    EXPECT_TRUE(LogContains("Pool 'Meteor': nothing to return"));
}

TEST_F(PoolContent, TemplatesListedInContentFillTheirPools) {
    const Json scene = Json::parse(R"({"objects": [
        {"name": "Templates", "children": [{"name": "Explosion", "active": false}]},
        {"name": "Pools", "components": [{"type": "PoolTemplates", "fields": {"pools": [
            {"key": "MeteoriteExplosion", "prefab": "Templates/Explosion", "count": 3}]}}]}]})");
    engine->BeginScene("Content");
    const Outcome built = Content::BuildSceneFromJson(scene, "test");
    ASSERT_TRUE(built.ok) << built.error;
    engine->EndScene();
    EXPECT_EQ(ObjectPool::FreeCount("MeteoriteExplosion"), 3);
    // Of the three prepared copies one leaves, so two stay free.
    GameObject* fx = ObjectPool::Take("MeteoriteExplosion", {0, 0, 0}, kIdentityRotation);
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->activeInHierarchy());
    EXPECT_EQ(ObjectPool::FreeCount("MeteoriteExplosion"), 2);
}

}  // namespace
}  // namespace keld
