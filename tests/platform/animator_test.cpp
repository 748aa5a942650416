/*
 * Runs an Animator on a chest object frame by frame and compares what it calls back with an
 * expected list of text lines. SetUp builds the scene and gives the chest a fresh controller; a
 * test then sets parameters or plays a state, steps frames of 0.02 s and reads the state back. The
 * probe components and the state recorder append to one shared list, so the order between
 * receivers is checked as well. The suites are aliases of one fixture class, which gives them
 * separate names with the same setup. The legacy clip tests use that scene but create their own
 * objects with an Animation component.
 */
#include <nlohmann/json.hpp>

#include "platform/animator.h"

#include "platform/content.h"
#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// Shared by the probes and recorders of this test program, so it outlives a single test. SetUp
// clears it, and tests clear it again between phases so that an expected list covers the last
// phase alone.
std::vector<std::string> heard;

// Receives animation events by name.
struct AnimProbe : Behaviour {
    // Tells two probes on one object apart: a footstep heard by both gives "a:step" and "b:step".
    std::string label = "a";
    void playFootStep() { heard.push_back(label + ":step"); }
    void PlayAnimationAudio(std::string clip) { heard.push_back(label + ":audio " + clip); }
};
KELD_REGISTER(AnimProbe, Behaviour)
    .Method("playFootStep", &AnimProbe::playFootStep)
    .Method("PlayAnimationAudio", &AnimProbe::PlayAnimationAudio);

// Writes down when its state is entered and left. The exit line also holds the object, the
// normalized time and the layer, as in "r exit Open on Chest at 1 layer 0", so a test can tell a
// state that ran to its end from one that was cut short.
struct StateRecorder : StateMachineBehaviour {
    std::string label = "r";
    void OnStateEnter(Animator&, const AnimatorStateInfo& s, int) override { heard.push_back(label + " enter " + s.name); }
    void OnStateExit(Animator& a, const AnimatorStateInfo& s, int layer) override {
        heard.push_back(label + " exit " + s.name + " on " + a.gameObject()->name + " at " +
                        FloatToText(s.normalizedTime) + " layer " + std::to_string(layer));
    }
};
// The registered field is what lets a controller written as JSON set the label, as the content
// test does with "wall".
KELD_REGISTER(StateRecorder, StateMachineBehaviour).Field("label", &StateRecorder::label);
KELD_STATE_MACHINE_BEHAVIOUR(StateRecorder);

// Builds a new controller with its own recorder at every call, because tests append states to the
// controller they get and must not change another test's. Open runs for one second and then moves
// to Opened through `next`, without a transition. The recorder sits on Open alone, so entering or
// leaving Idle and Opened adds no line.
AnimatorControllerRef ChestController() {
    auto c = std::make_shared<AnimatorController>();
    c->states = {
        {.name = "Idle"},
        {.name = "Open", .length = 1.0f, .next = "Opened", .behaviours = {std::make_shared<StateRecorder>()}},
        {.name = "Opened"},
    };
    // The first transition leaves `from` unset and is fired from Idle by a trigger. The second
    // holds in Opened and waits for a bool to be true.
    c->transitions = {
        {.to = "Open", .trigger = "Open"},
        {.from = "Opened", .to = "Idle", .boolParameter = "closed"},
    };
    return c;
}

class AnimatorTest : public test::EngineTest {
protected:
    // The base SetUp comes first because `engine` is used right after it. The controller is
    // assigned before EndScene, and the tests then find the animator in Idle without having run a
    // frame.
    void SetUp() override {
        EngineTest::SetUp();
        heard.clear();
        engine->BeginScene("S");
        chest = GameObject::Create("Chest");
        anim = chest->AddComponent<Animator>();
        anim->controller = ChestController();
        engine->EndScene();
    }
    // At the default step 50 frames make one second, the length of the chest's Open state.
    void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    GameObject* chest = nullptr;
    Animator* anim = nullptr;
};

using AnimatorParameters = AnimatorTest;
using AnimatorStates = AnimatorTest;
using AnimatorEvents = AnimatorTest;
using AnimatorLifecycle = AnimatorTest;
using AnimatorContent = AnimatorTest;
using AnimatorLegacyClip = AnimatorTest;

TEST_F(AnimatorParameters, SetValuesReadBackAndEveryCallIsLogged) {
    // Parameters work without a controller and need no declaration: a name that was never set
    // reads as false or zero.
    anim->controller = nullptr;
    EXPECT_FALSE(anim->GetBool("lookedAt"));
    EXPECT_EQ(anim->GetFloat("Speed"), 0.0f);
    EXPECT_EQ(anim->GetInteger("Step"), 0);
    anim->SetBool("lookedAt", true);
    anim->SetFloat("Speed", 0.5f);
    anim->SetInteger("Step", 2);
    anim->SetTrigger("Jump");
    EXPECT_TRUE(anim->GetBool("lookedAt"));
    EXPECT_EQ(anim->GetFloat("Speed"), 0.5f);
    EXPECT_EQ(anim->GetInteger("Step"), 2);
    Frames(3);
    EXPECT_TRUE(anim->GetTrigger("Jump"));  // nothing consumes it without a controller
    anim->ResetTrigger("Jump");
    EXPECT_FALSE(anim->GetTrigger("Jump"));
    // With no controller there is no list of states to check against, so the name given becomes
    // the current state. With one, an unknown name is refused, as the states test shows.
    anim->Play("Die");
    EXPECT_EQ(anim->GetCurrentStateName(), "Die");
    anim->CrossFade("Run", 0.25f);
    // The log holds the changing calls in call order with their arguments as text. The Get calls
    // made in between leave no entry.
    EXPECT_EQ(anim->history(), (std::vector<std::string>{"SetBool(lookedAt, true)", "SetFloat(Speed, 0.5)",
                                                         "SetInteger(Step, 2)", "SetTrigger(Jump)",
                                                         "ResetTrigger(Jump)", "Play(Die)", "CrossFade(Run, 0.25)"}));
    // Scene events and delayed calls reach triggers by name.
    EXPECT_TRUE(TypeRegistry::Call(anim, "SetTrigger", std::string("Teleport")));
    // The call by name has the same effect as a direct SetTrigger with that string.
    EXPECT_TRUE(anim->GetTrigger("Teleport"));
}

TEST_F(AnimatorStates, TransitionsAndTheEndOfAStateCallTheExitHook) {
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
    anim->SetTrigger("Open");
    // One frame is enough to see the trigger, take the transition, clear the trigger and call the
    // enter hook.
    Frame();
    EXPECT_EQ(anim->GetCurrentStateName(), "Open");
    EXPECT_FALSE(anim->GetTrigger("Open"));  // consumed
    EXPECT_EQ(heard, std::vector<std::string>{"r enter Open"});
    // The frame that entered Open already added its 0.02 s, so 48 more make 49 * 0.02 = 0.98 of
    // the one second.
    Frames(48);
    EXPECT_EQ(anim->GetCurrentStateName(), "Open");
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.98f, 1e-4f);
    // Adding 0.02 fifty times in floats need not reach 1 exactly, so two frames carry the state
    // past its end either way. The exit hook still reports 1 and not 1.02, which means the time is
    // held at the end before the hook runs.
    Frames(2);
    EXPECT_EQ(anim->GetCurrentStateName(), "Opened");
    EXPECT_EQ(heard, (std::vector<std::string>{"r enter Open", "r exit Open on Chest at 1 layer 0"}));

    // A bool condition; leaving by Play calls the hook too.
    anim->SetBool("closed", true);
    Frame();
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
    anim->SetBool("closed", false);
    // Starts Open at half its length; one frame adds 0.02 and gives 0.52. Playing Idle then calls
    // the exit hook at once, with no frame in between.
    anim->Play("Open", 0, 0.5f);
    Frame();
    anim->Play("Idle");
    EXPECT_EQ(heard.back(), "r exit Open on Chest at 0.52 layer 0");

    // An unknown state is logged and changes nothing.
    anim->Play("Nowhere");
    EXPECT_TRUE(LogContains("there is no state 'Nowhere'"));
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
}

TEST_F(AnimatorEvents, EventsCallEveryComponentWithTheMethodAtTheirTime) {
    auto* left = chest->AddComponent<AnimProbe>();
    chest->AddComponent<AnimProbe>()->label = "b";
    left->label = "a";
    // The state is added while the animator already uses this controller, and Play still finds it,
    // so states are not fixed when the animator starts.
    anim->controller->states.push_back(
        {.name = "Walk", .length = 1.0f, .loop = true,
         .events = {{0.25f, "playFootStep", ""}, {0.5f, "PlayAnimationAudio", "creak"}, {0.75f, "playFootStep", ""}}});
    anim->Play("Walk");
    // Passes the event at 0.25 and stops short of 0.5. Both probes hear it, in the order they were
    // added.
    Frames(15);  // 0.3 s
    EXPECT_EQ(heard, (std::vector<std::string>{"a:step", "b:step"}));
    heard.clear();
    // The loop wraps at 1 s, so the event at 0.25 comes round again. Both components hear one
    // event before the next event is sent, which is why the lines alternate between a and b.
    Frames(50);  // to 1.3 s: 0.5, 0.75 and 1.25 into the loop
    EXPECT_EQ(heard, (std::vector<std::string>{"a:audio creak", "b:audio creak", "a:step", "b:step", "a:step",
                                               "b:step"}));
    EXPECT_EQ(anim->GetCurrentStateName(), "Walk");

    // Speed scales the state's time; a normalized start skips earlier events.
    heard.clear();
    anim->speed = 2.0f;
    anim->Play("Walk", 0, 0.6f);
    // Five frames of 0.02 s at speed 2 add 0.2 s, so the state runs from 0.6 to 0.8 and passes
    // just the event at 0.75.
    Frames(5);  // 0.6 + 0.2 of the state
    EXPECT_EQ(heard, (std::vector<std::string>{"a:step", "b:step"}));
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo().time, 0.8f, 1e-4f);

    // Nobody listening: a log line, no crash.
    anim->controller->states.push_back({.name = "Fly", .length = 1.0f, .events = {{0.0f, "playFlyingSound", ""}}});
    // The event stands at time 0, the very start of the state, and has been sent by the end of the
    // first frame.
    anim->Play("Fly");
    Frame();
    EXPECT_TRUE(LogContains("'playFlyingSound' of state 'Fly' on 'Chest' has no receiver"));
}

TEST_F(AnimatorLifecycle, DisablingForgetsStateAndParametersUnlessKept) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "forgotten");
        anim->keepAnimatorStateOnDisable = keep;
        // Each round sets up its own state and parameter. Opened has no `next`, and its transition
        // needs "closed", which stays unset here, so being disabled is what can bring the animator
        // back to Idle.
        anim->Play("Opened");
        anim->SetBool("isAwake", true);
        chest->SetActive(false);
        Frames(2);
        chest->SetActive(true);
        EXPECT_EQ(anim->GetCurrentStateName(), keep ? "Opened" : "Idle");
        EXPECT_EQ(anim->GetBool("isAwake"), keep);
    }
    // A disabled animator does not advance.
    anim->Play("Open");
    // The last round of the loop left keepAnimatorStateOnDisable on, so Open is expected to
    // survive being disabled. The 100 frames make two seconds, twice the length of Open, and a
    // running animator would have reached Opened.
    anim->SetEnabled(false);
    Frames(100);
    EXPECT_EQ(anim->GetCurrentStateName(), "Open");
}

// Takes the inverse-kinematics pass, as "<label>:ik".
struct IkProbe : Behaviour, AnimatorIKReceiver {
    std::string label = "ik";
    void OnAnimatorIK(int) override { heard.push_back(label + ":ik"); }
};
KELD_REGISTER(IkProbe, Behaviour);

// The pass reaches the enabled receivers beside the animator in component
// order, also one added after the animator's first frames, and none that is
// switched off or being destroyed.
TEST_F(AnimatorLifecycle, InverseKinematicsReachesEveryEnabledReceiverBesideIt) {
    // With no receiver beside the animator the pass calls nobody and the frames run as usual.
    Frames(2);
    EXPECT_EQ(heard, std::vector<std::string>{});
    auto* first = chest->AddComponent<IkProbe>();
    first->label = "first";
    Frame();
    EXPECT_EQ(heard, std::vector<std::string>{"first:ik"});
    heard.clear();
    auto* second = chest->AddComponent<IkProbe>();
    second->label = "second";
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"first:ik", "second:ik"}));
    heard.clear();
    first->SetEnabled(false);
    Frame();
    EXPECT_EQ(heard, std::vector<std::string>{"second:ik"});
    heard.clear();
    // The destroyed receiver is already left out in the frame that follows. The first one is heard
    // again, so switching it off had not dropped it for good.
    Destroy(second);
    first->SetEnabled(true);
    Frame();
    EXPECT_EQ(heard, std::vector<std::string>{"first:ik"});
}

// The default state is named and stands second in the list, so it is not simply the first. In a
// behaviour entry the keys beside "type" set registered fields, here the recorder's label.
TEST_F(AnimatorContent, ControllerWithStateBehavioursFromContent) {
    const Json scene = Json::parse(R"({"objects": [{"name": "Wall", "components": [
        {"type": "Animator", "fields": {"speed": 1.5, "controller": {
            "defaultState": "Closed",
            "states": [{"name": "Touched", "length": 0.5, "next": "Closed",
                        "events": [{"time": 0.1, "method": "PlayAnimationAudio", "argument": "hum"}],
                        "behaviours": [{"type": "StateRecorder", "label": "wall"}]},
                       {"name": "Closed"}],
            "transitions": [{"to": "Touched", "trigger": "Teleport"}]}}},
        {"type": "AnimProbe"}]}]})");
    engine->BeginScene("Content");
    const Outcome built = Content::BuildSceneFromJson(scene, "test");
    ASSERT_TRUE(built.ok) << built.error;
    engine->EndScene();
    Animator* wall = GameObject::Find("Wall")->GetComponent<Animator>();
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->speed, 1.5f);
    EXPECT_EQ(wall->GetCurrentStateName(), "Closed");
    wall->SetTrigger("Teleport");
    // 20 * 0.02 * 1.5 = 0.6 s of state time, past the event at 0.1 and the end at 0.5. `next` then
    // leads back to Closed.
    Frames(20);  // 0.4 s at speed 1.5
    EXPECT_EQ(heard, (std::vector<std::string>{"wall enter Touched", "a:audio hum", "wall exit Touched on Wall at 1 layer 0"}));
    EXPECT_EQ(wall->GetCurrentStateName(), "Closed");

    // An unknown behaviour type is a content error that names it.
    const Json bad = Json::parse(R"({"objects": [{"name": "Bad", "components": [
        {"type": "Animator", "fields": {"controller": {"states": [{"name": "A", "behaviours": [{"type": "Nope"}]}]}}}]}]})");
    engine->BeginScene("Bad");
    // The fault comes back in the Outcome. EndScene is still called afterwards, so the BeginScene
    // above stays paired.
    const Outcome refused = Content::BuildSceneFromJson(bad, "bad");
    EXPECT_FALSE(refused.ok);
    engine->EndScene();
    EXPECT_NE(refused.error.find("unknown state behaviour type 'Nope'"), std::string::npos) << refused.error;
}

TEST_F(AnimatorLegacyClip, PlaysClipsToTheirEndAndKeepsATimeSetBeforePlaying) {
    auto* tile = GameObject::Create("PowerTile")->AddComponent<Animation>();
    tile->clips = {{"PowerTileCylinder", 4.0f, false}, {"Spin", 1.0f, true}};
    tile->clip = "PowerTileCylinder";
    EXPECT_FALSE(tile->isPlaying());

    // Play continues from a time set beforehand: from 3 s of 4 there is one second left, or 50
    // frames. The checks at 49 and 51 frames leave room for float rounding at the end.
    tile->GetState("PowerTileCylinder")->time = 3.0f;
    EXPECT_TRUE(tile->Play());
    Frames(49);
    EXPECT_TRUE(tile->IsPlaying("PowerTileCylinder"));
    Frames(2);
    EXPECT_FALSE(tile->isPlaying());
    // Reaching the end sets the clip's time back to 0, which is why the next Play starts from the
    // beginning.
    EXPECT_EQ((*tile)["PowerTileCylinder"]->time, 0.0f);

    (*tile)["PowerTileCylinder"]->speed = 2.0f;
    tile->Play("PowerTileCylinder");
    // 50 * 0.02 * 2 = 2 s of the 4 s clip, so half of it.
    Frames(50);
    EXPECT_NEAR(tile->GetState("PowerTileCylinder")->normalizedTime(), 0.5f, 1e-4f);

    // Playing another clip stops the first; a looping clip keeps going.
    tile->Play("Spin");
    EXPECT_FALSE(tile->IsPlaying("PowerTileCylinder"));
    // 2.4 s take the one-second clip past its end twice.
    Frames(120);
    EXPECT_TRUE(tile->IsPlaying("Spin"));

    EXPECT_FALSE(tile->Play("Missing"));
    EXPECT_TRUE(LogContains("there is no clip 'Missing'"));
    // Play without a name is logged under the name of the default clip, and a Play that failed is
    // logged too.
    EXPECT_EQ(tile->history(), (std::vector<std::string>{"Play(PowerTileCylinder)", "Play(PowerTileCylinder)",
                                                         "Play(Spin)", "Play(Missing)"}));
}

TEST_F(AnimatorLegacyClip, PlaysTheDefaultClipWhenEnabledIfAskedTo) {
    for (bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "by hand");
        GameObject* go = GameObject::Create("Chest");
        // Switched off before the component is added, so that the clip and the flag are set by the
        // time the component is first enabled. On an active object the fields would come too late.
        go->SetActive(false);
        auto* a = go->AddComponent<Animation>();
        a->clips = {{"open", 1.0f, false}};
        a->clip = "open";
        a->playAutomatically = automatic;
        go->SetActive(true);
        EXPECT_EQ(a->isPlaying(), automatic);
    }
}

}  // namespace
}  // namespace keld
