// Level-of-detail groups switched by the player's spheres, and particle
// effects that die out before their level goes away.
#include <map>
#include <string>
#include <vector>

#include "frame/lod_collisions.h"
#include "frame/particle_system_stop.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/preferences.h"
#include "platform/render.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// Calls the trigger handlers by hand with tagged spheres, so nothing has to move or touch. Both
// maps hold plain pointers: spheres by tag, levels by object name.
class LODCollisionsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The first three tags are the ones the group reacts to; "Untagged" stands for any other
        // collider. The tag doubles as the map key used by the event strings.
        for (const char* tag : {"LOD0", "LOD1", "LOD2", "Untagged"}) {
            auto* s = GameObject::Create(std::string("Sphere ") + tag);
            s->tag = tag;
            spheres[tag] = s->AddComponent<SphereCollider>();
        }
    }
    // A group whose levels are the objects "A", "B" and (unless empty) "C".
    LODCollisions* Group(bool emptyLod2, bool cull) {
        auto* root = GameObject::Create("Group");
        auto* group = root->AddComponent<LODCollisions>();
        group->cullCompletly = cull;
        for (const char* n : {"A", "B", "C"}) {
            // Skipping C leaves lod2 empty and puts no "C" in the map, so Shown cannot report it.
            if (emptyLod2 && std::string(n) == "C") continue;
            auto* level = GameObject::Create(n, root->transform());
            levels[n] = level;
            (n[0] == 'A' ? group->lod0 : n[0] == 'B' ? group->lod1 : group->lod2).push_back(level);
        }
        return group;
    }
    // The map is sorted by name, so the result is always in alphabetical order: A and B both on
    // gives "AB", nothing on gives "". It reads each level's own flag and not that of its parents.
    std::string Shown() const {
        std::string s;
        for (const auto& [name, level] : levels)
            if (level->activeSelf()) s += name;
        return s;
    }
    std::map<std::string, SphereCollider*> spheres;
    std::map<std::string, GameObject*> levels;
};

TEST_F(LODCollisionsTest, SpheresEnteringAndLeavingChooseTheShownLevel) {
    struct Case {
        const char* name;
        bool emptyLod2;
        bool cull;
        std::vector<std::string> events;  // "+LOD1" enters, "-LOD1" leaves
        const char* shown;
    };
    // Entering a sphere shows the level of its number, and leaving one shows the next level
    // outward: after +LOD2, +LOD1, +LOD0, the event -LOD0 gives "B". Leaving the outermost sphere
    // hides the level only when cull is set. An empty third level still counts as a step, so
    // moving out to it shows nothing.
    const Case cases[] = {
        {.name = "outer sphere reaches it", .emptyLod2 = false, .cull = false, .events = {"+LOD2"}, .shown = "C"},
        {.name = "middle sphere", .emptyLod2 = false, .cull = false, .events = {"+LOD2", "+LOD1"}, .shown = "B"},
        {.name = "inner sphere",
         .emptyLod2 = false,
         .cull = false,
         .events = {"+LOD2", "+LOD1", "+LOD0"},
         .shown = "A"},
        {.name = "leaving the inner",
         .emptyLod2 = false,
         .cull = false,
         .events = {"+LOD2", "+LOD1", "+LOD0", "-LOD0"},
         .shown = "B"},
        {.name = "leaving the middle",
         .emptyLod2 = false,
         .cull = false,
         .events = {"+LOD2", "+LOD1", "-LOD1"},
         .shown = "C"},
        {.name = "leaving the outer keeps it",
         .emptyLod2 = false,
         .cull = false,
         .events = {"+LOD2", "-LOD2"},
         .shown = "C"},
        {.name = "leaving the outer culls",
         .emptyLod2 = false,
         .cull = true,
         .events = {"+LOD2", "+LOD1", "-LOD1", "-LOD2"},
         .shown = ""},
        {.name = "other colliders ignored",
         .emptyLod2 = false,
         .cull = true,
         .events = {"+LOD2", "+Untagged", "-Untagged"},
         .shown = "C"},
        {.name = "empty third level: outer shows nothing",
         .emptyLod2 = true,
         .cull = false,
         .events = {"+LOD2"},
         .shown = ""},
        {.name = "empty third level: middle",
         .emptyLod2 = true,
         .cull = false,
         .events = {"+LOD2", "+LOD1"},
         .shown = "B"},
        {.name = "empty third level: inner",
         .emptyLod2 = true,
         .cull = false,
         .events = {"+LOD2", "+LOD1", "+LOD0"},
         .shown = "A"},
        {.name = "empty third level: leaving the middle",
         .emptyLod2 = true,
         .cull = true,
         .events = {"+LOD2", "+LOD1", "-LOD1"},
         .shown = ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the pointers to the objects destroyed at the end of the previous case. Without
        // this, a case with no third level would keep the old "C" entry and Shown would read a
        // dead object.
        levels.clear();
        LODCollisions* group = Group(c.emptyLod2, c.cull);
        // The first character picks the handler and the rest is the key: "+LOD1" enters with the
        // sphere tagged LOD1.
        for (const std::string& e : c.events) {
            if (e[0] == '+')
                group->OnTriggerEnter(spheres[e.substr(1)]);
            else
                group->OnTriggerExit(spheres[e.substr(1)]);
        }
        EXPECT_EQ(Shown(), c.shown);
        DestroyImmediate(group->gameObject());
    }
}

TEST_F(LODCollisionsTest, LeavingIsIgnoredWhileTheGroupIsDisabledEnteringIsNot) {
    LODCollisions* group = Group(false, true);
    group->OnTriggerEnter(spheres["LOD0"]);
    group->SetEnabled(false);
    // On an enabled group this exit would change A to B, so "A" below shows that it was ignored.
    group->OnTriggerExit(spheres["LOD0"]);
    EXPECT_EQ(Shown(), "A");
    group->OnTriggerEnter(spheres["LOD1"]);
    EXPECT_EQ(Shown(), "B");
}

// Adds a live effect to level A, to test a level that must wait for its particles before it is
// switched off.
class LODParticlesTest : public LODCollisionsTest {
protected:
    // Group levels A and B; A holds the effect "Fire" with a child system.
    LODCollisions* FireGroup(bool withStop = true) {
        LODCollisions* group = Group(true, false);
        group->slowParticleDisable = true;
        // The effect sits below A, so switching A off at once would cut its particles short.
        auto* fire = GameObject::Create("Fire", levels["A"]->transform());
        system = fire->AddComponent<ParticleSystem>();
        system->startLifetime = 1.0f;
        system->rateOverTime = 20.0f;
        auto* sparks = GameObject::Create("Sparks", fire->transform());
        sparks->AddComponent<ParticleSystem>()->startLifetime = 1.0f;
        if (withStop) fire->AddComponent<ParticleSystemStop>();
        group->OnTriggerEnter(spheres["LOD0"]);
        // At 20 particles a second, half a second gives about 10, and none has yet reached its 1 s
        // lifetime.
        Run(0.5f);
        // With no live particles the tests that follow would prove nothing. EXPECT is used because
        // ASSERT cannot appear in a function that returns a value.
        EXPECT_GT(system->particleCount(), 0);
        return group;
    }
    ParticleSystem* system = nullptr;
};

TEST_F(LODParticlesTest, GlidingTheLevelStaysUntilItsLastParticleHasDied) {
    LODCollisions* group = FireGroup();
    group->OnTriggerExit(spheres["LOD0"]);
    // B comes on at once while A stays on beside it; only the emission has stopped.
    EXPECT_EQ(Shown(), "AB");
    EXPECT_FALSE(system->isEmitting());
    float off = 0.0f;
    // The 3 s bound ends the loop if the level never goes off, and the checks below then fail
    // instead of hanging.
    while (levels["A"]->activeSelf() && off < 3.0f) {
        EXPECT_TRUE(system->particleCount() > 0 || system->isStopped());
        Frame();
        // Counts 0.02 s for each frame, so the expected second is about 50 frames.
        off += 0.02f;
    }
    EXPECT_EQ(Shown(), "B");
    // The newest particle was born just before the exit, so it sets the wait; the tolerance allows
    // about five frames either way.
    EXPECT_NEAR(off, 1.0f, 0.1f);  // the last particle lived 1 s
    EXPECT_TRUE(group->particles.empty());
}

TEST_F(LODParticlesTest, JumpingTheLevelGoesAtOnce) {
    // Set before the group is built, so it holds whether the group reads it at start-up or at the
    // exit.
    PlayerPrefs::SetString("teleport", "true");
    LODCollisions* group = FireGroup();
    group->OnTriggerExit(spheres["LOD0"]);
    EXPECT_EQ(Shown(), "B");
    EXPECT_TRUE(group->particles.empty());
}

TEST_F(LODParticlesTest, TurningBackBeforeTheParticlesDieKeepsTheLevelAndItsEffect) {
    LODCollisions* group = FireGroup();
    group->OnTriggerExit(spheres["LOD0"]);
    // Shorter than the 1 s lifetime, so particles are still alive and the wait is unfinished when
    // the player returns.
    Run(0.3f);
    group->OnTriggerEnter(spheres["LOD0"]);
    // Runs well past the moment the first wait would have ended; if it were still pending, it
    // would switch A off here.
    Run(2.0f);
    EXPECT_EQ(Shown(), "A");
    EXPECT_TRUE(system->isEmitting());
    EXPECT_TRUE(group->particles.empty());
    // A later exit still lets it die out and switches it off.
    group->OnTriggerExit(spheres["LOD0"]);
    // Longer than the 1 s lifetime, so the last particle has died by the time the level is
    // checked.
    Run(1.5f);
    EXPECT_EQ(Shown(), "B");
}

TEST_F(LODParticlesTest, EffectWithoutItsStopComponentGoesAtOnceWithAWarning) {
    LODCollisions* group = FireGroup(false);
    group->OnTriggerExit(spheres["LOD0"]);
    // Looks at the effect's own flag, which would stay on if only its parent level had been
    // switched off.
    EXPECT_FALSE(levels["A"]->transform()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_TRUE(LogContains("has no ParticleSystemStop"));
}

TEST_F(LODParticlesTest, StopOnARootObjectSwitchesTheObjectItself) {
    // Created without a parent, so there is no level above it to switch off and the object itself
    // must go.
    auto* fire = GameObject::Create("Lone fire");
    auto* ps = fire->AddComponent<ParticleSystem>();
    ps->startLifetime = 0.5f;
    auto* stop = fire->AddComponent<ParticleSystemStop>();
    Run(0.3f);
    // Started by hand, with no group involved, to test the component's wait alone.
    stop->StartCoroutine(stop->WaitStopParticles());
    // Twice the 0.5 s lifetime, which leaves ample time for the last particle to die.
    Run(1.0f);
    EXPECT_FALSE(fire->activeSelf());
}

}  // namespace
}  // namespace keld
