/*
 * Drives a GameController through scenes built in code and checks what it does over time, from
 * start-up, messages and death to respawn, device quality and snap turns. A test loads a rig,
 * steps the engine with Frame or Run and compares times with a tolerance of a frame or two,
 * because changes show only at a frame. Preferences, the log, the device settings and the scripted
 * headset are not rebuilt with a scene, so tests that loop over cases set or clear what they
 * depend on before each load.
 */
#include <cmath>
#include <vector>

#include "frame/camera_cull_layer_distance.h"
#include "frame/checkpoint.h"
#include "frame/device_quality_list.h"
#include "frame/game_controller_fixture.h"
#include "platform/headset.h"
#include "platform/preferences.h"
#include "platform/random.h"

namespace keld {
namespace {

using test::GameControllerTest;
using test::RigOptions;

// Notes, during the after-frame steps, the radius of the outermost sphere.
struct LateProbe : Behaviour {
    SphereCollider* sphere = nullptr;
    std::vector<float> seen;
    void LateUpdate() override { seen.push_back(sphere->radius); }
};

TEST_F(GameControllerTest, StartGrowsTheLODSpheresOuterFirstThenFadesIn) {
    std::vector<std::pair<std::string, float>> events;
    // Fades and radii go into one list, so their order relative to each other is checked as well.
    // The listener captures locals by reference.
    const int fadeId = VRCameraFade::OnFadeStarted.AddListener([&](VRCameraFade*, bool in, float d) {
        events.push_back({in ? "fade in" : "fade out", static_cast<float>(engine->time())});
        EXPECT_FLOAT_EQ(d, 1.0f);
    });
    LateProbe* probe = nullptr;
    // Created in configure, before the wake steps, so that the probe already takes part in the
    // first frame.
    GameController* hub = LoadRig("Quarnel", {.configure = [&](GameController& h) {
        probe = GameObject::Create("Probe")->AddComponent<LateProbe>();
        probe->sphere = h.LODColliders[2].get();
    }});
    float seen[3] = {-1, -1, -1};
    for (int frame = 0; frame < 40; ++frame) {
        Frame(0.02f);
        // A radius is noted once, when first seen above 0. Two that grew in the same frame would
        // be listed by rising index, so the expected order 2, 1, 0 also proves that they grew in
        // different frames.
        for (int i = 0; i < 3; ++i)
            if (seen[i] < 0 && hub->LODColliders[i]->radius > 0.0f) {
                seen[i] = static_cast<float>(engine->time());
                events.push_back({"radius " + std::to_string(i), seen[i]});
            }
    }
    // The event is static and outlives the test. Removing the listener here, before an assertion
    // can end the test, keeps it from being called with dangling references.
    VRCameraFade::OnFadeStarted.RemoveListener(fadeId);

    // Nothing changes before the end of the first frame...
    ASSERT_FALSE(probe->seen.empty());
    // The probe read the radius in the after-frame steps of the first frame, yet the loop finds it
    // grown when that frame returns. So the hub acts between these two moments.
    EXPECT_FLOAT_EQ(probe->seen[0], 0.0f);
    // ...then 2, 1, 0, each 0.1 s after the one before, and the fade 0.1 s later.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].first, "radius 2");
    EXPECT_EQ(events[1].first, "radius 1");
    EXPECT_EQ(events[2].first, "radius 0");
    EXPECT_EQ(events[3].first, "fade in");
    EXPECT_NEAR(events[0].second, 0.02f, 1e-4f);
    // The waits are checked against frames, so a gap may be longer than 0.1 s by one 0.02 s frame;
    // 0.021 adds a little for rounding.
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(events[i].second - events[i - 1].second, 0.1f, 0.021f) << i;
    EXPECT_FLOAT_EQ(hub->LODColliders[2]->radius, 30.0f);
    EXPECT_FLOAT_EQ(hub->LODColliders[1]->radius, 20.0f);
    EXPECT_FLOAT_EQ(hub->LODColliders[0]->radius, 10.0f);
}

TEST_F(GameControllerTest, StartFadeInTakesOneSecondWithTheLoadingIndicatorFollowing) {
    LoadRig("Quarnel");
    Frame();
    ASSERT_EQ(Hub()->camFade.get(), Fade());
    const float begin = RunUntil([] { return Fade()->IsFading(); });
    Run(0.5f);
    // A 0.02 s frame moves the alpha by 0.02 in a one-second fade, so 0.03 allows for one frame
    // and some rounding.
    EXPECT_NEAR(FadeImage()->color.a, 0.5f, 0.03f);
    EXPECT_FLOAT_EQ(Loading()->alpha, FadeImage()->color.a);
    const float end = RunUntil([] { return !Fade()->IsFading(); });
    // Both ends are noticed at a frame, hence a tolerance of two frames.
    EXPECT_NEAR(end - begin, 1.0f, 0.041f);
    EXPECT_EQ(FadeImage()->color, Color::clear);
    EXPECT_FLOAT_EQ(Loading()->alpha, 0.0f);
    EXPECT_FALSE(FadeImage()->raycastTarget);
}

TEST_F(GameControllerTest, StartTakesFootstepsAndWritesTeleportWhenAsked) {
    // Stored beforehand, so that a hub which wrote the preference without being asked would change
    // it.
    PlayerPrefs::SetString("teleport", "false");
    GameController* hub = LoadRig("Quarnel");
    Frame();
    ASSERT_EQ(hub->footsteps.size(), 3u);
    EXPECT_EQ(hub->footsteps[1]->name, "Step2");
    EXPECT_EQ(PlayerPrefs::GetString("teleport"), "false");  // the hub never writes "false"

    LoadRig("Tolvanir", {.configure = [](GameController& h) { h.waypointTeleport = true; }});
    Frame();
    EXPECT_EQ(PlayerPrefs::GetString("teleport"), "true");
}

TEST_F(GameControllerTest, MessagesTheNewestReplacesAndOnlyItsTimerClears) {
    GameController* hub = LoadRig("Quarnel");
    TextMesh* text = Message();
    text->text = "untouched";
    // Before any message, StopMessage leaves the text alone.
    hub->StopMessage();
    EXPECT_EQ(text->text, "untouched");

    Run(2.0f);
    const float t0 = static_cast<float>(engine->time());
    hub->ShowMessage("First");  // 1.5 s
    EXPECT_EQ(text->text, "First");
    Run(1.0f);
    // Shown at t0 + 1.0 for 1.5 s, so it is due to go at t0 + 2.5, while the first message's timer
    // would have fired at t0 + 1.5. The check at 2.4 lies between the two.
    hub->ShowMessage("Second", 1.5f);
    EXPECT_EQ(text->text, "Second");
    // The first message's timer would have cleared at +1.5 s; it was stopped.
    RunUntil([&] { return engine->time() >= t0 + 2.4f; });
    EXPECT_EQ(text->text, "Second");
    const float cleared = RunUntil([&] { return text->text.empty(); });
    EXPECT_NEAR(cleared - t0, 2.5f, 0.021f);

    hub->ShowMessage("Third", 5.0f);
    Run(0.5f);
    hub->StopMessage();
    EXPECT_EQ(text->text, "");
    hub->ShowMessage("Fourth", 1.0f);
    Run(0.5f);
    EXPECT_EQ(text->text, "Fourth");  // the stopped sequence does not clear it
}

// The times of the death sequence, measured from the call.
struct DeathTimes {
    // -1 means not seen yet. A step that never happens keeps it and fails its time check.
    float dark = -1, indicator = -1, saved = -1, reloaded = -1, textCleared = -1;
};

TEST_F(GameControllerTest, KillPlayerRunsTheDeathTimelineOnceAndReloads) {
    GameController* hub = LoadRig("Quarnel");
    Run(1.5f);  // the start-up fade is over
    ASSERT_EQ(FadeImage()->color, Color::clear);
    TextMesh* text = Message();
    // Turns false once the reload has destroyed the old hub, which is how the loop below notices
    // it. A plain pointer could not tell.
    Ref<GameController> first(hub);

    const float t0 = static_cast<float>(engine->time());
    hub->KillPlayer("Burnt in lava");
    EXPECT_EQ(text->text, "You Died!\nBurnt in lava");
    EXPECT_TRUE(hub->isDead);
    EXPECT_EQ(text->transform()->localPosition, Vector3(0.0f, 0.0f, 2.8f));
    EXPECT_EQ(text->GetComponent<MeshRenderer>()->sortingOrder, 6);
    Run(0.2f);
    // A second death 0.2 s in must change nothing. The sorting order would become 7 if the text
    // were raised again.
    hub->KillPlayer("Something else");  // ignored
    EXPECT_EQ(text->text, "You Died!\nBurnt in lava");
    EXPECT_EQ(text->GetComponent<MeshRenderer>()->sortingOrder, 6);

    DeathTimes at;
    // Fetched once for the loop and valid only as long as the first scene lives.
    CanvasGroup* loading = Loading();
    Image* image = FadeImage();
    // The time limit keeps a death that never reloads from hanging the test; reloaded then stays
    // at -1.
    while (first && engine->time() < t0 + 6.0f) {
        Frame(0.02f);
        const float t = static_cast<float>(engine->time()) - t0;
        // Has to come before the other checks: after the reload, image, loading and text belong to
        // destroyed objects.
        if (!first) {
            at.reloaded = t;
            break;
        }
        if (at.dark < 0 && image->color.a >= 1.0f) at.dark = t;
        if (at.indicator < 0 && loading->alpha >= 1.0f) at.indicator = t;
        // The flag stands in for the moment of the save; the save manager itself is not asked.
        if (at.saved < 0 && first->shouldReload) at.saved = t;
        if (at.textCleared < 0 && text->text.empty()) at.textCleared = t;
    }
    EXPECT_NEAR(at.dark, 0.5f, 0.041f);
    EXPECT_NEAR(at.textCleared, 3.0f, 0.021f);
    EXPECT_NEAR(at.indicator, 3.0f, 0.041f);
    EXPECT_NEAR(at.saved, 4.0f, 0.041f);
    EXPECT_NEAR(at.reloaded, 4.25f, 0.041f);
    // The same scene again, with a fresh hub.
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Quarnel");
    ASSERT_NE(Hub(), nullptr);
    EXPECT_FALSE(Hub()->isDead);
}

TEST_F(GameControllerTest, KillPlayerWithoutSaveManagerStillReloads) {
    GameController* hub = LoadRig("Introduction", {.saveManager = false});
    Run(1.5f);
    Ref<GameController> first(hub);
    hub->KillPlayer("Fell");
    // Timed around the steps measured in the test above: 3.9 s is just before the save at 4.0, the
    // next 0.2 s pass it, and the last 0.3 s reach 4.4, beyond the reload at 4.25.
    Run(3.9f);
    EXPECT_FALSE(LogContains("nothing saved"));
    Run(0.2f);
    EXPECT_TRUE(LogContains("No KeldSaveManager in scene Introduction; nothing saved"));
    Run(0.3f);
    EXPECT_FALSE(first);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Introduction");
}

TEST_F(GameControllerTest, ShowMessageDuringTheReloadReplacesTheDeathText) {
    GameController* hub = LoadRig("Quarnel");
    Run(1.5f);
    hub->KillPlayer("Crushed");
    Run(1.0f);
    hub->ShowMessage("Hint", 0.5f);
    EXPECT_EQ(Message()->text, "Hint");
    // The hint lasts 0.5 s and is gone 1.6 s after the death. The death text would have stayed
    // until 3.0 s, so an empty text shows that it does not come back.
    Run(0.6f);
    EXPECT_EQ(Message()->text, "");
}

TEST_F(GameControllerTest, PlayerDeathEventOnlyWhenTheSceneBindsIt) {
    struct DeathListener : Behaviour {
        int calls = 0;
        void Died() { ++calls; }
    };
    // A function-local static is initialised once, so the type is not registered again if the test
    // is repeated in the same process.
    static bool registered = [] {
        Register<DeathListener, Behaviour>("GameControllerTest_DeathListener").Method("Died", &DeathListener::Died);
        return true;
    }();
    (void)registered;
    DeathListener* listener = nullptr;
    GameController* hub = LoadRig("Quarnel", {.configure = [&](GameController& h) {
        listener = GameObject::Create("Listener")->AddComponent<DeathListener>();
        // Bound by object and method name, which is why Died has to be registered above.
        h.playerDeathEvent.AddListener(listener, "Died");
    }});
    // Two deaths, one call: the event is raised only by the call that takes effect.
    hub->KillPlayer("a");
    hub->KillPlayer("b");
    EXPECT_EQ(listener->calls, 1);

    // With nothing bound the death goes on all the same.
    hub = LoadRig("Tolvanir");
    EXPECT_EQ(hub->playerDeathEvent.GetPersistentEventCount(), 0);
    hub->KillPlayer("c");
    EXPECT_TRUE(hub->isDead);
}

TEST_F(GameControllerTest, MovingPlaysAFootstepEveryFourOverSpeedSeconds) {
    struct Case {
        float distance;
        float speed;
        std::vector<float> times;
    };
    // A step falls due after each 4 units, as long as some distance remains. At 1.5 units per
    // second that is 4 / 1.5 = 2.667 s: 10 units give steps at 4 and 8, so at 2.667 and 5.333 s,
    // and the last 2 units give none. Exactly 4.0 units end on the step and stay silent, while 4.1
    // give one.
    const Case cases[] = {
        {4.0f, 1.5f, {}},
        {4.1f, 1.5f, {2.667f}},
        {10.0f, 1.5f, {2.667f, 5.333f}},
        {10.0f, 2.0f, {2.0f, 4.0f}},
        {0.0f, 1.5f, {}},
    };
    GameController* hub = LoadRig("Quarnel");
    Run(0.5f);
    AudioSource* aud = hub->aud.get();
    ASSERT_NE(aud, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // The history keeps growing over the rows, so each row reads only what was added after
        // this point.
        const std::size_t before = aud->history().size();
        const double t0 = engine->time();
        hub->StartCoroutine(hub->Moving(c.distance, c.speed));
        // The longest walk takes 10 / 1.5 = 6.67 s, so it is over before the next row starts.
        Run(8.0f);
        std::vector<float> got;
        for (std::size_t i = before; i < aud->history().size(); ++i)
            got.push_back(static_cast<float>(aud->history()[i].time - t0));
        ASSERT_EQ(got.size(), c.times.size());
        // Each wait starts when the one before ended, at a frame: up to a frame late per step.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.times[i], 0.021f * (i + 1));
    }
}

TEST_F(GameControllerTest, MovingPicksClipsAtRandomAndSurvivesAnEmptyList) {
    GameController* hub = LoadRig("Quarnel");
    Frame();
    // With three clips, a draw of 0.9 gives 2.7 and so index 2, Step3; a draw of 0.1 gives 0.3 and
    // so index 0, Step1.
    Random::Engine().Script({0.9f, 0.1f});
    // The steps come at 4 and 8 units. The walk ends exactly at 12, so there is no third.
    hub->StartCoroutine(hub->Moving(12.0f, 4.0f));  // two steps, 1 s apart
    Run(2.5f);
    ASSERT_EQ(hub->aud->history().size(), 2u);
    EXPECT_EQ(hub->aud->history()[0].clip, "Step3");
    EXPECT_EQ(hub->aud->history()[1].clip, "Step1");

    // With no clip to pick from, the walk must run through without a sound, leaving the history at
    // two.
    hub->footsteps.clear();
    hub->StartCoroutine(hub->Moving(12.0f, 4.0f));
    Run(2.5f);
    EXPECT_EQ(hub->aud->history().size(), 2u);
}

TEST_F(GameControllerTest, PlayerLookAtTargetTurnsTheRigHorizontally) {
    struct Case {
        const char* name;
        Vector3 target;
        float yaw;  // the rig's yaw afterwards
    };
    const Case cases[] = {
        {"to the right", {10.0f, 1.6f, 0.0f}, 90.0f},
        {"to the left, higher up", {-5.0f, 40.0f, 0.0f}, 270.0f},
        {"behind", {0.0f, -3.0f, -8.0f}, 180.0f},
        {"straight above: no turn", {0.0f, 20.0f, 0.0f}, 0.0f},
    };
    GameController* hub = LoadRig("Quarnel");
    auto* target = GameObject::Create("Target");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Turned back for each row, so the expected yaw does not depend on the row before.
        hub->transform()->SetRotation(kIdentityRotation);
        target->transform()->SetPosition(c.target);
        hub->PlayerLookAtTarget(target->transform());
        const Vector3 e = hub->transform()->eulerAngles();
        // Matters for the target straight above: its horizontal direction has length zero, and
        // normalising that could give NaN.
        EXPECT_FALSE(std::isnan(e.y));
        // Brings a negative yaw into the range of the table, so -90 is compared as 270.
        EXPECT_NEAR(std::fmod(e.y + 360.0f, 360.0f), c.yaw, 0.01f);
        // The pitch must stay level although some targets are much higher or lower than the rig.
        EXPECT_NEAR(e.x, 0.0f, 0.01f);
    }
}

TEST_F(GameControllerTest, DisableActiveWaypointsHidesEveryMarker) {
    GameController* hub = LoadRig("Quarnel");
    auto* a = GameObject::Create("WaypointA");
    auto* b = GameObject::Create("WaypointB");
    hub->activeWaypoints = {a, b};
    Destroy(GameObject::Create("Gone"));
    // The markers are deactivated, not destroyed, and the list is emptied, so a second call would
    // have nothing left to hide.
    EXPECT_TRUE(hub->DisableActiveWaypoints());
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_TRUE(hub->activeWaypoints.empty());
}

TEST_F(GameControllerTest, CantOpenInventoryWhileMovingShowsAndBeeps) {
    GameController* hub = LoadRig("Quarnel");
    Frame();
    hub->errorClip = std::make_shared<AudioClip>();
    hub->errorClip->name = "Error";
    hub->CantOpenInventoryWhileMoving();
    EXPECT_EQ(Message()->text, "Can't open while moving");
    ASSERT_EQ(hub->aud->history().size(), 1u);
    EXPECT_EQ(hub->aud->history()[0].clip, "Error");
    EXPECT_TRUE(hub->aud->history()[0].oneShot);
    // Just past the 1.5 s that a message stays up when no time is given.
    Run(1.52f);
    EXPECT_EQ(Message()->text, "");
}

TEST_F(GameControllerTest, LoadMenuStoresTheSceneAndLoadsMenuAfterASecond) {
    engine->AddScene("Menu", [] { GameObject::Create("MenuRoot"); });
    GameController* hub = LoadRig("Quarnel");
    Frame();
    Ref<GameController> ref(hub);
    hub->StartCoroutine(hub->LoadMenu());
    EXPECT_TRUE(LogContains("Loadmenu"));
    // Checked before any frame has run, so the coroutine must store the name ahead of its first
    // wait.
    EXPECT_EQ(hub->previousScene, "Quarnel");
    // 0.9 s and then 1.1 s bracket the one-second wait.
    Run(0.9f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Quarnel");
    Run(0.2f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
}

// ---- checkpoint respawn ----

struct RespawnCase {
    const char* name;
    const char* scene;
    // The value put into the "checkpoint" preference; an empty string stands for nothing stored.
    const char* stored;
    bool respawns;
};

TEST_F(GameControllerTest, CheckpointRespawnOnlyInTheSecondChaptersLevel) {
    const RespawnCase cases[] = {
        {"stored zone in Tolvanir", "Tolvanir", "Zone3", true},
        {"stored zone in Quarnel", "Quarnel", "Zone3", false},
        {"nothing stored", "Tolvanir", "", false},
        {"stale name", "Tolvanir", "RenamedZone", false},
    };
    for (const RespawnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // LogContains would otherwise also find lines from the row before, and the stale-name
        // check needs to see only its own.
        ClearLog();
        PlayerPrefs::SetString("checkpoint", c.stored);
        GameController* hub = LoadRig(c.scene, {.extra = [] {
            GameObject::Create("Vorrel0001");
            auto* wp = GameObject::Create("Waypoint7")->AddComponent<VRWaypoint1>();
            auto* zone = GameObject::Create("Zone3");
            zone->transform()->SetPosition(Vector3(4.0f, 1.0f, -2.0f));
            zone->transform()->SetRotation(Euler(0.0f, 90.0f, 0.0f));
            zone->AddComponent<Checkpoint>()->checkpointWaypoint = wp;
        }});
        Frame();
        GameObject* start = nullptr;
        // A respawn switches the start object off, so the search goes through the whole scene's
        // objects and then checks activeSelf.
        for (GameObject* go : AllSceneObjects())
            if (go->name == "Vorrel0001") start = go;
        ASSERT_NE(start, nullptr);
        if (c.respawns) {
            EXPECT_FALSE(start->activeSelf());
            // The rig takes the zone's position raised by 6: the zone's height of 1 becomes 7. The
            // yaw of 90 comes from the zone too.
            EXPECT_EQ(hub->transform()->position(), Vector3(4.0f, 7.0f, -2.0f));
            EXPECT_NEAR(hub->transform()->eulerAngles().y, 90.0f, 0.01f);
        } else {
            EXPECT_TRUE(start->activeSelf());
            EXPECT_EQ(hub->transform()->position(), Vector3(0.0f));
        }
        // The warning belongs to a stored name that no object bears. An empty value and another
        // level must pass silently.
        EXPECT_EQ(LogContains("not found in the scene; no respawn"), std::string(c.stored) == "RenamedZone");
    }
}

TEST_F(GameControllerTest, CheckpointRespawnWithoutTheStartObjectStillRespawns) {
    PlayerPrefs::SetString("checkpoint", "Zone3");
    GameController* hub = LoadRig("Tolvanir", {.extra = [] {
        auto* wp = GameObject::Create("Waypoint7")->AddComponent<VRWaypoint1>();
        auto* zone = GameObject::Create("Zone3");
        zone->AddComponent<Checkpoint>()->checkpointWaypoint = wp;
    }});
    Frame();
    EXPECT_TRUE(LogContains("Scene object 'Vorrel0001' not found"));
    // The zone stands at the origin, so the same 6 units of height are all that is added. The
    // absent start object costs a log line, not the respawn.
    EXPECT_EQ(hub->transform()->position(), Vector3(0.0f, 6.0f, 0.0f));
}

// ---- device quality ----

struct QualityCase {
    const char* name;
    const char* scene;
    const char* model;
    bool withList;
    int quality;
    float scale;
    float fogEnd;     // 77 is the scene's own value
    float cullLayer13;  // 0: never set
    bool found;
};

TEST_F(GameControllerTest, DeviceQualityFirstMatchingRowElseTheSceneFallback) {
    auto list = std::make_shared<DeviceQualityList>();
    // A row matches when its text occurs in the device model. "Keld Vista 2" contains both "Vista"
    // and "Vista 2", so the order of the rows decides. The last number is the view distance, and 0
    // leaves fog and culling alone.
    list->devices = {
        {"Vista", "Vista", 2, 0.9f, 150.0f},
        {"Lumen", "Lumen", 1, 0.7f, 0.0f},
        {"Vista later", "Vista 2", 0, 0.5f, 90.0f},  // never reached: the first row wins
    };
    // Without a match the quality is 3 and the scale 1, and the distances depend on the scene:
    // Tolvanir gets 180 for fog and culling, Quarnel gets 120 for culling and keeps its fog, and
    // Introduction keeps both.
    const QualityCase cases[] = {
        {.name = "matching row",
         .scene = "Tolvanir",
         .model = "Keld Vista 2",
         .withList = true,
         .quality = 2,
         .scale = 0.9f,
         .fogEnd = 150.0f,
         .cullLayer13 = 150.0f,
         .found = true},
        {.name = "row without distance",
         .scene = "Tolvanir",
         .model = "Lumen S",
         .withList = true,
         .quality = 1,
         .scale = 0.7f,
         .fogEnd = 77.0f,
         .cullLayer13 = 0.0f,
         .found = true},
        {.name = "match is case-sensitive",
         .scene = "Tolvanir",
         .model = "vista",
         .withList = true,
         .quality = 3,
         .scale = 1.0f,
         .fogEnd = 180.0f,
         .cullLayer13 = 180.0f,
         .found = false},
        {.name = "no match, other level",
         .scene = "Tolvanir",
         .model = "Arbor X",
         .withList = true,
         .quality = 3,
         .scale = 1.0f,
         .fogEnd = 180.0f,
         .cullLayer13 = 180.0f,
         .found = false},
        {.name = "no match, first level",
         .scene = "Quarnel",
         .model = "Arbor X",
         .withList = true,
         .quality = 3,
         .scale = 1.0f,
         .fogEnd = 77.0f,
         .cullLayer13 = 120.0f,
         .found = false},
        {.name = "no match, introduction",
         .scene = "Introduction",
         .model = "Arbor X",
         .withList = true,
         .quality = 3,
         .scale = 1.0f,
         .fogEnd = 77.0f,
         .cullLayer13 = 0.0f,
         .found = false},
        {.name = "no table",
         .scene = "Tolvanir",
         .model = "Keld Vista 2",
         .withList = false,
         .quality = 3,
         .scale = 1.0f,
         .fogEnd = 180.0f,
         .cullLayer13 = 180.0f,
         .found = false},
    };
    for (const QualityCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLog();
        QualitySettings::Reset();
        // A value that no row expects, so that a scale of 1 must have been written by the hub and
        // cannot be a leftover.
        XRSettings::eyeTextureResolutionScale = 0.25f;
        RenderSettings::fogEndDistance = 77.0f;
        Headset::Script().SetDeviceModel(c.model);
        Camera* cam = nullptr;
        // Camera and cull script are added in configure, so the hub already has them when it first
        // looks at the device.
        GameController* hub = LoadRig(c.scene, {.configure = [&](GameController& h) {
            auto* camObj = GameObject::Create("EyeCamera");
            cam = camObj->AddComponent<Camera>();
            h.layerCullScripts = {camObj->AddComponent<CameraCullLayerDistance>()};
            if (c.withList) h.deviceQualityList = list;
        }});
        Frame();
        (void)hub;
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.quality);
        EXPECT_TRUE(QualitySettings::lastApplyExpensive());
        EXPECT_FLOAT_EQ(XRSettings::eyeTextureResolutionScale, c.scale);
        EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance, c.fogEnd);
        EXPECT_FLOAT_EQ(cam->layerCullDistances[13], c.cullLayer13);
        EXPECT_FLOAT_EQ(cam->layerCullDistances[14], c.cullLayer13);
        EXPECT_EQ(LogContains(std::string("Device found ") + c.model), c.found);
    }
}

// ---- snap turn ----

// The game times at which the rig's yaw changed, and by how much.
struct Turn {
    float at;
    // In degrees; negative is a turn to the left.
    float by;
};

class GameControllerSnapTurn : public GameControllerTest {
protected:
    // Compares the yaw after each frame with the one before. DeltaAngle takes the short way round,
    // so going from 0 to 315 counts as -45. Changes up to 0.01 are treated as rounding.
    std::vector<Turn> Hold(GameController* hub, float seconds, float dt) {
        std::vector<Turn> turns;
        float yaw = hub->transform()->eulerAngles().y;
        const double end = engine->time() + seconds;
        // The small slack keeps rounding in the summed time from adding one more frame.
        while (engine->time() < end - 1e-6) {
            Frame(dt);
            const float now = hub->transform()->eulerAngles().y;
            if (std::fabs(Mathf::DeltaAngle(yaw, now)) > 0.01f)
                turns.push_back({static_cast<float>(engine->time()), Mathf::DeltaAngle(yaw, now)});
            yaw = now;
        }
        return turns;
    }
};

TEST_F(GameControllerSnapTurn, HoldingLeftTurnsAtOnceThenEveryQuarterSecond) {
    // Two usual frame lengths and a coarse one. At 0.1 s the interval of 0.25 s can only end on
    // the third frame, so turns come 0.3 s apart, still within the bounds below.
    for (float dt : {1.0f / 60.0f, 1.0f / 72.0f, 0.1f}) {
        SCOPED_TRACE(dt);
        GameController* hub = LoadRig("Quarnel");
        Run(1.0f, dt);
        Headset::Script().Press(HeadsetButton::PadLeft);
        const float pressed = static_cast<float>(engine->time());
        std::vector<Turn> turns = Hold(hub, 1.0f, dt);
        Headset::Script().Release(HeadsetButton::PadLeft);
        ASSERT_GE(turns.size(), 3u);
        // The press is seen in the next frame and turns the rig at once, with no interval to wait
        // for first.
        EXPECT_NEAR(turns[0].at, pressed + dt, 1e-3f);
        for (std::size_t i = 0; i < turns.size(); ++i) {
            EXPECT_NEAR(turns[i].by, -45.0f, 0.01f);
            if (i == 0) continue;
            const float gap = turns[i].at - turns[i - 1].at;
            EXPECT_GE(gap, 0.25f - 1e-4f);
            EXPECT_LT(gap, 0.25f + dt + 1e-4f);
        }
        EXPECT_TRUE(Hold(hub, 0.5f, dt).empty());  // released: no more turns
    }
}

TEST_F(GameControllerSnapTurn, LeftWinsAndRightWaitsForTheInterval) {
    GameController* hub = LoadRig("Quarnel");
    Run(1.0f);
    Headset::Script().Press(HeadsetButton::PadLeft | HeadsetButton::PadRight);
    std::vector<Turn> turns = Hold(hub, 0.6f, 0.02f);
    // Twelve frames of 0.02 s make 0.24 s, which is too short, so each turn follows the one before
    // by 13 frames or 0.26 s.
    ASSERT_EQ(turns.size(), 3u);  // at +0.02, +0.28, +0.54
    for (const Turn& t : turns) EXPECT_NEAR(t.by, -45.0f, 0.01f);
    // Left let go right after a turn: right turns only once 0.25 s have passed.
    Headset::Script().Release(HeadsetButton::PadLeft);
    const float lastLeft = turns.back().at;
    // The last left turn was at +0.54 and this hold covers +0.60 to +0.90. The right turn is due
    // at +0.80 and the one after it at +1.06, so exactly one falls inside.
    turns = Hold(hub, 0.3f, 0.02f);
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_NEAR(turns[0].by, 45.0f, 0.01f);
    EXPECT_GE(turns[0].at - lastLeft, 0.25f - 1e-4f);
}

// ---- headset removed ----

TEST_F(GameControllerTest, HeadsetRemovedLogsAndSaves) {
    struct Case {
        const char* scene;
        bool saveManager;
    };
    for (const Case c : {Case{"Quarnel", true}, Case{"Introduction", false}}) {
        SCOPED_TRACE(c.scene);
        ClearLog();
        LoadRig(c.scene, {.saveManager = c.saveManager});
        Frame();
        Headset::Script().RemoveHeadset();
        // The removal is picked up during a frame, so the log is read only after this one.
        Frame();
        EXPECT_TRUE(LogContains("HMD unmounted"));
        EXPECT_EQ(LogContains("nothing saved"), !c.saveManager);
        // Put back on for the next row, so that its removal is again a change.
        Headset::Script().PutOnHeadset();
        Frame();
    }
}

TEST_F(GameControllerTest, HeadsetRemovedReachesOnlyAnEnabledHub) {
    GameController* hub = LoadRig("Quarnel");
    Frame();
    hub->SetEnabled(false);
    Headset::Script().RemoveHeadset();
    Frame();
    EXPECT_FALSE(LogContains("HMD unmounted"));
    // Put back on while the hub is still disabled, so that the second removal is a new change
    // which the enabled hub can notice.
    Headset::Script().PutOnHeadset();
    Frame();
    hub->SetEnabled(true);
    Headset::Script().RemoveHeadset();
    Frame();
    EXPECT_TRUE(LogContains("HMD unmounted"));
}

}  // namespace
}  // namespace keld
