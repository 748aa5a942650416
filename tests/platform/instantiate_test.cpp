// Copies of a tree: components keep their values, and references into the
// copied tree point at the copy's own parts.
#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {
struct Lamp : Behaviour {
    float brightness = 1.0f;
    Ref<GameObject> bulb;                 // inside the tree
    Ref<Transform> outside;               // elsewhere in the scene
    std::vector<Ref<Lamp>> neighbours;    // inside the tree, by component
    bool woken = false;  // a copy starts with the original's values, so this is set before its own wake
    int ownWakes = 0;
    void Awake() override {
        woken = true;
        ++ownWakes;
    }
};
KELD_REGISTER(Lamp, Behaviour)
    .Field("brightness", &Lamp::brightness)
    .Field("bulb", &Lamp::bulb)
    .Field("outside", &Lamp::outside)
    .Field("neighbours", &Lamp::neighbours);
}  // namespace

using InstantiateTest = test::EngineTest;

TEST_F(InstantiateTest, ReferencesIntoTheTreeFollowTheCopy) {
    engine->BeginScene("S");
    GameObject* shelf = GameObject::Create("Shelf");
    GameObject* lampObj = GameObject::Create("Lamp");
    GameObject* bulb = GameObject::Create("Bulb", lampObj->transform());
    GameObject* second = GameObject::Create("Second", lampObj->transform());
    auto* lamp = lampObj->AddComponent<Lamp>();
    auto* secondLamp = second->AddComponent<Lamp>();
    lamp->brightness = 0.25f;
    lamp->bulb = bulb;
    lamp->outside = shelf->transform();
    lamp->neighbours = {secondLamp};
    engine->EndScene();

    GameObject* copy = Instantiate(lampObj, Vector3(3, 0, 0), Quaternion(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    auto* copied = copy->GetComponent<Lamp>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->brightness, 0.25f);
    EXPECT_EQ(copied->ownWakes, lamp->ownWakes + 1);  // copied value, then its own wake
    EXPECT_EQ(copied->bulb.get(), copy->transform()->Find("Bulb")->gameObject());
    EXPECT_EQ(copied->outside.get(), shelf->transform());
    ASSERT_EQ(copied->neighbours.size(), 1u);
    EXPECT_EQ(copied->neighbours[0].get(), copy->transform()->Find("Second")->gameObject()->GetComponent<Lamp>());
    EXPECT_EQ(lamp->bulb.get(), bulb);  // the original is untouched
    EXPECT_FLOAT_EQ(copy->transform()->position().x, 3.0f);
}

TEST_F(InstantiateTest, InactiveOriginalGivesInactiveCopyThatWakesWhenShown) {
    engine->BeginScene("S");
    GameObject* lampObj = GameObject::Create("Lamp");
    lampObj->AddComponent<Lamp>();
    lampObj->SetActive(false);
    engine->EndScene();
    GameObject* copy = Instantiate(lampObj);
    auto* copied = copy->GetComponent<Lamp>();
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_FALSE(copied->woken);
    copy->SetActive(true);
    EXPECT_TRUE(copied->woken);
}
// A copy remembers the warnings its original gave, and from then on each
// remembers its own: a warning one of them gives later is still given once
// by the other.
TEST_F(InstantiateTest, ACopyKnowsTheWarningsGivenBeforeItAndNotThoseAfter) {
    engine->BeginScene("S");
    auto* lamp = GameObject::Create("Lamp")->AddComponent<Lamp>();
    engine->EndScene();
    auto count = [](const std::string& text) {
        int n = 0;
        for (const LogLine& l : LogLines()) n += l.text.find(text) != std::string::npos;
        return n;
    };
    WarnOnce(*lamp, "bulb", "no bulb");
    auto* copy = Instantiate(lamp->gameObject())->GetComponent<Lamp>();
    ASSERT_NE(copy, nullptr);
    WarnOnce(*copy, "bulb", "no bulb");
    EXPECT_EQ(count("no bulb"), 1);
    WarnOnce(*copy, "shade", "no shade");
    WarnOnce(*lamp, "shade", "no shade");
    WarnOnce(*copy, "shade", "no shade");
    EXPECT_EQ(count("no shade"), 2);
    auto* fresh = Instantiate(copy->gameObject())->GetComponent<Lamp>();
    WarnOnce(*fresh, "bulb", "no bulb");
    WarnOnce(*fresh, "shade", "no shade");
    EXPECT_EQ(count("no bulb") + count("no shade"), 3);
}

}  // namespace keld
