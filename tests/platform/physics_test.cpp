/*
 * Builds small scenes between BeginScene and EndScene, then queries them directly or advances them
 * by frames and compares the outcome with figures worked out by hand. It covers ray and sphere
 * casts, trigger and collision callbacks, cached collider state, rigid bodies, a walking agent and
 * setting fields from text. Callback tests share one global list of event strings, which logging
 * behaviours append to and tests clear between steps, so both the wording and the order of entries
 * matter.
 */
#include "platform/physics.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {
namespace {

// Global because the behaviours that write to it are created by the engine and cannot be handed a
// list. Tests compare it whole, so an extra or reordered callback fails as well.
std::vector<std::string> events;

// Writes every physics callback it gets as "<own object> <kind> <other object>".
struct ContactLog : Behaviour {
    void OnTriggerEnter(Collider* other) override { events.push_back(name + " enter " + other->gameObject()->name); }
    void OnTriggerExit(Collider* other) override { events.push_back(name + " exit " + other->gameObject()->name); }
    void OnCollisionEnter(const Collision& c) override { events.push_back(name + " hit " + c.collider->gameObject()->name); }
};

template <class C>
C* MakeCollider(const std::string& name, const Vector3& at, Transform* parent = nullptr) {
    // The object is parented and placed before the collider is added, so the collider starts out
    // in its final spot.
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetPosition(at);
    return go->AddComponent<C>();
}

SphereCollider* Sphere(const std::string& name, const Vector3& at, float radius, Transform* parent = nullptr) {
    auto* c = MakeCollider<SphereCollider>(name, at, parent);
    c->radius = radius;
    return c;
}

BoxCollider* Box(const std::string& name, const Vector3& at, const Vector3& size) {
    auto* c = MakeCollider<BoxCollider>(name, at);
    c->size = size;
    return c;
}

// Gives an empty name when nothing was hit, which is how the tables write a miss.
std::string HitName(const RaycastHit& h) { return h.collider ? h.collider->gameObject()->name : ""; }

class PhysicsTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list outlives a single test, so entries left by an earlier one have to go.
        events.clear();
    }
};

// ---------------------------------------------------------------- casts

TEST_F(PhysicsTest, RaycastFindsTheNearestScaledRotatedShape) {
    engine->BeginScene("Casts");
    // Radius 0.5 scaled by the largest axis (2): a sphere of radius 1.
    Sphere("Ball", {0, 0, 5}, 0.5f)->transform()->localScale = Vector3(2, 1, 1);
    // Turned so that its 4-unit side lies along the ray.
    auto* crate = Box("Crate", {5, 0, 10}, {2, 4, 2});
    // The box's Y axis now runs along Z, so the crate reaches from z = 8 to z = 12.
    crate->transform()->SetRotation(Euler(90, 0, 0));
    // A capsule lying along X from x = -6.5 to -3.5 (cap centres).
    auto* pill = MakeCollider<CapsuleCollider>("Pill", {-5, 0, 5});
    pill->direction = 0;
    // The height includes both caps: their centres lie 4 / 2 - 0.5 = 1.5 either side of the
    // middle, and the tips at x = -7 and x = -3.
    pill->height = 4;
    pill->radius = 0.5f;
    Box("Wall", {0, 0, 20}, {30, 30, 1});
    engine->EndScene();

    struct Case {
        const char* what;
        Vector3 origin, direction;
        float maxDistance;
        const char* hit;
        float distance;
        Vector3 normal;
    };
    // Distances are to the near surface: 5 - 1 = 4 for the ball, 10 - 2 = 8 for the turned crate,
    // 20 - 0.5 = 19.5 for the wall. The ray at x = -7.2 passes 0.2 beyond the capsule's tip. A ray
    // that starts inside a collider does not hit it, and the maximum distance itself still counts.
    const Case cases[] = {
        {"sphere before the wall", {0, 0, 0}, {0, 0, 1}, Mathf::Infinity, "Ball", 4.0f, {0, 0, -1}},
        {"rotated box", {5, 0, 0}, {0, 0, 1}, Mathf::Infinity, "Crate", 8.0f, {0, 0, -1}},
        {"capsule end cap", {-6.5f, 0, 0}, {0, 0, 1}, Mathf::Infinity, "Pill", 4.5f, {0, 0, -1}},
        {"capsule body from above", {-5, 10, 5}, {0, -1, 0}, Mathf::Infinity, "Pill", 9.5f, {0, 1, 0}},
        {"past the capsule end", {-7.2f, 0, 0}, {0, 0, 1}, Mathf::Infinity, "Wall", 19.5f, {0, 0, -1}},
        {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, Mathf::Infinity, "Ball", 4.0f, {0, 0, -1}},
        {"beyond max distance", {0, 0, 0}, {0, 0, 1}, 3.9f, "", 0, {}},
        {"exactly at max distance", {0, 0, 0}, {0, 0, 1}, 4.0f, "Ball", 4.0f, {0, 0, -1}},
        {"starting inside the sphere", {0, 0, 5}, {0, 1, 0}, Mathf::Infinity, "", 0, {}},
        {"inside the sphere, looking at the wall", {0, 0, 5}, {0, 0, 1}, Mathf::Infinity, "Wall", 14.5f, {0, 0, -1}},
        {"away from everything", {0, 0, 0}, {0, 0, -1}, Mathf::Infinity, "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ray ray;
        ray.origin = c.origin;
        ray.direction = c.direction;
        RaycastHit hit;
        const bool found = Physics::Raycast(ray, hit, c.maxDistance);
        EXPECT_EQ(found ? HitName(hit) : "", c.hit);
        // Misses carry no figures to compare, and a wrong miss has already been reported.
        if (!found || !*c.hit) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f);
        // Distance is in world units whatever the length of the direction given, so the direction
        // is normalised before the point is rebuilt.
        EXPECT_NEAR(glm::length(hit.point - (c.origin + Normalized(c.direction) * c.distance)), 0.0f, 1e-4f);
    }

    const auto all = Physics::RaycastAll(Ray({0, 0, 0}, {0, 0, 1}));
    // ASSERT, because the two lines below would read past the end of a shorter list. They also
    // require the nearer hit to come first.
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(HitName(all[0]), "Ball");
    EXPECT_EQ(HitName(all[1]), "Wall");
}

TEST_F(PhysicsTest, RaycastSkipsWhatCannotBeHit) {
    struct Case {
        const char* what;
        // Runs once the scene is complete, with no frame before the cast, so each change has to
        // take effect at once.
        std::function<void(SphereCollider* front)> change;
        int mask;
        bool hitTriggers;
        const char* hit;
    };
    // Front hides Back from the ray, so the name that comes back tells whether Front was skipped.
    // The default mask leaves out layer 2 while AllLayers includes it, and ~(1 << 8) leaves out
    // just layer 8. An inactive parent hides the collider as much as its own object would.
    const Case cases[] = {
        {"nothing changed", [](SphereCollider*) {}, Physics::DefaultRaycastLayers, true, "Front"},
        {"layer 2 by default", [](SphereCollider* f) { f->gameObject()->layer = 2; }, Physics::DefaultRaycastLayers, true, "Back"},
        {"layer 2 asked for", [](SphereCollider* f) { f->gameObject()->layer = 2; }, Physics::AllLayers, true, "Front"},
        {"layer outside the mask", [](SphereCollider* f) { f->gameObject()->layer = 8; }, ~(1 << 8), true, "Back"},
        {"collider switched off", [](SphereCollider* f) { f->SetEnabled(false); }, Physics::AllLayers, true, "Back"},
        {"object inactive", [](SphereCollider* f) { f->gameObject()->SetActive(false); }, Physics::AllLayers, true, "Back"},
        {"parent inactive", [](SphereCollider* f) { f->transform()->parent()->gameObject()->SetActive(false); },
         Physics::AllLayers, true, "Back"},
        {"trigger, triggers wanted", [](SphereCollider* f) { f->isTrigger = true; }, Physics::AllLayers, true, "Front"},
        {"trigger, triggers not wanted", [](SphereCollider* f) { f->isTrigger = true; }, Physics::AllLayers, false, "Back"},
        {"destroyed", [](SphereCollider* f) { DestroyImmediate(f->gameObject()); }, Physics::AllLayers, true, "Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->BeginScene("Filters");
        GameObject* holder = GameObject::Create("Holder");
        // Placed under Holder so that one row can switch off the parent alone.
        SphereCollider* front = Sphere("Front", {0, 0, 3}, 0.5f, holder->transform());
        Sphere("Back", {0, 0, 6}, 0.5f);
        engine->EndScene();
        c.change(front);
        RaycastHit hit;
        // Back is there in every row, so the cast itself must succeed whatever happened to Front.
        ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, Mathf::Infinity, c.mask, c.hitTriggers));
        EXPECT_EQ(HitName(hit), c.hit);
    }
}

TEST_F(PhysicsTest, SphereCastTouchesEdgesAndOverlapSphereFindsNeighbours) {
    engine->BeginScene("Sweep");
    Box("Block", {0, 0, 5}, {2, 2, 2});
    Sphere("Ball", {0, 0, 12}, 1.0f);
    Sphere("Far", {40, 0, 0}, 1.0f);
    engine->EndScene();

    struct Case {
        const char* what;
        Vector3 origin;
        const char* hit;
        float distance;
        Vector3 point;
        Vector3 normal;
    };
    // In the first row the normal runs from the edge to the sphere's centre: (0.3, 0, -0.4) / 0.5
    // = (0.6, 0, -0.8). At x = 1.6 the path clears the block by more than the radius, and the ball
    // too, as 1.6 exceeds 1 + 0.5. A sweep that begins overlapping the block ignores it and goes
    // on to the ball, stopping at z = 12 - 1.5 = 10.5, which is 6.7 from its start.
    const Case cases[] = {
        // The sphere's centre passes 0.3 outside the block's side face, so it
        // grazes the edge at x = 1, z = 4: the centre is then 0.4 short of z = 4.
        {"grazes the edge", {1.3f, 0, 0}, "Block", 3.6f, {1, 0, 4}, {0.6f, 0, -0.8f}},
        {"face on", {0, 0, 0}, "Block", 3.5f, {0, 0, 4}, {0, 0, -1}},
        {"passes the edge", {1.6f, 0, 0}, "", 0, {}, {}},
        {"beside the block, onto the ball", {0, 1.4f, 6.5f}, "Ball", 0, {}, {}},
        {"starts overlapping the block", {0, 0, 3.8f}, "Ball", 6.7f, {0, 0, 11}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool found = Physics::SphereCast(Ray(c.origin, {0, 0, 1}), 0.5f, hit);
        EXPECT_EQ(found ? HitName(hit) : "", c.hit);
        // A distance of 0 in the table means that only the name is checked for that row.
        if (!found || c.distance == 0) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        EXPECT_NEAR(glm::length(hit.point - c.point), 0.0f, 1e-3f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-3f);
    }

    // Keeps the order of the results, so the comparisons below also fix the order in which
    // colliders are returned.
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->gameObject()->name);
        return out;
    };
    // The block's face at z = 6 and the ball's at z = 11 are both 2.5 from the centre, within the
    // 2.6 asked for.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 8.5f}, 2.6f)), (std::vector<std::string>{"Block", "Ball"}));
    // Touching counts: the block's face is at z = 6.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 8.0f}, 2.0f)), (std::vector<std::string>{"Block"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 8.5f}, 1.0f)), (std::vector<std::string>{}));
    // The mask drops layer 0, where these objects are, so the same sphere finds nothing.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 8.5f}, 2.6f, ~1)), (std::vector<std::string>{}));
}

TEST_F(PhysicsTest, BadRaysHitNothingAndSayWhy) {
    engine->BeginScene("Bad");
    Sphere("Ball", {0, 0, 5}, 1.0f);
    engine->EndScene();
    RaycastHit hit;
    Ray none;
    // A zero direction cannot be normalised. The cast has to report a miss and log the reason
    // instead of carrying NaN into the search.
    none.direction = Vector3(0.0f);
    EXPECT_FALSE(Physics::Raycast(none, hit));
    EXPECT_TRUE(LogContains("the ray has no direction"));
    Ray nan;
    nan.origin = Vector3(std::nanf(""), 0, 0);
    EXPECT_FALSE(Physics::SphereCast(nan, 0.5f, hit));
    // A negative reach is a miss even with the ball straight ahead.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit, -1.0f));
}

// ---------------------------------------------------------------- triggers

// A trigger box around the origin and a probe sphere that a case moves about.
struct TriggerScene {
    // Plain pointers into the current scene; they are good until a row destroys an object or the
    // next scene replaces them.
    BoxCollider* zone;
    SphereCollider* probe;
    ContactLog* zoneLog;
    ContactLog* probeLog;
};

TriggerScene BuildTriggerScene(Engine& engine, const Vector3& probeAt, float radius = 0.5f) {
    engine.BeginScene("Triggers");
    TriggerScene s{};
    // The zone reaches from -1 to 1 on each axis, so a probe of radius 0.5 touches it from x = 1.5
    // inwards. Neither object has a rigid body, and triggers must work without one.
    s.zone = Box("Zone", {0, 0, 0}, {2, 2, 2});
    s.zone->isTrigger = true;
    s.zoneLog = s.zone->gameObject()->AddComponent<ContactLog>();
    s.probe = Sphere("Probe", probeAt, radius);
    s.probeLog = s.probe->gameObject()->AddComponent<ContactLog>();
    engine.EndScene();
    return s;
}

using Events = std::vector<std::string>;

TEST_F(PhysicsTest, TriggersFollowEveryKindOfOverlapChange) {
    // Both sides hear the change, and the zone, created first, hears it first.
    const Events kEnter{"Zone enter Probe", "Probe enter Zone"};
    const Events kExit{"Zone exit Probe", "Probe exit Zone"};
    struct Case {
        const char* what;
        Vector3 probeAt;
        std::function<void(TriggerScene&)> prepare;  // before the first step
        std::function<void(TriggerScene&)> change;   // between the first and the second step
        Events first, second;
    };
    // Moving is just one way to start or end an overlap. At x = 2, a radius of 1.2 reaches in to
    // 0.8, and a scale of 3 makes the radius 1.5 and reaches 0.5. A deactivated object hears
    // nothing while its partner still gets the exit; a disabled behaviour on an active object goes
    // on hearing. Destroying an object ends the overlap in silence.
    const Case cases[] = {
        {"moves in", {5, 0, 0}, nullptr, [](TriggerScene& s) { s.probe->transform()->SetPosition({1.4f, 0, 0}); },
         {}, kEnter},
        {"moves out", {1.4f, 0, 0}, nullptr, [](TriggerScene& s) { s.probe->transform()->SetPosition({1.6f, 0, 0}); },
         kEnter, kExit},
        {"just touching counts", {1.5f, 0, 0}, nullptr, nullptr, kEnter, {}},
        {"grows into it", {2, 0, 0}, nullptr, [](TriggerScene& s) { s.probe->radius = 1.2f; }, {}, kEnter},
        {"scaled up", {2, 0, 0}, nullptr, [](TriggerScene& s) { s.probe->transform()->localScale = Vector3(3); },
         {}, kEnter},
        {"switched on inside", {0, 0, 0}, [](TriggerScene& s) { s.probe->SetEnabled(false); },
         [](TriggerScene& s) { s.probe->SetEnabled(true); }, {}, kEnter},
        {"switched off inside", {0, 0, 0}, nullptr, [](TriggerScene& s) { s.probe->SetEnabled(false); }, kEnter, kExit},
        {"zone switched off", {0, 0, 0}, nullptr, [](TriggerScene& s) { s.zone->SetEnabled(false); }, kEnter, kExit},
        {"probe deactivated: only the zone hears", {0, 0, 0}, nullptr,
         [](TriggerScene& s) { s.probe->gameObject()->SetActive(false); }, kEnter, {"Zone exit Probe"}},
        {"probe reactivated", {0, 0, 0}, [](TriggerScene& s) { s.probe->gameObject()->SetActive(false); },
         [](TriggerScene& s) { s.probe->gameObject()->SetActive(true); }, {}, kEnter},
        {"disabled behaviours still hear", {5, 0, 0},
         [](TriggerScene& s) {
             s.zoneLog->SetEnabled(false);
             s.probeLog->SetEnabled(false);
         },
         [](TriggerScene& s) { s.probe->transform()->SetPosition({0, 0, 0}); }, {}, kEnter},
        {"destroyed: dropped without an exit", {0, 0, 0}, nullptr,
         [](TriggerScene& s) { DestroyImmediate(s.probe->gameObject()); }, kEnter, {}},
        {"two solids: no trigger", {0, 0, 0}, [](TriggerScene& s) { s.zone->isTrigger = false; }, nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TriggerScene s = BuildTriggerScene(*engine, c.probeAt);
        // Rows without a step hold an empty function, and calling one would throw.
        if (c.prepare) c.prepare(s);
        // Drops whatever the previous row or the preparation logged, so the first list holds this
        // frame's callbacks alone.
        events.clear();
        Frame();
        EXPECT_EQ(events, c.first);
        events.clear();
        if (c.change) c.change(s);
        Frame();
        EXPECT_EQ(events, c.second);
        events.clear();
        // Nothing has changed since the last frame, so enter and exit must not come again.
        Frame();
        EXPECT_EQ(events, Events{}) << "a change is reported once";
    }
}

TEST_F(PhysicsTest, TriggerCallbacksReachTheRigidBodyObjectToo) {
    engine->BeginScene("Rig");
    GameObject* rig = GameObject::Create("Rig");
    // Kinematic, so gravity leaves the rig in place and it moves when the test moves it.
    rig->AddComponent<Rigidbody>()->isKinematic = true;
    rig->AddComponent<ContactLog>();
    // Two spheres of the same body: they never pair with each other.
    Sphere("Inner", {5, 0, 0}, 0.5f, rig->transform())->isTrigger = true;
    Sphere("Outer", {5, 0, 0}, 1.0f, rig->transform())->isTrigger = true;
    Box("Zone", {0, 0, 0}, {2, 2, 2})->isTrigger = true;
    engine->EndScene();

    Frame();
    // Inner and Outer overlap here and are both triggers, yet sharing a body keeps them from
    // reporting each other.
    EXPECT_EQ(events, Events{});
    rig->transform()->SetPosition({-3.2f, 0, 0});  // spheres at x = 1.8: only Outer reaches the zone
    Frame();
    // The log is on the rig, not on the spheres, so this entry shows the callback going up to the
    // body's object. Outer reaches from 1.8 to 0.8, inside the zone's edge at 1, while Inner stops
    // at 1.3.
    EXPECT_EQ(events, (Events{"Rig enter Zone"}));
    events.clear();
    rig->transform()->SetPosition({-5, 0, 0});
    Frame();
    EXPECT_EQ(events, (Events{"Rig enter Zone"}));  // now Inner too; Outer stays
}

// A registered type that has the trigger steps only through its base, and
// one that has none: the first hears every trigger, the second nothing.
struct InheritedLog : ContactLog {};
// Registered with Behaviour as its base and no mention of ContactLog, so its trigger steps come
// purely from C++ inheritance.
KELD_REGISTER(InheritedLog, Behaviour);
struct StepOnly : Behaviour {
    // Overrides a step that has nothing to do with triggers, so the type has a callback but none
    // that physics contacts call.
    void FixedUpdate() override {}
};
KELD_REGISTER(StepOnly, Behaviour);

TEST_F(PhysicsTest, CallbacksReachTypesThatHaveThemThroughABase) {
    engine->BeginScene("Inherit");
    auto* probe = Sphere("Probe", {5, 0, 0}, 0.5f);
    // Added before the logging behaviour, so a receiver with nothing to hear must not stop the
    // next one from being called.
    probe->gameObject()->AddComponent<StepOnly>();
    probe->gameObject()->AddComponent<InheritedLog>();
    Box("Zone", {0, 0, 0}, {2, 2, 2})->isTrigger = true;
    engine->EndScene();
    Frame();
    probe->transform()->SetPosition({0, 0, 0});
    Frame();
    // A second frame inside the zone, to show that staying adds neither an enter nor an exit.
    Frame();
    probe->transform()->SetPosition({5, 0, 0});
    Frame();
    EXPECT_EQ(events, (Events{"Probe enter Zone", "Probe exit Zone"}));
}

// Hears only the stays, as "<own object> stays in <other object>".
struct StayLog : Behaviour {
    // Written on every step of an overlap, unlike enter and exit, so tests using it have to count
    // frames exactly.
    void OnTriggerStay(Collider* other) override { events.push_back(name + " stays in " + other->gameObject()->name); }
};
KELD_REGISTER(StayLog, Behaviour);

// Which behaviours can hear a collider's callbacks is kept between steps:
// one that turns up later, on the collider's object or on a body it comes
// under, must hear the next stay.
TEST_F(PhysicsTest, StaysReachReceiversThatTurnUpLater) {
    engine->BeginScene("Stays");
    auto* probe = Sphere("Probe", {0, 0, 0}, 0.5f);
    Box("Zone", {0, 0, 0}, {2, 2, 2})->isTrigger = true;
    GameObject* rig = GameObject::Create("Rig");
    rig->AddComponent<Rigidbody>()->isKinematic = true;
    engine->EndScene();
    Frame();
    // The first frame begins the overlap; a second gives it time to count as a stay and to settle
    // who can hear it.
    Frame();
    EXPECT_EQ(events, Events{}) << "nobody hears stays yet";

    probe->gameObject()->AddComponent<StayLog>();
    Frame();
    // The overlap is already under way when the behaviour arrives, so no enter will come to
    // refresh the receivers.
    EXPECT_EQ(events, Events{"Probe stays in Zone"});
    events.clear();

    rig->AddComponent<StayLog>();
    probe->transform()->SetParent(rig->transform());
    Frame();
    // Reparenting gives the collider a new body without ending the overlap. The probe's own object
    // is told first, then the body's.
    EXPECT_EQ(events, (Events{"Probe stays in Zone", "Rig stays in Zone"}));
    events.clear();

    probe->transform()->SetParent(nullptr);
    Frame();
    EXPECT_EQ(events, Events{"Probe stays in Zone"}) << "the body it left hears no more";
}

// A collider keeps its rigid body and its world shape between steps; each
// change that can alter them must be seen at once.
TEST_F(PhysicsTest, CachedBodyAndShapeFollowEveryChange) {
    struct Case {
        const char* what;
        // Run between two reads of the body and bounds, with no frame after it.
        std::function<void(GameObject* holder, SphereCollider* c, GameObject* other)> change;
        const char* body;  // the attached body's object after the change ("" for none)
        Vector3 center, extents;
    };
    const Vector3 kAt{1, 0, 0}, kHalf{0.5f, 0.5f, 0.5f};
    // Moved under Other with its local place kept, the ball lands at 10 + 1 = 11. Under a parent
    // at (0, 3, 0) scaled by 2 in x, it lands at (2, 3, 0) with radius 0.5 * 2 = 1. Those fields
    // are written directly, with no setter to announce the change. A body passed to Destroy must
    // be left out at once, so the next one up takes over.
    const Case cases[] = {
        {"nothing changed", nullptr, "", kAt, kHalf},
        {"a body added to the parent", [](GameObject* h, SphereCollider*, GameObject*) { h->AddComponent<Rigidbody>(); },
         "Holder", kAt, kHalf},
        {"moved under a body", [](GameObject*, SphereCollider* c, GameObject* o) { c->transform()->SetParent(o->transform(), false); },
         "Other", {11, 0, 0}, kHalf},
        {"the nearer body destroyed",
         [](GameObject* h, SphereCollider* c, GameObject*) {
             auto* own = c->gameObject()->AddComponent<Rigidbody>();
             h->AddComponent<Rigidbody>();
             // Makes the collider remember the nearer body before it goes; otherwise nothing out
             // of date could come back.
             EXPECT_EQ(c->attachedRigidbody(), own);
             Destroy(own);
         },
         "Holder", kAt, kHalf},
        {"the parent's fields written",
         [](GameObject* h, SphereCollider*, GameObject*) {
             h->transform()->localPosition = Vector3(0, 3, 0);
             h->transform()->localScale = Vector3(2, 1, 1);
         },
         "", {2, 3, 0}, {1, 1, 1}},
        {"the collider's fields written", [](GameObject*, SphereCollider* c, GameObject*) { c->radius = 2.0f; c->center = Vector3(0, 1, 0); },
         "", {1, 1, 0}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->BeginScene("Cache");
        GameObject* holder = GameObject::Create("Holder");
        GameObject* other = GameObject::Create("Other");
        other->transform()->localPosition = Vector3(10, 0, 0);
        // A frame runs before the change, and gravity would otherwise pull this body off its place
        // at x = 10.
        other->AddComponent<Rigidbody>()->isKinematic = true;
        auto* sphere = Sphere("Ball", kAt, 0.5f, holder->transform());
        engine->EndScene();
        Frame();
        // This read and the next fill the caches before the change. Without them the later reads
        // would compute everything afresh and prove nothing.
        ASSERT_EQ(sphere->attachedRigidbody(), nullptr);
        (void)sphere->bounds();
        if (c.change) c.change(holder, sphere, other);
        Rigidbody* rb = sphere->attachedRigidbody();
        EXPECT_EQ(rb ? rb->gameObject()->name : std::string(), c.body);
        const Bounds b = sphere->bounds();
        EXPECT_NEAR(glm::length(b.center - c.center), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(b.extents - c.extents), 0.0f, 1e-5f);
    }
}

// ---------------------------------------------------------------- rigid bodies

TEST_F(PhysicsTest, BodiesIntegrateForcesByMode) {
    struct Case {
        const char* what;
        std::function<void(Rigidbody&)> push;
        Vector3 velocity;  // after one fixed step of 0.02 s, mass 2, no gravity
    };
    // A force is divided by mass and spread over the step: 4 / 2 * 0.02 = 0.04. An acceleration
    // skips the mass, an impulse skips the time, and a velocity change skips both. Drag takes 5 *
    // 0.02 = a tenth of the speed, leaving 9. The explosion is one unit away with a reach of two,
    // so half of 8 arrives, and 4 / 2 = 2.
    const Case cases[] = {
        {"force", [](Rigidbody& rb) { rb.AddForce({4, 0, 0}); }, {0.04f, 0, 0}},
        {"acceleration", [](Rigidbody& rb) { rb.AddForce({4, 0, 0}, ForceMode::Acceleration); }, {0.08f, 0, 0}},
        {"impulse", [](Rigidbody& rb) { rb.AddForce({4, 0, 0}, ForceMode::Impulse); }, {2, 0, 0}},
        {"velocity change", [](Rigidbody& rb) { rb.AddForce({4, 0, 0}, ForceMode::VelocityChange); }, {4, 0, 0}},
        {"two impulses add up", [](Rigidbody& rb) {
             rb.AddForce({4, 0, 0}, ForceMode::Impulse);
             rb.AddForce({0, 2, 0}, ForceMode::Impulse);
         }, {2, 1, 0}},
        {"relative force turns with the body", [](Rigidbody& rb) {
             rb.transform()->SetRotation(Euler(0, 90, 0));
             rb.AddRelativeForce({0, 0, 4}, ForceMode::Impulse);
         }, {2, 0, 0}},
        {"drag", [](Rigidbody& rb) {
             rb.velocity = {10, 0, 0};
             rb.drag = 5;
         }, {9, 0, 0}},
        {"constant force component", [](Rigidbody& rb) { rb.gameObject()->AddComponent<ConstantForce>()->force = {4, 0, 0}; },
         {0.04f, 0, 0}},
        {"explosion at half its radius", [](Rigidbody& rb) {
             rb.AddExplosionForce(8, rb.position() - Vector3(1, 0, 0), 2, 0, ForceMode::Impulse);
         }, {2, 0, 0}},
        {"kinematic ignores pushes", [](Rigidbody& rb) {
             rb.isKinematic = true;
             rb.AddForce({4, 0, 0}, ForceMode::Impulse);
         }, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine->BeginScene("Bodies");
        auto* rb = GameObject::Create("Body")->AddComponent<Rigidbody>();
        rb->mass = 2;
        rb->useGravity = false;
        engine->EndScene();
        c.push(*rb);
        Frame();
        EXPECT_NEAR(glm::length(rb->velocity - c.velocity), 0.0f, 1e-5f);
        // The position moves by the new velocity, so a step has to update velocity first and
        // position second.
        EXPECT_NEAR(glm::length(rb->position() - c.velocity * 0.02f), 0.0f, 1e-5f);
        Frame();
        // Drag and a constant force go on changing the velocity, so only the other rows can show
        // that a push is used up after one step.
        if (rb->drag == 0 && !rb->GetComponent<ConstantForce>()) {
            EXPECT_NEAR(glm::length(rb->velocity - c.velocity), 0.0f, 1e-5f) << "pushes last one step";
        }
    }
}

TEST_F(PhysicsTest, GravityAccumulatesStepByStep) {
    engine->BeginScene("Fall");
    auto* rb = GameObject::Create("Body")->AddComponent<Rigidbody>();
    auto* still = GameObject::Create("Still")->AddComponent<Rigidbody>();
    still->isKinematic = true;
    engine->EndScene();
    // The sum of 1 to 50 is 1275, so the body falls about 5.003 units. The exact formula for
    // continuous motion gives 4.905, and the tolerance is narrow enough to tell the two apart.
    Run(1.0f);  // 50 fixed steps
    EXPECT_NEAR(rb->velocity.y, -9.81f, 1e-3f);
    // Semi-implicit Euler: y = -g dt^2 (1 + 2 + ... + 50).
    EXPECT_NEAR(rb->position().y, -9.81f * 0.02f * 0.02f * 1275.0f, 1e-3f);
    EXPECT_EQ(still->position(), Vector3(0.0f));

    // On a kinematic body this records a target; the position does not change until the step that
    // carries it out.
    still->MovePosition({1, 2, 3});
    EXPECT_EQ(still->position(), Vector3(0.0f)) << "moves at the next fixed step";
    Frame();
    EXPECT_EQ(still->position(), Vector3(1, 2, 3));

    // Dividing by this mass would give infinity, so the step logs a message and goes on with 1.
    rb->mass = 0;
    Frame();
    EXPECT_TRUE(LogContains("is not positive; using 1"));
}

TEST_F(PhysicsTest, FallingBallHitsTheGroundOnceAndRests) {
    engine->BeginScene("Drop");
    // The top of the ground is at y = 0, so a ball of radius 0.5 comes to rest with its centre at
    // y = 0.5.
    Box("Ground", {0, -0.5f, 0}, {10, 1, 10})->gameObject()->AddComponent<ContactLog>();
    SphereCollider* ball = Sphere("Ball", {0, 2, 0}, 0.5f);
    ball->gameObject()->AddComponent<ContactLog>();
    auto* rb = ball->gameObject()->AddComponent<Rigidbody>();
    // Keeps the velocity the callback reports, since reading the body after the run would just
    // show it at rest.
    struct Catch : Behaviour {
        Vector3 relative{0.0f};
        void OnCollisionEnter(const Collision& c) override { relative = c.relativeVelocity; }
    };
    auto* caught = ball->gameObject()->AddComponent<Catch>();
    engine->EndScene();

    Run(2.0f);
    // One entry for each side in two seconds: small bounces or a resting contact must not count as
    // a new hit.
    EXPECT_EQ(events, (Events{"Ground hit Ball", "Ball hit Ground"}));
    // The velocity is the other object's relative to the ball's, so a falling ball sees a positive
    // y. A drop of 1.5 units gives about 5.4.
    EXPECT_GT(caught->relative.y, 5.0f) << "the ground comes up at the falling ball";
    // Allows a slight sink into the ground or hover above it, as contacts are settled in steps.
    EXPECT_NEAR(rb->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(rb->velocity.y, 0.0f, 0.2f);
}

// ---------------------------------------------------------------- navigation

TEST_F(PhysicsTest, AgentWalksStraightToItsDestination) {
    engine->BeginScene("Walk");
    auto* agent = GameObject::Create("Walker")->AddComponent<NavMeshAgent>();
    agent->speed = 2;
    engine->EndScene();

    EXPECT_FALSE(agent->hasPath());
    // With no destination the distance reads 0, so it cannot by itself tell an idle agent from one
    // that has arrived; hasPath can.
    EXPECT_EQ(agent->remainingDistance(), 0.0f);
    agent->SetDestination({3, 0, 4});
    EXPECT_TRUE(agent->hasPath());
    EXPECT_FLOAT_EQ(agent->remainingDistance(), 5.0f) << "known at once";

    // 24 steps of 0.1 s at speed 2 cover 4.8 of the 5 units, which leaves 0.2, exactly one more
    // step.
    for (int i = 0; i < 24; ++i) engine->Step(0.1f);
    EXPECT_NEAR(agent->remainingDistance(), 0.2f, 1e-4f);
    // Speed 2 along (0.6, 0, 0.8). The agent also faces the way it walks.
    EXPECT_NEAR(glm::length(agent->velocity() - Vector3(1.2f, 0, 1.6f)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(agent->transform()->forward() - Vector3(0.6f, 0, 0.8f)), 0.0f, 1e-3f);
    engine->Step(0.1f);
    EXPECT_EQ(agent->remainingDistance(), 0.0f) << "exactly there";
    // Compared exactly: the last step has to set the destination itself, not a point reached by
    // adding up steps.
    EXPECT_EQ(agent->transform()->position(), Vector3(3, 0, 4));
    engine->Step(0.1f);
    // The velocity reads zero on the step after arrival, and the path still counts as present.
    EXPECT_EQ(agent->velocity(), Vector3(0.0f));
    EXPECT_TRUE(agent->hasPath());

    agent->SetDestination({3, 0, 14});
    // Stopping keeps the new destination but holds the agent where it is, ten units short.
    agent->isStopped = true;
    engine->Step(0.1f);
    EXPECT_EQ(agent->transform()->position(), Vector3(3, 0, 4));
    agent->isStopped = false;
    agent->stoppingDistance = 9.5f;
    // One second would allow two units, but the stopping distance ends the walk after half a unit,
    // at 9.5.
    Run(1.0f, 0.1f);
    EXPECT_NEAR(agent->remainingDistance(), 9.5f, 1e-4f);

    agent->SetEnabled(false);
    // This would let the agent walk on if it were enabled, so the unchanged distance below shows
    // that disabling is what holds it.
    agent->stoppingDistance = 0;
    Run(1.0f, 0.1f);
    EXPECT_NEAR(agent->remainingDistance(), 9.5f, 1e-4f) << "a disabled agent stands";

    EXPECT_TRUE(agent->Warp({-1, 0, 0}));
    EXPECT_EQ(agent->transform()->position(), Vector3(-1, 0, 0));
    // A warp drops the old destination, so the agent does not set off back towards it.
    EXPECT_FALSE(agent->hasPath());
}

// ---------------------------------------------------------------- content

TEST_F(PhysicsTest, ContentSetsColliderFieldsByName) {
    engine->BeginScene("Content");
    GameObject* go = GameObject::Create("Zone");
    // Creates the component from its registered name, which gives null for nothing known by that
    // name; hence the ASSERT before the pointer is used.
    Component* c = go->AddComponent("SphereCollider");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(TypeRegistry::SetFieldText(c, "radius", "2.5"));
    // Booleans arrive as text with a capital letter, and both words have to be understood.
    EXPECT_TRUE(TypeRegistry::SetFieldText(c, "isTrigger", "True"));
    EXPECT_TRUE(TypeRegistry::SetFieldText(c, "enabled", "False"));
    engine->EndScene();
    auto* sphere = dynamic_cast<SphereCollider*>(c);
    // Confirms the concrete type behind the name before the fields set by text are read back
    // through it.
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->radius, 2.5f);
    EXPECT_TRUE(sphere->isTrigger);
    EXPECT_FALSE(sphere->enabled());
    // Looking up a base type's name must find the derived component, and the very same one.
    EXPECT_EQ(go->GetComponent("Collider"), c);
}

}  // namespace
}  // namespace keld
