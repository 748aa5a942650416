// The type registry: types, fields and methods by name.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// Has one method for each kind of parameter the registry is tested with, and each method notes its
// call as text, so a test can compare both the choice of method and the converted argument.
struct RgBase : Behaviour {
    bool flag = false;
    float speed = 1.5f;
    int count = 3;
    std::string label = "start";
    Vector3 offset{1, 2, 3};
    // Not registered below, so it does not show up among the fields listed by name.
    std::vector<std::string> calls;

    void Reset() { calls.push_back("Reset"); }
    void Toggle(bool on) { calls.push_back(std::string("Toggle ") + (on ? "true" : "false")); }
    void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
    void Scale(float f) { calls.push_back("Scale " + FloatToText(f)); }
    void Name(const std::string& s) { calls.push_back("Name " + s); }
    void Take(GameObject* go) { calls.push_back("Take " + (go ? go->name : std::string("null"))); }
    void TakeBase(RgBase* b) { calls.push_back("TakeBase " + (b ? b->label : std::string("null"))); }
    // Runs up to the co_yield when it is started and goes on in a later frame, so the two notes
    // tell a started sequence from a finished one.
    Routine Blink() {
        calls.push_back("Blink 0");
        co_yield nullptr;
        calls.push_back("Blink 1");
    }
};
// The order of the fields here is the order in which AllFields lists them, which a test below
// compares exactly.
KELD_REGISTER(RgBase, Behaviour)
    .Field("flag", &RgBase::flag)
    .Field("speed", &RgBase::speed)
    .Field("count", &RgBase::count)
    .Field("label", &RgBase::label)
    .Field("offset", &RgBase::offset)
    .Method("Reset", &RgBase::Reset)
    .Method("Toggle", &RgBase::Toggle)
    .Method("Add", &RgBase::Add)
    .Method("Scale", &RgBase::Scale)
    .Method("Name", &RgBase::Name)
    .Method("Take", &RgBase::Take)
    .Method("TakeBase", &RgBase::TakeBase)
    .Method("Blink", &RgBase::Blink);

struct RgDerived : RgBase {
    int extra = 0;
};
// Naming RgBase as the base is what lets lookups on an RgDerived reach the fields and methods
// registered there.
KELD_REGISTER(RgDerived, RgBase).Field("extra", &RgDerived::extra);

// The pure virtual method makes it impossible to construct, so adding it by name has to fail.
struct RgAbstract : Behaviour {
    virtual void Must() = 0;
};
KELD_REGISTER(RgAbstract, Behaviour);

// Which frame steps each type replaces decides which ones the engine calls.
struct RgNoSteps : Behaviour {};
KELD_REGISTER(RgNoSteps, Behaviour);
struct RgFrameStep : Behaviour {
    int frames = 0;
    void Update() override { ++frames; }
};
KELD_REGISTER(RgFrameStep, Behaviour);
// Overrides nothing itself; it must still get the step that its base replaces.
struct RgInheritsStep : RgFrameStep {};
KELD_REGISTER(RgInheritsStep, RgFrameStep);
// The overrides are private, so they cannot be named from outside the class, but the engine can
// still reach them through the virtual methods of Behaviour.
struct RgPrivateSteps : Behaviour {
    int fixed = 0, late = 0;

private:
    void FixedUpdate() override { ++fixed; }
    void LateUpdate() override { ++late; }
};
KELD_REGISTER(RgPrivateSteps, Behaviour);

class Registry : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        engine->BeginScene("S");
        derived = GameObject::Create("Thing")->AddComponent<RgDerived>();
        // Differs from the default "start", so the table below begins with "derived" for this
        // field.
        derived->label = "derived";
        engine->EndScene();
    }
    RgDerived* derived = nullptr;
};

TEST_F(Registry, FieldsByNameHaveTypeTextsAndTextForms) {
    // The rows share one object and run in order: what a row leaves in a field is the value the
    // next row for that field expects before it. Moving or adding a row means adjusting its
    // neighbours.
    struct Case {
        const char* field;
        const char* typeText;
        // Empty for a field whose type has no text form, as with the Vector3.
        std::optional<std::string> before;
        const char* set;
        bool accepted;
        std::optional<std::string> after;
    } cases[] = {
        {"flag", "System.Boolean", "False", "True", true, "True"},
        {"flag", "System.Boolean", "True", "false", true, "False"},
        {"flag", "System.Boolean", "False", " TRUE ", true, "True"},
        {"flag", "System.Boolean", "True", "yes", false, "True"},
        {"speed", "System.Single", "1.5", "2.25", true, "2.25"},
        {"speed", "System.Single", "2.25", "-0,5", true, "-0.5"},  // a comma reads as a point
        {"speed", "System.Single", "-0.5", "0.1", true, "0.1"},    // shortest text that reads back the same
        {"speed", "System.Single", "0.1", "fast", false, "0.1"},
        {"count", "System.Int32", "3", "42", true, "42"},
        {"count", "System.Int32", "42", "-7", true, "-7"},
        {"count", "System.Int32", "-7", "4.5", false, "-7"},
        {"count", "System.Int32", "-7", "99999999999", false, "-7"},
        {"label", "System.String", "derived", "hello world", true, "hello world"},
        {"label", "System.String", "hello world", "", true, ""},
        {"extra", "System.Int32", "0", "5", true, "5"},  // the subclass's own field
        {"offset", "Vector3", std::nullopt, "1", false, std::nullopt},  // no text form
    };
    // A refused text must leave the old value in place: "4.5" is no whole number and 99999999999
    // does not fit an int, so the count stays at -7. Case and outer blanks do not matter for a
    // bool.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- '" + c.set + "'");
        const FieldInfo* f = TypeRegistry::FindField(derived, c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->typeText, c.typeText);
        EXPECT_EQ(TypeRegistry::GetFieldText(derived, c.field), c.before);
        EXPECT_EQ(TypeRegistry::SetFieldText(derived, c.field, c.set), c.accepted);
        EXPECT_EQ(TypeRegistry::GetFieldText(derived, c.field), c.after);
    }
    // Refused texts are reported by the return value alone, not in the log.
    EXPECT_TRUE(LogLines().empty());

    // Every field, the subclass's first, then its bases'.
    std::vector<std::string> names;
    for (const FieldInfo* f : TypeRegistry::Get().Find("RgDerived")->AllFields()) names.push_back(f->name);
    EXPECT_EQ(names, (std::vector<std::string>{"extra", "flag", "speed", "count", "label", "offset"}));
}

TEST_F(Registry, UnknownFieldsAndMethodsAreLoggedAndHarmless) {
    EXPECT_EQ(TypeRegistry::GetFieldText(derived, "nope"), std::nullopt);
    EXPECT_TRUE(LogContains("No field 'nope' on RgDerived"));
    EXPECT_FALSE(TypeRegistry::SetFieldText(derived, "nope", "1"));
    EXPECT_FALSE(TypeRegistry::Call(derived, "Nope"));
    EXPECT_TRUE(LogContains("RgDerived.Nope"));
    EXPECT_FALSE(TypeRegistry::HasMethod(derived, "Nope"));

    // The Ref is made while the component still lives. After DestroyImmediate the raw pointer must
    // not be used any more, so the call goes through the Ref.
    Ref<RgDerived> gone(derived);
    DestroyImmediate(derived->gameObject());
    ClearLog();
    EXPECT_FALSE(TypeRegistry::Call(gone.get(), "Reset")) << "a destroyed target is skipped quietly";
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(Registry, MethodsByNameTakeNoArgumentOrOne) {
    GameObject* other = GameObject::Create("Other");
    // Gives the object a component of the type TakeBase asks for, so that either the object or the
    // component itself can be passed as the argument.
    RgBase* otherBase = other->AddComponent<RgBase>();
    otherBase->label = "other";
    struct Case {
        const char* method;
        // Left empty, it stands for a call without an argument.
        MethodArg arg;
        bool called;
        const char* expected;  // the call made, when called
    } cases[] = {
        {"Reset", {}, true, "Reset"},
        {"Reset", MethodArg{5}, true, "Reset"},  // an argument to a method without one is ignored
        {"Toggle", MethodArg{true}, true, "Toggle true"},
        {"Toggle", {}, true, "Toggle false"},  // no argument: the parameter's default
        {"Add", MethodArg{4}, true, "Add 4"},
        {"Add", MethodArg{2.9f}, true, "Add 2"},
        {"Add", MethodArg{3e9f}, true, "Add 2147483647"},  // a float past the int range is held to it
        {"Add", MethodArg{-1e30f}, true, "Add -2147483648"},
        {"Add", MethodArg{std::numeric_limits<float>::quiet_NaN()}, true, "Add 0"},
        {"Scale", MethodArg{0.25f}, true, "Scale 0.25"},
        {"Scale", MethodArg{2}, true, "Scale 2"},
        {"Name", MethodArg{std::string("Ada")}, true, "Name Ada"},
        {"Take", MethodArg{Ref<Object>(other)}, true, "Take Other"},
        {"TakeBase", MethodArg{Ref<Object>(other)}, true, "TakeBase other"},  // an object: its component
        {"TakeBase", MethodArg{Ref<Object>(otherBase)}, true, "TakeBase other"},
        {"Add", MethodArg{std::string("4")}, false, ""},
        {"Name", MethodArg{3}, false, ""},
        {"Take", MethodArg{1.0f}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Cleared in every round, along with the log, so the comparison sees this row's call and
        // no earlier one. A fraction is cut off, which makes 2.9 arrive as 2, and NaN arrives as
        // 0.
        derived->calls.clear();
        ClearLog();
        EXPECT_EQ(TypeRegistry::Call(derived, c.method, c.arg), c.called);
        if (c.called) {
            EXPECT_EQ(derived->calls, (std::vector<std::string>{c.expected}));
        } else {
            // On a mismatch the method must not run at all, not even with a default value.
            EXPECT_TRUE(derived->calls.empty());
            EXPECT_TRUE(LogContains("RgDerived." + std::string(c.method) + " couldn't be called: it takes"));
        }
    }
}

TEST_F(Registry, MethodReturningASequenceStartsOneWhenCalledByName) {
    // Calling the method by name starts the sequence at once, which gives the first "Blink 0".
    EXPECT_TRUE(TypeRegistry::Call(derived, "Blink"));
    EXPECT_EQ(derived->calls, (std::vector<std::string>{"Blink 0"}));
    // A second, independent run of the same sequence. It adds its own "Blink 0" straight away, and
    // the one frame below then carries both runs to "Blink 1".
    Coroutine h = derived->StartCoroutine("Blink");
    EXPECT_TRUE(h.IsRunning());
    Frame();
    EXPECT_EQ(derived->calls, (std::vector<std::string>{"Blink 0", "Blink 0", "Blink 1", "Blink 1"}));
    // Reset is registered but returns no sequence, so there is nothing to start and the handle
    // tests as false.
    EXPECT_FALSE(derived->StartCoroutine("Reset"));
    EXPECT_TRUE(LogContains("no sequence 'Reset' on RgDerived"));
}

TEST_F(Registry, TypesByNameCreateAndMatchSubclasses) {
    const TypeRegistry& reg = TypeRegistry::Get();
    ASSERT_NE(reg.Find("RgDerived"), nullptr);
    EXPECT_TRUE(reg.Find("RgDerived")->IsA(reg.Find("RgBase")));
    // The relation goes one way: a base type is not one of its subclasses.
    EXPECT_FALSE(reg.Find("RgBase")->IsA(reg.Find("RgDerived")));
    EXPECT_EQ(reg.Of(derived), reg.Find("RgDerived"));
    EXPECT_EQ(derived->GetTypeName(), "RgDerived");

    GameObject* go = derived->gameObject();
    EXPECT_EQ(go->GetComponent("RgBase"), derived) << "by base type name";
    EXPECT_EQ(go->GetComponent("Behaviour"), derived);
    EXPECT_EQ(go->GetComponent("Transform"), go->transform());
    EXPECT_EQ(go->GetComponent("Nothing"), nullptr);

    Component* made = go->AddComponent("RgBase");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetTypeName(), "RgBase");
    // The RgDerived already on the object counts as an RgBase too, and together with the new one
    // that makes two.
    EXPECT_EQ(go->GetComponents<RgBase>().size(), 2u);

    ClearLog();
    // Both failures give null; the log tells a type that cannot be made from one that is not
    // known.
    EXPECT_EQ(go->AddComponent("RgAbstract"), nullptr);
    EXPECT_TRUE(LogContains("'RgAbstract' is abstract"));
    EXPECT_EQ(go->AddComponent("NoSuchType"), nullptr);
    EXPECT_TRUE(LogContains("Unknown component type 'NoSuchType'"));
}

TEST_F(Registry, BehaviourTypesGetExactlyTheFrameStepsTheyReplace) {
    // The expected bits per type. RgPrivateSteps replaces two steps, so its two bits are joined,
    // and a type that replaces none has 0.
    const struct {
        const char* type;
        unsigned steps;
    } cases[] = {
        {"RgNoSteps", 0},
        {"RgFrameStep", kFrameStepBit},
        {"RgInheritsStep", kFrameStepBit},
        {"RgPrivateSteps", kFixedStepBit | kAfterFrameStepBit},
        {"RgBase", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(TypeRegistry::Get().Find(c.type)->frameSteps, c.steps) << c.type;

    GameObject* go = derived->gameObject();
    auto* inherits = go->AddComponent<RgInheritsStep>();
    auto* hidden = go->AddComponent<RgPrivateSteps>();
    // Left out of the registry on purpose, so no step bits are recorded for it.
    struct Unregistered : Behaviour {
        int late = 0;
        void LateUpdate() override { ++late; }
    };
    auto* unknown = go->AddComponent<Unregistered>();
    // Two equal frames, after which the fixed step is expected to have run twice as well, the same
    // count as the per-frame steps.
    Frame(0.02f);
    Frame(0.02f);
    EXPECT_EQ(inherits->frames, 2);
    EXPECT_EQ(hidden->fixed, 2);
    EXPECT_EQ(hidden->late, 2);
    EXPECT_EQ(unknown->late, 2) << "a type the registry does not know gets every step";
}

}  // namespace
}  // namespace keld
