/*
 * Checks the older VRWaypoint inside the network built for the newer one. BuildOld adds one such
 * waypoint behind the rig, and the tests send it pointer events directly, step frames and watch
 * the rig, the hub's shown list and the waypoint's visuals.
 */
#include "frame/vr_waypoint.h"
#include "frame/waypoint_fixture.h"

namespace keld {
namespace {

class WaypointLegacyTest : public test::WaypointSceneTest {
protected:
    // The older waypoint at (0, 0, -10), linked to W3; the newer ones are out of the way.
    VRWaypoint* BuildOld() {
        VRWaypoint* old = nullptr;
        // The callback runs after the network is complete, so hub, inventory and W3 already exist
        // and can be linked.
        BuildScene(false, [&] {
            auto* go = GameObject::Create("Old");
            go->transform()->SetPosition(Vector3(0.0f, 0.0f, -10.0f));
            go->AddComponent<SphereCollider>();
            // The marker has to be child 0, where the tests look for it.
            GameObject::Create("OldMarker", go->transform())->AddComponent<Animator>();
            old = go->AddComponent<VRWaypoint>();
            old->gameScript = hub;
            old->invScript = inventory;
            keld::Waypoint link;
            link.waypoint = w3->gameObject();
            // The second link is empty on purpose: arrival must skip it and leave one entry in the
            // hub's list.
            old->connectedWaypoints = {link, keld::Waypoint{}};
        });
        Run(1.2f);
        return old;
    }
    static void Send(VRWaypoint* wp, EventTriggerType kind) {
        PointerEventData data;
        ExecuteEvents::Execute(wp->gameObject(), data, kind);
    }
};

// The press and the hover may come in either order. A press without hover spends the budget but
// starts nothing, and the pointer entering later completes it.
TEST_F(WaypointLegacyTest, PressCountsOnlyWhileThePointerIsOnIt) {
    VRWaypoint* old = BuildOld();
    Send(old, EventTriggerType::PointerDown);
    Frame();
    EXPECT_FALSE(inventory->playerMoving);
    EXPECT_EQ(old->budget.timer, 0.0f) << "the budget is spent";
    Send(old, EventTriggerType::PointerEnter);
    Frame();
    EXPECT_TRUE(inventory->playerMoving);
    EXPECT_FALSE(old->GetComponent<Collider>()->enabled());
    EXPECT_FALSE(old->transform()->GetChild(0)->gameObject()->activeSelf());
}

TEST_F(WaypointLegacyTest, FirstLegIsSteppedByHandAtTheGlideSpeedAndZeroDistanceHasNone) {
    struct Case {
        const char* name;
        Vector3 rigStart;
        float speed;  // of the whole way: by hand at 1.5, or eased at 0.6 when there is no first leg
        int footsteps;
    };
    // From the origin the way is 10.05 units, or 6.7 s at 1.5. Standing on the waypoint leaves
    // only the offset of 1 unit, eased at 0.6 in 1.67 s.
    const Case cases[] = {
        {"10 units", Vector3(0.0f), 1.5f, 2},
        {"standing on it", Vector3(0.0f, 0.0f, -10.0f), 0.6f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VRWaypoint* old = BuildOld();
        rig->transform()->SetPosition(c.rigStart);
        const Vector3 destination(0.0f, -1.0f, -10.0f);
        const float leg = Distance(c.rigStart, destination);

        Send(old, EventTriggerType::PointerEnter);
        Send(old, EventTriggerType::PointerDown);
        Frame();
        const float t0 = Now();
        ASSERT_TRUE(inventory->playerMoving);
        RunUntil([&] { return Now() >= t0 + 0.5f * leg / c.speed; });
        // Only the even glide is halfway at half time, so the eased case is left out. The exact
        // comparison works because the table stores the same literal.
        if (c.speed == 1.5f) {
            EXPECT_NEAR(Distance(c.rigStart, RigPosition()) / leg, 0.5f, 0.02f) << "straight and even";
        }

        bool finite = true;
        // The limit of 10 s leaves room for the 6.7 s glide and still ends the loop if
        // playerMoving never clears.
        while (inventory->playerMoving && Now() < t0 + 10.0f) {
            Frame();
            finite = finite && Finite(RigPosition());
        }
        EXPECT_TRUE(finite);
        EXPECT_NEAR(Now() - t0, leg / c.speed, 0.06f) << "with scale 0 a first leg is the whole way";
        EXPECT_LT(Distance(RigPosition(), destination), 1e-4f);
        EXPECT_EQ(FootstepTimes().size(), static_cast<std::size_t>(c.footsteps));
        EXPECT_FALSE(old->gameObject()->activeSelf());
        // Collider and marker are switched back on although the waypoint itself is now hidden, so
        // that showing it later is enough.
        EXPECT_TRUE(old->GetComponent<Collider>()->enabled()) << "visuals back for the next visit";
        EXPECT_TRUE(old->transform()->GetChild(0)->gameObject()->activeSelf());
        EXPECT_TRUE(w3->gameObject()->activeSelf());
        ASSERT_EQ(hub->activeWaypoints.size(), 1u);
        EXPECT_EQ(hub->activeWaypoints[0].get(), w3->gameObject());
    }
}

}  // namespace
}  // namespace keld
