// Tearing objects down while their own steps and sequences are still busy:
// deactivating, Destroy, DestroyImmediate and unloading the scene, with
// sequences started from the disable and destroy steps, sequences waiting on
// each other, and objects moved between parents in those steps.
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

std::vector<std::string> trace;
int conditionCalls = 0;
int destroySteps = 0;
void Note(const std::string& s) { trace.push_back(s); }

struct TdProbe : Behaviour {
    std::string label = "p";
    bool startOnDisable = false;
    bool startOnDestroy = false;
    std::function<void(TdProbe&)> onDisable;
    std::function<void(TdProbe&)> onDestroy;

    static void Once(std::function<void(TdProbe&)>& hook, TdProbe& self) {
        if (!hook) return;
        auto once = std::move(hook);
        hook = nullptr;
        once(self);
    }
    void OnDisable() override {
        if (startOnDisable) StartCoroutine(Lingering());
        Once(onDisable, *this);
    }
    void OnDestroy() override {
        ++destroySteps;
        if (startOnDestroy) StartCoroutine(Lingering());
        Once(onDestroy, *this);
    }
    // Its condition reads the owner: called after the owner is gone, it reads freed memory.
    Routine Lingering() {
        co_yield WaitUntil([this] {
            ++conditionCalls;
            return !label.empty();
        });
        Note(label + ".lingered");
    }
    Routine Forever() {
        for (;;) co_yield nullptr;
    }
    Routine Waiter(Coroutine other) {
        co_yield other;
        Note(label + ".waiter resumed");
    }
};
KELD_REGISTER(TdProbe, Behaviour);

TdProbe* MakeProbe(const std::string& objectName, const std::string& label, Transform* parent = nullptr) {
    auto* p = GameObject::Create(objectName, parent)->AddComponent<TdProbe>();
    p->label = label;
    return p;
}

// One way of taking an object (and its children) away, and what remains of it.
struct TeardownCase {
    const char* how;
    bool objectGoes;  // destroyed, not just switched off
};
void PrintTo(const TeardownCase& c, std::ostream* os) { *os << c.how; }

std::string CaseName(const ::testing::TestParamInfo<TeardownCase>& info) {
    std::string out;
    for (const char* p = info.param.how; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) out += *p;
    return out;
}

const TeardownCase kTeardowns[] = {
    {"SetActive(false)", false},
    {"Destroy", true},
    {"DestroyImmediate", true},
    {"scene unload", true},
};

// A fresh trace for each test; the engine goes first, its last steps write into it.
class TracedTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        trace.clear();
        conditionCalls = 0;
        destroySteps = 0;
    }
    void TearDown() override {
        engine.reset();
        trace.clear();
        test::EngineTest::TearDown();
    }
};

class Teardown : public TracedTest, public ::testing::WithParamInterface<TeardownCase> {
protected:
    void SetUp() override {
        TracedTest::SetUp();
        engine->AddScene("Next", [] {});
    }
    void TakeDown(GameObject* root) {
        const std::string how = GetParam().how;
        if (how == "SetActive(false)") root->SetActive(false);
        else if (how == "Destroy") Destroy(root);
        else if (how == "DestroyImmediate") DestroyImmediate(root);
        else ASSERT_TRUE(engine->LoadScene("Next"));
        Frame();
    }
};

TEST_P(Teardown, SequencesStartedByTheOwnersLastStepsNeverRun) {
    engine->BeginScene("S");
    TdProbe* root = MakeProbe("Root", "root");
    TdProbe* child = MakeProbe("Child", "child", root->transform());
    root->startOnDisable = true;
    child->startOnDestroy = true;
    engine->EndScene();
    Frame();

    TakeDown(root->gameObject());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(conditionCalls, 0) << "no condition of a gone or switched-off owner is asked";
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(engine->runningCoroutines(), 0u);
}

TEST_P(Teardown, AWaiterWhoseOwnerGoesInTheSameSweepEndsWithoutRunningAgain) {
    engine->BeginScene("S");
    TdProbe* root = MakeProbe("Root", "root");
    TdProbe* child = MakeProbe("Child", "child", root->transform());
    TdProbe* outsider = MakeProbe("Outsider", "outsider");
    engine->EndScene();
    DontDestroyOnLoad(outsider->gameObject());
    Frame();

    // Each awaited sequence is older than its waiters, so it is stopped first.
    Coroutine rootLoop = root->StartCoroutine(root->Forever());
    Coroutine childLoop = child->StartCoroutine(child->Forever());
    root->StartCoroutine(root->Waiter(rootLoop));    // same owner
    child->StartCoroutine(child->Waiter(rootLoop));  // another owner of the same tree
    root->StartCoroutine(root->Waiter(childLoop));
    outsider->StartCoroutine(outsider->Waiter(rootLoop));  // stays: a stop counts as an end
    Frame();
    ASSERT_TRUE(trace.empty());

    TakeDown(root->gameObject());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"outsider.waiter resumed"}));
    EXPECT_EQ(engine->runningCoroutines(), 0u);
}

TEST_P(Teardown, MovingAChildOutOfATreeBeingTakenDownKeepsTheSceneWhole) {
    engine->BeginScene("S");
    TdProbe* root = MakeProbe("Root", "root");
    TdProbe* child = MakeProbe("Child", "child", root->transform());
    GameObject* shelf = GameObject::Create("Shelf");
    GameObject* stranger = GameObject::Create("Stranger");
    engine->EndScene();
    DontDestroyOnLoad(shelf);
    DontDestroyOnLoad(stranger);
    Frame();
    Ref<GameObject> childObject(child->gameObject()), strangerRef(stranger);
    child->onDisable = [shelf, stranger, root = Ref<TdProbe>(root)](TdProbe& self) {
        self.transform()->SetParent(nullptr);               // out to the roots
        self.transform()->SetParent(shelf->transform());    // under a survivor
        stranger->transform()->SetParent(root->transform());  // a survivor into the dying tree
    };

    TakeDown(root->gameObject());
    Frame();
    const bool goes = GetParam().objectGoes;
    EXPECT_EQ(static_cast<bool>(childObject), !goes);
    ASSERT_TRUE(strangerRef);
    if (goes) {
        EXPECT_TRUE(LogContains("SetParent: 'Child' is being destroyed"));
        EXPECT_TRUE(LogContains("SetParent: 'Stranger' cannot move under 'Root', which is being destroyed"));
        EXPECT_EQ(shelf->transform()->childCount(), 0);
        EXPECT_EQ(stranger->transform()->parent(), nullptr);
    }
    // Every listed object is alive and every child points back at its parent.
    for (GameObject* go : engine->AllObjects()) {
        ASSERT_TRUE(Alive(go));
        for (Transform* c : go->transform()->children()) {
            ASSERT_TRUE(Alive(c));
            EXPECT_EQ(c->parent(), go->transform());
        }
    }
    for (Scene* s : {&engine->activeScene(), &engine->persistentScene()})
        for (GameObject* r : s->GetRootGameObjects()) EXPECT_TRUE(Alive(r));
    if (goes) {
        EXPECT_EQ(GameObject::Find("Stranger"), stranger);
    }
    engine->LoadScene("Next");
    Frame();
}

// Between frames a load happens at once; asked for from a disable step of the
// tree being taken down, it must not take the scene away under that teardown.
TEST_P(Teardown, ALoadAskedForFromALastStepFollowsTheTeardownAndEveryStepRunsOnce) {
    engine->BeginScene("S");
    TdProbe* root = MakeProbe("Root", "root");
    TdProbe* child = MakeProbe("Child", "child", root->transform());
    MakeProbe("Bystander", "bystander");
    engine->EndScene();
    Frame();
    const Ref<TdProbe> rootRef(root), childRef(child);
    root->onDisable = [this](TdProbe&) { EXPECT_TRUE(engine->LoadScene("Next")); };
    child->onDisable = [this](TdProbe& self) {
        EXPECT_TRUE(engine->LoadScene("Next"));
        EXPECT_TRUE(Alive(self.gameObject()->transform()->parent())) << "the tree is whole in its disable steps";
    };

    TakeDown(root->gameObject());
    EXPECT_EQ(engine->activeScene().name(), "Next");
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(destroySteps, 3) << "each of the old scene's behaviours ends once";
    EXPECT_EQ(GameObject::Find("Bystander"), nullptr);
    Frame();
    EXPECT_EQ(engine->activeScene().name(), "Next");
}

// A last step that destroys at once its own tree, or an object of it, while
// the tree is already being taken down: the tree goes once, each step once.
TEST_P(Teardown, DestroyingTheTreeFromItsOwnLastStepsRunsEachStepOnce) {
    engine->BeginScene("S");
    TdProbe* root = MakeProbe("Root", "root");
    TdProbe* child = MakeProbe("Child", "child", root->transform());
    TdProbe* grandchild = MakeProbe("Grandchild", "grandchild", child->transform());
    engine->EndScene();
    Frame();
    const Ref<TdProbe> rootRef(root), childRef(child), grandchildRef(grandchild);
    GameObject* rootObject = root->gameObject();
    grandchild->onDisable = [rootObject](TdProbe&) { DestroyImmediate(rootObject); };
    root->onDestroy = [](TdProbe& self) { DestroyImmediate(self.gameObject()); };
    child->onDestroy = [grandchild](TdProbe&) { DestroyImmediate(grandchild->gameObject()); };

    TakeDown(rootObject);
    Frame();
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(grandchildRef);
    EXPECT_EQ(destroySteps, 3);
    EXPECT_EQ(GameObject::Find("Root"), nullptr);
    EXPECT_EQ(engine->runningCoroutines(), 0u);
}

// A last step of a tree being taken down that destroys at once an object
// above that tree: the ancestor goes, the tree with it, each step once.
TEST_P(Teardown, DestroyingAnAncestorFromTheTreesLastStepsRunsEachStepOnce) {
    engine->BeginScene("S");
    TdProbe* root = MakeProbe("Root", "root");
    TdProbe* child = MakeProbe("Child", "child", root->transform());
    TdProbe* grandchild = MakeProbe("Grandchild", "grandchild", child->transform());
    TdProbe* sibling = MakeProbe("Sibling", "sibling", root->transform());
    engine->EndScene();
    Frame();
    const Ref<TdProbe> rootRef(root), childRef(child), grandchildRef(grandchild), siblingRef(sibling);
    GameObject* rootObject = root->gameObject();
    grandchild->onDisable = [rootObject](TdProbe&) { DestroyImmediate(rootObject); };
    child->onDestroy = [rootObject](TdProbe&) { DestroyImmediate(rootObject); };

    TakeDown(child->gameObject());
    Frame();
    const bool goes = GetParam().objectGoes;
    EXPECT_FALSE(rootRef);
    EXPECT_FALSE(siblingRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(grandchildRef);
    EXPECT_EQ(destroySteps, 4) << (goes ? "" : "switched off, then destroyed from a disable step");
    EXPECT_EQ(GameObject::Find("Root"), nullptr);
    EXPECT_EQ(engine->runningCoroutines(), 0u);
}

// The engine calls a destroy step only where the type has one; wherever
// the type got it from, and a type the registry does not know always gets it.
struct TdNoted : Behaviour {
    std::string label;
    void OnDisable() override { Note(label + ".disable"); }
    void OnDestroy() override { Note(label + ".destroy"); }
};
KELD_REGISTER(TdNoted, Behaviour);
struct TdInheritsNoted : TdNoted {};
KELD_REGISTER(TdInheritsNoted, TdNoted);
struct TdUnlisted : TdNoted {};  // not registered
struct TdDisableOnly : Behaviour {
    std::string label;
    void OnDisable() override { Note(label + ".disable"); }
};
KELD_REGISTER(TdDisableOnly, Behaviour);

TEST_P(Teardown, EveryTypeWithADestroyStepHasItWhereverItComesFrom) {
    engine->BeginScene("S");
    GameObject* root = GameObject::Create("Root");
    root->AddComponent<TdNoted>()->label = "own";
    root->AddComponent<TdDisableOnly>()->label = "quiet";
    GameObject* child = GameObject::Create("Child", root->transform());
    child->AddComponent<TdInheritsNoted>()->label = "inherited";
    child->AddComponent<TdUnlisted>()->label = "unlisted";
    GameObject::Create("Grandchild", child->transform())->AddComponent<TdDisableOnly>()->label = "quiet2";
    engine->EndScene();
    Frame();
    const Ref<Behaviour> kept(child->GetComponent<TdUnlisted>());

    TakeDown(root);
    std::vector<std::string> expected{"own.disable", "quiet.disable", "inherited.disable", "unlisted.disable", "quiet2.disable"};
    if (GetParam().objectGoes)
        for (const char* s : {"own.destroy", "inherited.destroy", "unlisted.destroy"}) expected.push_back(s);
    EXPECT_EQ(trace, expected);
    EXPECT_EQ(static_cast<bool>(kept), !GetParam().objectGoes);
}

INSTANTIATE_TEST_SUITE_P(Engine, Teardown, ::testing::ValuesIn(kTeardowns), CaseName);

// ---- the sequences an unload ends ----

// Notes when its sequence ends, however it ends.
struct EndNote {
    std::string label;
    ~EndNote() { Note(label + ".ended"); }
};
struct TdHolder : Behaviour {
    std::string label;
    void OnDisable() override { Note(label + ".disable"); }
    Routine Hold(std::string name) {
        const EndNote note{std::move(name)};
        for (;;) co_yield nullptr;
    }
};
KELD_REGISTER(TdHolder, Behaviour);

// An unload finds the sequences to end among all of the engine's, not owner
// by owner: every one whose owner is in the scene ends (of a disabled
// behaviour too, and deep in a tree), in start order, before any disable
// step; those of persistent objects go on.
TEST_F(TracedTest, AnUnloadEndsEverySequenceOfTheSceneInStartOrderAndNoOther) {
    engine->AddScene("Next", [] {});
    engine->BeginScene("S");
    auto* root = GameObject::Create("Root")->AddComponent<TdHolder>();
    root->label = "root";
    auto* deep = GameObject::Create("Deep", GameObject::Create("Mid", root->transform())->transform())
                     ->AddComponent<TdHolder>();
    deep->label = "deep";
    auto* idle = GameObject::Create("Idle")->AddComponent<TdHolder>();
    idle->label = "idle";
    auto* kept = GameObject::Create("Kept")->AddComponent<TdHolder>();
    kept->label = "kept";
    engine->EndScene();
    DontDestroyOnLoad(kept->gameObject());
    Frame();

    deep->StartCoroutine(deep->Hold("deep1"));
    kept->StartCoroutine(kept->Hold("kept1"));
    idle->StartCoroutine(idle->Hold("idle1"));
    root->StartCoroutine(root->Hold("root1"));
    deep->StartCoroutine(deep->Hold("deep2"));
    idle->SetEnabled(false);  // its sequences go on, and the unload ends them
    Frame();
    trace.clear();

    ASSERT_TRUE(engine->LoadScene("Next"));
    Frame();
    EXPECT_EQ(trace, (std::vector<std::string>{"deep1.ended", "idle1.ended", "root1.ended", "deep2.ended",
                                               "root.disable", "deep.disable"}));
    EXPECT_EQ(engine->runningCoroutines(), 1u);

    trace.clear();
    engine.reset();
    EXPECT_EQ(trace, (std::vector<std::string>{"kept1.ended", "kept.disable"}));
}

// ---- handles across many objects made and destroyed ----

// A handle kept past its object reads null however many objects come and go
// after it, and the objects made later are told apart from it: their handles
// live, each reads its own object, and a handle copied before a destroy goes
// null with the one it was copied from.
TEST_F(TracedTest, HandlesOutliveTheirObjectsWhileThousandsAreMadeAndDestroyedAfterThem) {
    engine->BeginScene("S");
    engine->EndScene();
    std::vector<Ref<GameObject>> gone;
    std::vector<Ref<Transform>> goneTransforms;
    for (int round = 0; round < 4; ++round) {
        std::vector<GameObject*> made;
        for (int i = 0; i < 5000; ++i) made.push_back(GameObject::Create("R" + std::to_string(round), nullptr));
        std::vector<Ref<GameObject>> live(made.begin(), made.end());
        for (std::size_t i = 0; i < made.size(); ++i) ASSERT_EQ(live[i].get(), made[i]);
        gone.push_back(live.front());
        gone.push_back(live.back());
        goneTransforms.emplace_back(made[made.size() / 2]->transform());
        const Ref<GameObject> copy = live[made.size() / 2];
        for (GameObject* go : made) DestroyImmediate(go);
        EXPECT_EQ(copy.get(), nullptr);
        for (const auto& r : live) ASSERT_EQ(r.get(), nullptr);
        for (const auto& r : gone) ASSERT_EQ(r.get(), nullptr);
        for (const auto& r : goneTransforms) ASSERT_EQ(r.get(), nullptr);
    }
    GameObject* last = GameObject::Create("Last", nullptr);
    const Ref<Transform> t(last->transform());
    EXPECT_EQ(t->gameObject(), last);
    EXPECT_EQ(engine->activeScene().AllObjects(), std::vector<GameObject*>{last});
}

// ---- what a wake or enable step may do to its own object ----

struct TdStep : Behaviour {
    std::string label = "s";
    std::string hookAt;  // "wake" or "enable"
    std::function<void(TdStep&)> hook;

    void Fire(const char* step) {
        if (!hook || hookAt != step) return;
        auto once = std::move(hook);
        hook = nullptr;
        once(*this);
    }
    void Awake() override {
        Note(label + ".awake");
        Fire("wake");
    }
    void OnEnable() override {
        Note(label + ".enable");
        Fire("enable");
    }
    void Start() override { Note(label + ".start"); }
    void OnDisable() override { Note(label + ".disable"); }
    void OnDestroy() override { Note(label + ".destroy"); }
};
KELD_REGISTER(TdStep, Behaviour).Field("label", &TdStep::label);

struct TdAdded : TdStep {
    TdAdded() { label = "c"; }  // wakes inside AddComponent, before anyone could set it
};
KELD_REGISTER(TdAdded, TdStep);

using Steps = std::vector<std::string>;

// "a" and "b" sit on one object, "n" on the next root; "a" acts in its step.
// Named otherwise, "b" acts, and the object has a child "k".
struct StepCase {
    const char* name;
    const char* step;
    const char* action;
    Steps activation;  // while the scene wakes
    Steps nextFrame;
    const char* actor = "a";
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class TeardownStep : public TracedTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(TeardownStep, OnlyTheObjectActedOnChangesAndTheRestKeepTheirTurn) {
    const StepCase& c = GetParam();
    engine->BeginScene("S");
    GameObject* both = GameObject::Create("Both");
    auto* a = both->AddComponent<TdStep>();
    a->label = "a";
    auto* b = both->AddComponent<TdStep>();
    b->label = "b";
    if (std::string(c.actor) == "b") {
        GameObject::Create("Kid", both->transform())->AddComponent<TdStep>()->label = "k";
        a = b;
    }
    GameObject* next = GameObject::Create("Next");
    next->AddComponent<TdStep>()->label = "n";
    a->hookAt = c.step;
    const std::string action = c.action;
    a->hook = [action, next](TdStep& self) {
        if (action == "DestroyImmediate itself") DestroyImmediate(self.gameObject());
        else if (action == "DestroyImmediate the next root") DestroyImmediate(next);
        else self.gameObject()->AddComponent<TdAdded>();
    };
    engine->EndScene();
    EXPECT_EQ(trace, c.activation);
    trace.clear();
    Frame();
    EXPECT_EQ(trace, c.nextFrame);
}

const StepCase kSteps[] = {
    {"DestroyImmediateInWake", "wake", "DestroyImmediate itself",
     {"a.awake", "a.destroy", "n.awake", "n.enable"}, {"n.start"}},
    {"DestroyImmediateInEnable", "enable", "DestroyImmediate itself",
     {"a.awake", "a.enable", "a.disable", "a.destroy", "n.awake", "n.enable"}, {"n.start"}},
    // The walk goes on neither into the object nor into its children once
    // the object's last step has destroyed it.
    {"DestroyImmediateByTheLastBehaviourInWake", "wake", "DestroyImmediate itself",
     {"a.awake", "a.enable", "b.awake", "a.disable", "a.destroy", "b.destroy", "n.awake", "n.enable"}, {"n.start"},
     "b"},
    {"DestroyImmediateByTheLastBehaviourInEnable", "enable", "DestroyImmediate itself",
     {"a.awake", "a.enable", "b.awake", "b.enable", "a.disable", "b.disable", "a.destroy", "b.destroy", "n.awake",
      "n.enable"},
     {"n.start"}, "b"},
    {"DestroyImmediateOfALaterRootInWake", "wake", "DestroyImmediate the next root",
     {"a.awake", "a.enable", "b.awake", "b.enable"}, {"a.start", "b.start"}},
    {"AddComponentInWake", "wake", "AddComponent",
     {"a.awake", "c.awake", "c.enable", "a.enable", "b.awake", "b.enable", "n.awake", "n.enable"},
     {"c.start", "a.start", "b.start", "n.start"}},
    {"AddComponentInEnable", "enable", "AddComponent",
     {"a.awake", "a.enable", "c.awake", "c.enable", "b.awake", "b.enable", "n.awake", "n.enable"},
     {"a.start", "c.start", "b.start", "n.start"}},
};
INSTANTIATE_TEST_SUITE_P(Engine, TeardownStep, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keld
