// Vision trips across the level, the message scene and the vision scenes,
// each built in code, on the fake clock.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/game_controller.h"
#include "frame/vr_camera_fade.h"
#include "frame/vr_waypoint1.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/headset.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pointer_events.h"
#include "platform/preferences.h"
#include "platform/render.h"
#include "platform/render_settings.h"
#include "platform/save_file.h"
#include "platform/ui.h"
#include "progress/inventory/inventory_controller.h"
#include "progress/save/keld_save_manager.h"
#include "progress/save/keld_saved_item.h"
#include "progress/visions/vision_audio.h"
#include "progress/visions/vision_controller.h"
#include "progress/visions/vision_gate.h"
#include "progress/visions/vision_message.h"
#include "progress/visions/vision_point.h"
#include "support/engine_fixture.h"

namespace keld::test {
namespace {

// The level: the vision point's box around the checkpoint waypoint at the
// origin, its two neighbours GateA (10 units ahead) and GateB (to the right).
class VisionTripTest : public EngineTest {
protected:
    // The scenes are registered as builders that run when a scene is loaded, not here. A test can
    // therefore still change the fixture's fields and the prefs between SetUp and LoadLevel, and a
    // level loaded a second time is built anew.
    void SetUp() override {
        EngineTest::SetUp();
        PlayerPrefs::Reload();
        engine->AddScene("Quarnel", [this] { BuildLevel(); });
        engine->AddScene("visionMessage", [this] { BuildMessageScene(); });
        // The name is captured by value because the builder runs long after this loop has ended.
        for (const char* vision : {"Sun", "Magic_Portal", "hideout"})
            engine->AddScene(vision, [this, vision] { BuildVisionScene(vision); });
        SaveFile::SetCommitListener([this](const std::string&) { ++saves; });
    }
    void TearDown() override {
        // The listener points at this fixture, so it has to go before the fixture does.
        SaveFile::SetCommitListener({});
        // The scripted headset is shared by the tests, so a button left pressed would still be
        // held in the next one.
        Headset::Script().Release(HeadsetButton::Any);
        EngineTest::TearDown();
    }

    // The frame after loading lets the start steps and the first trigger contacts happen, so
    // SunPoint is already activated when this returns.
    void LoadLevel() {
        engine->LoadScene("Quarnel");
        Frame();
    }
    std::string Scene() const { return engine->activeScene().name(); }
    GameObject* Rig() const { return GameObject::FindWithTag("Player"); }
    // The rig walks onto a gate's waypoint (its body reaches the gate's box).
    void StepOnto(const char* waypoint) {
        // The rig is placed on the waypoint in one jump. The waypoint must exist in the active
        // scene, because the result of Find is used without a check.
        Rig()->transform()->SetPosition(GameObject::Find(std::string("Waypoints/") + waypoint)->transform()->position());
        Frame();
    }
    // Frames of 0.02 s until the active scene is `name`; the seconds that took.
    double Until(const std::string& name, double limit = 60.0) {
        // Reaching the limit is no failure here: the wait just ends and returns about 60 s.
        // Callers must compare the time or the scene to notice it.
        const double start = engine->time();
        while (Scene() != name && engine->time() - start < limit) Frame();
        return engine->time() - start;
    }
    // Inactive objects are not found, so the switched-off templates count neither here nor in
    // Music. Two raised gates give 2, not 3.
    int Gates() const { return static_cast<int>(FindObjectsOfType<VisionGate>().size()); }
    int Music() const { return static_cast<int>(FindObjectsOfType<VisionAudio>().size()); }
    EventSystem* Events() const { return GameObject::Find("EventSystem")->GetComponent<EventSystem>(); }
    VisionPoint* Point() const { return GameObject::Find("SunPoint")->GetComponent<VisionPoint>(); }

    // The builders read these when a scene is loaded, so they must be set before that. SetUp does
    // not reset them, so a test that calls it again keeps their values.
    std::string conditionItem;
    bool secondPoint = false;
    int extraHideoutMusic = 1;  // music objects the hideout brings along
    int saves = 0;

private:
    // Builds the rig that each scene brings along. The tag is how the other Rig finds it, and the
    // small trigger sphere is what touches the boxes of points and gates.
    static GameObject* Rig(const char* scene) {
        GameObject* rig = GameObject::Create("VRMain");
        rig->tag = "Player";
        auto* body = rig->AddComponent<SphereCollider>();
        body->isTrigger = true;
        body->radius = 0.25f;
        rig->AddComponent<AudioSource>();
        GameObject* cam = GameObject::Create("Camera", rig->transform());
        cam->tag = "MainCamera";
        cam->AddComponent<Camera>();
        auto* fade = rig->AddComponent<VRCameraFade>();
        fade->m_FadeImage = GameObject::Create("FadeImage", cam->transform())->AddComponent<Image>();
        (void)scene;
        return rig;
    }
    void BuildLevel() {
        GameObject::Create("SaveManager")->AddComponent<KeldSaveManager>();
        GameObject* rig = Rig("Quarnel");
        GameObject* invObject = GameObject::Create("Inventory", rig->transform());
        auto* inv = invObject->AddComponent<InventoryController>();
        GameObject* bag = GameObject::Create("Bag", invObject->transform());
        // The icon carries the same name as the item's itemSceneObjectName below and hangs under
        // Bag and Layout.
        GameObject* icon = GameObject::Create("Lantern", GameObject::Create("Layout", bag->transform())->transform());
        inv->inventoryItems.push_back([] {
            InventoryItem lantern;
            lantern.itemName = lantern.itemSceneObjectName = "Lantern";
            return lantern;
        }());
        // A pref decides whether the lantern is in the bag, and without the pref it is not. The
        // count follows the flag, so the two never contradict each other.
        inv->inventoryItems[0].hasItem = PlayerPrefs::GetInt("testHasLantern") == 1;
        inv->inventoryItems[0].numberOfItems = inv->inventoryItems[0].hasItem ? 1 : 0;
        inv->inventoryBag = bag;
        inv->recipesList = std::make_shared<Recipes>();
        (void)icon;
        bag->SetActive(false);
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        GameObject::Create("LevelMusic")->AddComponent<AudioSource>();

        GameObject* waypoints = GameObject::Create("Waypoints");
        auto waypoint = [&](const char* name, Vector3 at, float yaw) {
            GameObject* go = GameObject::Create(name, waypoints->transform());
            go->transform()->SetPosition(at);
            go->transform()->SetRotation(Euler(0.0f, yaw, 0.0f));
            // The marker has to be the first child: the tests look for its renderer at child 0 and
            // for the raised gate at child 1.
            GameObject::Create("Marker", go->transform())->AddComponent<MeshRenderer>();
            return go->AddComponent<VRWaypoint1>();
        };
        VRWaypoint1* checkpoint = waypoint("WaypointVision", {0, 0, 0}, 0);
        // GateA is the one waypoint that is turned, so a return that placed the rig but forgot its
        // facing would show 0 instead of 90 degrees.
        VRWaypoint1* a = waypoint("GateA", {0, 0, 10}, 90);
        VRWaypoint1* b = waypoint("GateB", {10, 0, 0}, 0);
        // A point raises one gate for each connected waypoint, so these two links are why the
        // tests expect two gates.
        checkpoint->connectedWaypoints = {Waypoint{a->gameObject()}, Waypoint{b->gameObject()}};

        GameObject* templates = GameObject::Create("Templates");
        GameObject* gate = GameObject::Create("Gate", templates->transform());
        auto* gateBox = gate->AddComponent<BoxCollider>();
        gateBox->isTrigger = true;
        gateBox->size = Vector3(2.0f);
        gate->AddComponent<VisionGate>();
        GameObject* music = GameObject::Create("VisionMusic");
        music->AddComponent<AudioSource>()->clip = std::make_shared<AudioClip>();
        auto* musicTemplate = music->AddComponent<VisionAudio>();
        // The music template is not under Templates, so it has to be switched off by itself or
        // Music would count it.
        music->SetActive(false);
        templates->SetActive(false);

        auto point = [&](const char* name, Vector3 at, const char* scene) {
            GameObject* go = GameObject::Create(name);
            go->transform()->SetPosition(at);
            auto* box = go->AddComponent<BoxCollider>();
            box->isTrigger = true;
            // The box reaches 1.5 units to each side. The rig at the origin therefore starts
            // inside SunPoint, while both gate waypoints, 10 units away, lie outside it.
            box->size = Vector3(3.0f);
            go->AddComponent<AudioSource>();
            auto* p = go->AddComponent<VisionPoint>();
            p->visionGateObj = gate;
            p->audioSource = go->GetComponent<AudioSource>();
            // All points share the checkpoint, the gate and the music template, so a second point
            // adds no waypoints of its own.
            p->checkpointWaypoint = checkpoint;
            p->visionAudio = musicTemplate;
            p->visionSceneToload = scene;
            p->visionConditionItem = conditionItem;
            // Both objects are named after their point, so a test can tell by a missing name which
            // point removed what on the way back.
            p->MainWaypointDisable = GameObject::Create(std::string(name) + "Arrival");
            p->visionPointDestroy = {GameObject::Create(std::string(name) + "Aftermath")};
            auto* saved = go->AddComponent<KeldSavedItem>();
            // The activation is saved with the level. A trip rebuilds the level with a fresh
            // point, and this entry is what brings isActivated back to true.
            saved->objectsToSave = {KeldSaveObject("isActivated", "System.Boolean", "False", "VisionPoint")};
            return p;
        };
        point("SunPoint", {0, 0, 0}, PlayerPrefs::GetString("testVision", "Sun").c_str());
        // FarPoint is far from the rig and its walks, so it is never entered. It only shows what a
        // return does to a point that was not visited.
        if (secondPoint) point("FarPoint", {50, 0, 50}, "hideout");
    }
    void BuildMessageScene() {
        Rig("visionMessage");
        GameObject* text = GameObject::Create("MessageText");
        text->AddComponent<TextMesh>();
        text->AddComponent<MeshRenderer>();
        GameObject::Create("Message")->AddComponent<visionMessage>()->messageText = text->GetComponent<TextMesh>();
    }
    void BuildVisionScene(const char* vision) {
        Rig(vision)->AddComponent<VisionController>();
        // The name is made a string first, as comparing two char pointers would compare addresses
        // and not text.
        if (std::string(vision) == "hideout")
            for (int i = 0; i < extraHideoutMusic; ++i) {
                GameObject* music = GameObject::Create("HideoutMusic");
                music->AddComponent<AudioSource>();
                music->AddComponent<VisionAudio>();
            }
    }
};

TEST_F(VisionTripTest, TheSunTripGoesThroughTheMessageSceneAndBackToTheGatesWaypoint) {
    LoadLevel();
    ASSERT_TRUE(Point()->isActivated);  // the rig starts inside the point's box
    EXPECT_EQ(PlayerPrefs::GetString("visionLoad"), "Sun");
    EXPECT_EQ(PlayerPrefs::GetString("visionpoint"), "SunPoint");

    // Pointer input is off for exactly the 2.5 s the gates take to rise.
    const double start = engine->time();
    while (!Events()->enabled() && engine->time() - start < 5) Frame(0.01f);
    // The frames are 0.01 s here instead of 0.02 s, which allows a tolerance of one and a half
    // frames. If the input never came back, the loop would end at 5 s and this line would fail.
    EXPECT_NEAR(engine->time() - start, 2.5, 0.015);
    EXPECT_EQ(Gates(), 2);
    for (const char* name : {"Waypoints/GateA", "Waypoints/GateB"}) {
        Transform* wp = GameObject::Find(name)->transform();
        EXPECT_FALSE(wp->GetChild(0)->gameObject()->GetComponent<MeshRenderer>()->enabled);
        GameObject* gate = wp->GetChild(1)->gameObject();
        // The gates have stopped rising by now and rest 0.2 units above their waypoints.
        EXPECT_NEAR(gate->transform()->position().y, wp->position().y + 0.2f, 1e-5f);
    }
    // The level's own music object is gone, and the one active vision music has taken its place.
    EXPECT_FALSE(GameObject::Find("LevelMusic"));
    EXPECT_EQ(Music(), 1);

    StepOnto("GateA");
    EXPECT_EQ(PlayerPrefs::GetString("waypointname"), "GateA");
    // Stepping onto the gate saves the level at once, before the fade and the scene change, so the
    // way back finds the activated point in the file.
    EXPECT_EQ(saves, 1);
    Until("visionMessage");
    Frame();  // its start
    EXPECT_EQ(GameObject::Find("MessageText")->GetComponent<TextMesh>()->text,
              "Something strange is happening to me!\n Am I dreaming?");
    EXPECT_EQ(Music(), 1);  // carried along
    // The message scene lasts 7.2 s on the way out, and the single frame above has used 0.02 s of
    // it. The later waits take off their extra frame in the same way.
    EXPECT_NEAR(Until("Sun"), 7.2 - 0.02, 0.1);
    Frame();
    // The vision sets this key, and it turns the next message scene into the one for the way back,
    // with another text and 2.7 s instead of 7.2 s.
    EXPECT_EQ(PlayerPrefs::GetInt("backvision"), 1);
    EXPECT_NEAR(Until("visionMessage"), 49.2 - 0.02, 0.1);
    Frame();
    EXPECT_TRUE(GameObject::Find("MessageText")->GetComponent<TextMesh>()->text.starts_with(
        "What was that? Did I just have a vision? \n Was it something that happened in the past?"));
    EXPECT_NEAR(Until("Quarnel"), 2.7 - 0.02, 0.1);
    EXPECT_EQ(PlayerPrefs::GetString("visionLoad"), "Quarnel");

    // On the gate's waypoint, 6 units up, facing as it does; the music gone.
    Frame();
    Transform* a = GameObject::Find("Waypoints")->transform()->Find("GateA");
    ASSERT_TRUE(a);
    // GateA lies at (0, 0, 10), so the rig should stand at (0, 6, 10).
    EXPECT_LT(Distance(Rig()->transform()->position(), a->position() + Vector3(0, 6, 0)), 1e-4f);
    EXPECT_NEAR(Rig()->transform()->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(Music(), 0);
    EXPECT_FALSE(GameObject::Find("SunPointArrival"));
    EXPECT_TRUE(Point()->isActivated);  // back from the save
    EXPECT_FALSE(GameObject::Find("SunPointAftermath"));
    // The keys outlive the first frame of the return and are removed within the next second. The
    // last check makes sure that no removal is still pending then.
    EXPECT_TRUE(PlayerPrefs::HasKey("backvision"));
    Run(1.0f);
    EXPECT_FALSE(PlayerPrefs::HasKey("backvision"));
    EXPECT_FALSE(PlayerPrefs::HasKey("visionpoint"));
    EXPECT_FALSE(Point()->IsInvoking("DeleteKeyAndDestroyVision"));
}

TEST_F(VisionTripTest, TheConditionItemMustBeInTheBagButNeedNotBeInTheHand) {
    struct Case {
        const char* label;
        const char* item;
        bool inBag;
        bool starts;
    };
    for (const Case& c : {Case{.label = "no condition", .item = "", .inBag = false, .starts = true},
                          Case{.label = "held, not selected", .item = "Lantern", .inBag = true, .starts = true},
                          Case{.label = "absent", .item = "Lantern", .inBag = false, .starts = false}}) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh engine. Ending the running one first keeps the calls in pairs,
        // since the test framework has already called SetUp and will call TearDown once more at
        // the end.
        TearDown();
        SetUp();
        // Item and pref must be set after SetUp and before LoadLevel, because the level is built
        // from them during loading.
        conditionItem = c.item;
        PlayerPrefs::SetInt("testHasLantern", c.inBag ? 1 : 0);
        LoadLevel();
        // Three seconds outlast the 2.5 s in which the gates rise, so pointer input has to be on
        // again whether or not the vision started.
        Run(3.0f);
        EXPECT_EQ(Point()->isActivated, c.starts);
        EXPECT_EQ(Gates(), c.starts ? 2 : 0);
        EXPECT_EQ(PlayerPrefs::HasKey("visionpoint"), c.starts);
        EXPECT_TRUE(Events()->enabled());
    }
}

// Walking out of the box and in again, and stepping onto a second gate
// during the first one's fade, must not start anything twice.
TEST_F(VisionTripTest, ASecondEntryRaisesNoSecondGatesAndASecondGateNoSecondSave) {
    LoadLevel();
    Run(3.0f);
    // At z = -20 the rig is well outside the box, whose edge is at -1.5. The frame in between is
    // needed for the exit to be noticed, so that the jump back counts as a new entry.
    Rig()->transform()->SetPosition({0, 0, -20});
    Frame();
    Rig()->transform()->SetPosition({0, 0, 0});
    // The wait is again longer than the rise of the gates, so a second pair would be complete and
    // counted.
    Run(3.0f);
    EXPECT_EQ(Gates(), 2);
    EXPECT_EQ(Music(), 1);

    StepOnto("GateA");
    // The first gate's fade is still running. The second step may neither overwrite the stored
    // waypoint nor save again.
    StepOnto("GateB");
    EXPECT_EQ(PlayerPrefs::GetString("waypointname"), "GateA");
    Until("visionMessage");
    EXPECT_EQ(saves, 1);
    Run(1.0f);
    EXPECT_EQ(Scene(), "visionMessage");
}

TEST_F(VisionTripTest, AReturnWhoseNamesNoLongerMatchLeavesThePlayerAndTheKeys) {
    secondPoint = true;
    PlayerPrefs::SetInt("backvision", 1);
    // These are the keys a trip leaves behind, but the name fits neither SunPoint nor FarPoint, so
    // no point takes the return as its own.
    PlayerPrefs::SetString("visionpoint", "RenamedPoint");
    PlayerPrefs::SetString("waypointname", "GateA");
    LoadLevel();
    // A return that matches has removed its keys after about a second, so keys still present after
    // 1.5 s have been kept.
    Run(1.5f);
    EXPECT_TRUE(PlayerPrefs::HasKey("backvision"));
    EXPECT_TRUE(PlayerPrefs::HasKey("visionpoint"));
    EXPECT_FALSE(GameObject::Find("SunPointArrival"));
    EXPECT_FALSE(GameObject::Find("FarPointArrival"));  // every point, not only the visited one
    // A completed return would put the rig 6 units up.
    EXPECT_LT(Rig()->transform()->position().y, 1.0f);  // not lifted onto a waypoint
}

TEST_F(VisionTripTest, TheHideoutReturnFadesOnlyTheMusicThereIs) {
    for (const int extra : {1, 0}) {
        SCOPED_TRACE(extra);
        TearDown();
        SetUp();
        extraHideoutMusic = extra;
        PlayerPrefs::SetString("testVision", "hideout");
        LoadLevel();
        Run(3.0f);
        StepOnto("GateB");
        Until("hideout");
        // No extra frame runs between these waits, so the full times are expected: 36.2 s in the
        // hideout, then 4.2 s in the message scene, longer than the 2.7 s after the Sun.
        EXPECT_NEAR(Until("visionMessage"), 36.2, 0.1);
        // One music object was carried along from the level, and the hideout adds extra more.
        EXPECT_EQ(Music(), 1 + extra);
        EXPECT_NEAR(Until("Quarnel"), 4.2, 0.1);
        // With extra at 0 there is only music object 0, so the missing object 1 is logged and the
        // return goes on without it.
        EXPECT_EQ(LogContains("no vision music object 1"), extra == 0);
        Frame();
        EXPECT_EQ(Music(), 0);
        // The trip began at GateB, which stands at x = 10.
        EXPECT_EQ(Rig()->transform()->position().x, 10.0f);
    }
}

TEST_F(VisionTripTest, InTheMagicPortalThePlayerGlidesAheadAndThePadTurnsTheView) {
    // The vision is loaded directly, without the level and the message scene, so the key that a
    // trip would have set is set by hand.
    PlayerPrefs::SetString("visionLoad", "Magic_Portal");
    engine->LoadScene("Magic_Portal");
    Frame();
    Transform* rig = Rig()->transform();
    Run(10.1f);
    EXPECT_NEAR(rig->position().z, 10.46f, 1e-3f);
    EXPECT_NEAR(rig->position().x, 0.0f, 1e-5f);

    // Left held 1.1 s: turns at once, after 0.5 s and after 1 s.
    Headset::Script().Press(HeadsetButton::PadLeft);
    Headset::Script().Press(HeadsetButton::PadRight);  // left wins while both are held
    Run(1.1f);
    Headset::Script().Release(HeadsetButton::Any);
    Frame();
    // Three turns of 45 degrees to the left make -135, which reads as 225. Had the right button
    // won, it would be 135.
    EXPECT_NEAR(rig->eulerAngles().y, 225.0f, 1e-3f);
    // The runs of 10.1 s and 1.1 s and the single frames have used up roughly 11.3 s of the 37.2
    // s. Turning the view does not lengthen the stay.
    EXPECT_NEAR(Until("visionMessage"), 37.2 - 11.3, 0.1);
}

TEST_F(VisionTripTest, AStoredSceneThatIsNoVisionGoesBackToTheLevel) {
    PlayerPrefs::SetString("visionLoad", "../../etc");
    PlayerPrefs::SetString("visionMessage", "x");
    engine->LoadScene("visionMessage");
    Frame();
    // No return key is set here, so the message scene keeps its outward length of 7.2 s and only
    // then falls back to the level.
    EXPECT_NEAR(Until("Quarnel"), 7.2, 0.1);
    EXPECT_TRUE(LogContains("is no scene of a vision"));
}

}  // namespace
}  // namespace keld::test
