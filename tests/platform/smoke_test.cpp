/*
 * Runs a parent and a child behaviour through one scene, from load to destruction. Each step
 * appends its label and name to a shared trace, so the two comparisons check order across both
 * objects as well as that each step ran.
 */
#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {
std::vector<std::string> trace;
struct Probe : Behaviour {
    std::string label = "p";
    int ticks = 0;
    void Awake() override { trace.push_back(label + ".awake"); }
    void OnEnable() override { trace.push_back(label + ".enable"); }
    void Start() override { trace.push_back(label + ".start"); StartCoroutine(Seq()); }
    void Update() override { ++ticks; }
    void OnDisable() override { trace.push_back(label + ".disable"); }
    void OnDestroy() override { trace.push_back(label + ".destroy"); }
    void Ping() { trace.push_back(label + ".ping"); }
    Routine Seq() {
        trace.push_back(label + ".seq0");
        co_yield WaitForSeconds(0.1f);
        trace.push_back(label + ".seq1");
    }
};
KELD_REGISTER(Probe, Behaviour).Field("label", &Probe::label).Method("Ping", &Probe::Ping);
}  // namespace

using SmokeTest = test::EngineTest;

TEST_F(SmokeTest, LoadRunDestroy) {
    trace.clear();
    engine->BeginScene("S");
    auto* a = GameObject::Create("A")->AddComponent<Probe>();
    // Setting the label after AddComponent still works: waking waits for EndScene, so the trace
    // reads "a.awake", not "p.awake".
    a->label = "a";
    auto* b = GameObject::Create("B", a->transform())->AddComponent<Probe>();
    b->label = "b";
    engine->EndScene();
    EXPECT_EQ(trace, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable"}));
    Frame(0.05f);
    EXPECT_EQ(a->ticks, 1);
    a->Invoke("Ping", 0.0f);
    Frame(0.05f);
    // Seq starts in the first frame; two more of 0.05 complete its 0.1 second wait.
    Frame(0.05f);
    Ref<Probe> ra(a);
    // Destruction is deferred: the handle stays true until the next frame. The child goes too, and
    // both disable steps precede either destroy step.
    Destroy(a->gameObject());
    EXPECT_TRUE(ra);
    Frame(0.05f);
    EXPECT_FALSE(ra);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.awake", "a.enable", "b.awake", "b.enable", "a.start", "a.seq0",
                                               "b.start", "b.seq0", "a.ping", "a.seq1", "b.seq1", "a.disable",
                                               "b.disable", "a.destroy", "b.destroy"}));
}
}  // namespace keld
