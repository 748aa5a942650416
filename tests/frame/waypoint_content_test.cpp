/*
 * Builds a scene from inline JSON and checks that component fields, links and event bindings
 * arrive in the live objects. References are written as object names, and after one frame the test
 * reads the fields back and then calls the arrival method by name to see the links and the event
 * at work.
 */
#include <nlohmann/json.hpp>

#include "frame/checkpoint.h"
#include "frame/player_spawn.h"
#include "frame/vr_waypoint1.h"
#include "platform/content.h"
#include "platform/registry.h"
#include "support/engine_fixture.h"

namespace keld {

class WaypointContentProbe : public Behaviour {
public:
    int arrivals = 0;
    void Arrived() { ++arrivals; }
};
// Registration serves both sides of the JSON: the type name creates the component, and the method
// name lets the event binding find Arrived.
KELD_REGISTER(WaypointContentProbe, Behaviour).Method("Arrived", &WaypointContentProbe::Arrived);

namespace {

class WaypointContentTest : public test::EngineTest {};

TEST_F(WaypointContentTest, SceneContentSetsTheNetworkByName) {
    // W1 links to W2, which comes later in the list and is inactive, so names can only be resolved
    // once all the objects exist.
    const Json scene = Json::parse(R"({"objects": [
        {"name": "VRMain", "tag": "Player", "components": [{"type": "PlayerSpawn"}]},
        {"name": "Probe", "components": [{"type": "WaypointContentProbe"}]},
        {"name": "W1", "position": [0, 0, 10], "components": [
            {"type": "SphereCollider"},
            {"type": "VRWaypoint1", "fields": {
                "gazeTimer": 4, "playerSpeed": 2.5, "playerOffset": [0, -1.5, 0],
                "connectedWaypoints": [{"waypoint": "W2"}, {"waypoint": null}],
                "originalScale": [3, 3, 3], "rechargeTime": 0.75, "darkWaypoint": true,
                "noInteractionColor": [0.1, 0.2, 0.3, 0.4],
                "firstArrivedOnWaypoint": [{"target": "Probe", "method": "Arrived"}]}}],
         "children": [{"name": "Marker"}]},
        {"name": "W2", "active": false, "components": [{"type": "VRWaypoint1"}]},
        {"name": "Zone", "components": [
            {"type": "BoxCollider", "fields": {"isTrigger": true}},
            {"type": "Checkpoint", "fields": {"col": "Zone", "checkpointWaypoint": "W1",
                                              "colorHalf": [1, 0, 0, 0.5]}}]}]})");
    engine->BeginScene("Tolvanir");
    const Outcome built = Content::BuildSceneFromJson(scene, "inline");
    // Stops here with the builder's message, since the lookups below would otherwise dereference
    // missing objects.
    ASSERT_TRUE(built.ok) << built.error;
    engine->EndScene();
    Frame();

    // Taken while W1 is active. The pointer is kept because a lookup by name no longer finds W1
    // once it is hidden.
    auto* w1 = GameObject::Find("W1")->GetComponent<VRWaypoint1>();
    ASSERT_NE(w1, nullptr);
    EXPECT_EQ(w1->budget.gazeTimer, 4.0f);
    EXPECT_EQ(w1->budget.timer, 4.0f) << "the budget starts full";
    EXPECT_EQ(w1->playerOffset, Vector3(0.0f, -1.5f, 0.0f));
    EXPECT_EQ(w1->originalScale, Vector3(3.0f));
    EXPECT_TRUE(w1->darkWaypoint);
    EXPECT_EQ(w1->noInteractionColor, (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    ASSERT_EQ(w1->connectedWaypoints.size(), 2u);
    // A null link keeps its place in the list as an empty reference, so code walking the links has
    // to check each one.
    EXPECT_FALSE(w1->connectedWaypoints[1].waypoint);
    // The JSON sets neither player nor meshObj; both are filled in by the time the first frame has
    // run.
    EXPECT_EQ(w1->player.get(), GameObject::Find("VRMain"));
    EXPECT_EQ(w1->meshObj.get(), GameObject::Find("W1/Marker"));
    EXPECT_NE(GameObject::Find("VRMain")->GetComponent<PlayerSpawn>(), nullptr);
    auto* zone = GameObject::Find("Zone")->GetComponent<Checkpoint>();
    // The field names an object, but what it receives is the VRWaypoint1 component on it.
    EXPECT_EQ(zone->checkpointWaypoint.get(), w1);
    EXPECT_EQ(zone->colorHalf, (Color{1.0f, 0.0f, 0.0f, 0.5f}));

    // The tween callback's way in: by name, with the flag.
    ASSERT_TRUE(TypeRegistry::Call(w1, "EnableConnectedWaypoints", true));
    auto* probe = GameObject::Find("Probe")->GetComponent<WaypointContentProbe>();
    EXPECT_EQ(probe->arrivals, 1);
    // Find passes over inactive objects. W2 was built inactive, so finding it proves that it was
    // switched on, and not finding W1 that it was switched off.
    EXPECT_NE(GameObject::Find("W2"), nullptr) << "the neighbour is shown";
    EXPECT_EQ(GameObject::Find("W1"), nullptr) << "the waypoint stood on is hidden";
    EXPECT_TRUE(LogContains("no gameScript")) << "a scene without a hub is logged, not a crash";
}

}  // namespace
}  // namespace keld
