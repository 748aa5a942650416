/*
 * Checks that input reaches a Clickable's handlers by two routes: the wired EventTrigger, fed by a
 * scripted pointer and a ray caster, and calls by name through the TypeRegistry. Knob replaces
 * some handlers with ones that append to the shared list heard, which the tests compare in order.
 * The remaining tests set Knob's press budget through its registered field names and spend one
 * press by press.
 */
#include "frame/clickable.h"

#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/registry.h"
#include "support/engine_fixture.h"
#include "support/scripted_pointer.h"

namespace keld {
namespace {

std::vector<std::string> heard;

// Replaces some handlers and keeps the base's for the rest; holds a budget
// registered under the usual field names.
struct Knob : Clickable {
    PressBudget budget;
    // This replaces the base's Start, so the wiring has to be requested here; otherwise the
    // pointer events would have no trigger to arrive through.
    void Start() override { WirePointerEvents(); }
    void PointerEnter() override { heard.push_back("enter"); }
    void PointerExit() override {
        heard.push_back("exit");
        // Looking away gives the whole budget back, so presses do not add up across separate
        // visits.
        budget.Refill();
    }
    void OnPointerUp() override { heard.push_back("up"); }
    void OnPointerDown() override {
        heard.push_back("down");
        budget.Press();
    }
};
// Each field is reached in two steps, first the budget member and then the value inside it. To the
// registry they look like plain fields of Knob, named gazeTimer and timer.
KELD_REGISTER(Knob, Clickable)
    .Field("gazeTimer", &Knob::budget, &PressBudget::gazeTimer)
    .Field("timer", &Knob::budget, &PressBudget::timer);

class ClickableTest : public test::EngineTest {
public:
    void SetUp() override {
        EngineTest::SetUp();
        engine->BeginScene("Clickables");
        GameObject* es = GameObject::Create("EventSystem");
        es->AddComponent<EventSystem>();
        pointer = es->AddComponent<test::ScriptedPointerModule>();
        // Pointer rays are tested against colliders through this component, which is why the knob
        // needs its BoxCollider.
        GameObject::Create("Camera")->AddComponent<PhysicsRaycaster>();
        knobObject = GameObject::Create("Knob");
        knobObject->transform()->SetPosition({0, 0, 5});
        knobObject->AddComponent<BoxCollider>();
        knob = knobObject->AddComponent<Knob>();
        engine->EndScene();
        // heard is shared by the whole program, so entries from an earlier test have to go.
        heard.clear();
    }

    // Shifts the ray sideways, parallel to the z axis. At x = 0 it meets the knob at z = 5; at x =
    // 20 it passes well beside it.
    void Aim(float x) { pointer->PointAt({x, 0, 0}, {x, 0, 1}); }

    test::ScriptedPointerModule* pointer = nullptr;
    GameObject* knobObject = nullptr;
    Knob* knob = nullptr;
};

TEST_F(ClickableTest, PointerEventsReachTheHandlersThroughTheWiredTrigger) {
    Frame();
    ASSERT_TRUE(knob->myTrigger);
    EXPECT_EQ(knobObject->GetComponent<EventTrigger>(), knob->myTrigger.get());

    // Each step gets its own frame, so the enter, the click and the exit are handled one after
    // another and the order in heard is fixed.
    Aim(0);
    Frame();
    pointer->Click();
    Frame();
    Aim(20);
    Frame();
    // The base's enter and exit call PointerEnter and PointerExit; click stays silent.
    EXPECT_EQ(heard, (std::vector<std::string>{"enter", "down", "up", "exit"}));
}

TEST_F(ClickableTest, TheSevenHandlersAreCalledByNameOnEveryClickable) {
    // Registered once on the base, found for the derived type, and calling
    // the derived type's replacement.
    for (const char* name : {"PointerEnter", "PointerExit", "OnPointerEnter", "OnPointerExit", "OnPointerClick",
                             "OnPointerUp", "OnPointerDown"})
        EXPECT_TRUE(TypeRegistry::HasMethod(knob, name)) << name;
    heard.clear();
    // Four calls leave three entries, because Knob does not replace OnPointerClick and the base's
    // version writes nothing to heard.
    EXPECT_TRUE(TypeRegistry::Call(knob, "OnPointerEnter"));
    EXPECT_TRUE(TypeRegistry::Call(knob, "OnPointerClick"));
    EXPECT_TRUE(TypeRegistry::Call(knob, "OnPointerDown"));
    EXPECT_TRUE(TypeRegistry::Call(knob, "OnPointerExit"));
    EXPECT_EQ(heard, (std::vector<std::string>{"enter", "down", "exit"}));
}

TEST_F(ClickableTest, BudgetFieldsKeepTheirNamesInTextAndContent) {
    ASSERT_TRUE(TypeRegistry::SetFieldText(knob, "gazeTimer", "4"));
    ASSERT_TRUE(TypeRegistry::SetFieldText(knob, "timer", "1.5"));
    EXPECT_EQ(knob->budget.gazeTimer, 4.0f);
    EXPECT_EQ(knob->budget.timer, 1.5f);
    EXPECT_EQ(TypeRegistry::GetFieldText(knob, "timer"), "1.5");
    EXPECT_EQ(TypeRegistry::FindField(knob, "gazeTimer")->typeText, "System.Single");

    // The content reader sets the held value too, and refuses a bad one.
    const FieldInfo* timer = TypeRegistry::FindField(knob, "timer");
    // The reader's signature asks for a context that can look up objects. A float needs none, so
    // one that finds nothing is enough.
    struct NoObjects : LoadContext {
        GameObject* FindObject(std::string_view) override { return nullptr; }
    } ctx;
    std::string error;
    EXPECT_TRUE(timer->fromJson(TypeRegistry::Get().Of(knob)->self(knob), Json(3.0), ctx, error));
    EXPECT_EQ(knob->budget.timer, 3.0f);
    // A refused value must leave the field as it was, so the 3 set just before has to survive.
    EXPECT_FALSE(timer->fromJson(TypeRegistry::Get().Of(knob)->self(knob), Json("three"), ctx, error));
    EXPECT_EQ(knob->budget.timer, 3.0f);
}

TEST(PressBudget, SpentOnceThePressesTakeItAll) {
    PressBudget budget{.gazeTimer = 4.0f};
    // Refill sets timer back to gazeTimer, here 4. One press must leave some of that and the
    // second must use it up.
    budget.Refill();
    EXPECT_FALSE(budget.Spent());
    budget.Press();
    EXPECT_FALSE(budget.Spent()) << "one press of two";
    budget.Press();
    EXPECT_TRUE(budget.Spent());
    budget.Refill();
    EXPECT_EQ(budget.timer, 4.0f);
    EXPECT_TRUE((PressBudget{.gazeTimer = 0.0f}).Spent()) << "an empty budget acts at the next frame";
}

}  // namespace
}  // namespace keld
