// Fast-travel walls in the small waypoint network of the waypoint fixture:
// four walls around the rig, each with its stone, its panel of four
// destination buttons and a waypoint of the network to arrive at.
#include <array>
#include <set>
#include <string>
#include <vector>

#include "frame/lod_collisions.h"
#include "frame/teleport_wall.h"
#include "frame/waypoint_fixture.h"
#include "platform/animator.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/ui.h"

namespace keld {
namespace {

using test::WaypointSceneTest;

// These values index walls and the three name tables below, and are also the child positions of
// the buttons on each panel. A new or moved entry has to change in all of them, and in the member
// pointer lists of MakeWall, or buttons end up wired to the wrong wall.
enum WallIndex { kHot, kDirazed, kFountain, kDark };
// Used both as the wall object's name and as the preference key under which a touch is stored as
// "touched".
constexpr std::array<const char*, 4> kSaveNames{"HotTeleportWall", "DirazedTeleportWall", "FountainTeleportWall",
                                                "DarkTeleportWall"};
constexpr std::array<const char*, 4> kButtonNames{"HotAreaButton", "DirazedButton", "FountainButton",
                                                  "DarkAreaButton"};
// The text expected on a button that is offered; a button that is not offered is expected to carry
// an empty text instead.
constexpr std::array<const char*, 4> kLabels{"Hot Stones", "Hostage", "Fountain", "Dark Area"};

// Adds the walls to the waypoint scene. The raw pointers below belong to the scene built last, so
// a test that calls BuildWalls in a loop must fetch buttons and stones again after each call.
class TeleportWallTest : public WaypointSceneTest {
protected:
    // The walls stand `reach` units in front of the rig (the hot wall) and
    // further off; the dark wall's waypoint is W3, the others' W2.
    void BuildWalls(bool teleport, float reach = 5.0f) {
        // The callback reads hub, w2 and w3, so BuildScene has to have set them before it calls
        // back.
        BuildScene(teleport, [this, reach] {
            auto* managerObj = GameObject::Create("TeleportWalls");
            manager = managerObj->AddComponent<TeleportWallManager>();
            lod = GameObject::Create("AreaLOD")->AddComponent<LODCollisions>();
            // The rig stands at the origin, so only the hot wall can come within the six units of
            // a touch. The others are 30 units off, and tests mark those as touched through the
            // preferences.
            const std::array<Vector3, 4> at{Vector3(0.0f, 0.0f, reach), Vector3(30.0f, 0.0f, 0.0f),
                                            Vector3(-30.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -30.0f)};
            // The manager and the LOD object are made before this loop because MakeWall copies
            // both pointers into every wall.
            for (int i = 0; i < 4; ++i) walls[i] = MakeWall(i, at[i]);
            manager->hotWall = walls[kHot];
            manager->dirazedWall = walls[kDirazed];
            manager->fountainWall = walls[kFountain];
            manager->darkWall = walls[kDark];
            walls[kDark]->teleportWaypoint = w3;
            for (int i = 0; i < 3; ++i) walls[i]->teleportWaypoint = w2;
            lodCopy = GameObject::Create("HotWallLOD");
            GameObject::Create("LODStone", lodCopy->transform());
            // Switched off before the component is added, so that the copy takes up the hot wall's
            // state only when a test switches it on.
            lodCopy->SetActive(false);
            lodCopy->AddComponent<TeleportWallLOD>()->teleportWall = walls[kHot];
        });
        Run(1.2f);
    }

    // Builds one complete wall, with its panel closed and its buttons dead. The order of the
    // children matters: Body is child 0 and Stone child 1, which is how StoneOf finds the stone.
    TeleportWall* MakeWall(int index, const Vector3& position) {
        auto* go = GameObject::Create(std::string(kSaveNames[index]));
        go->transform()->SetPosition(position);
        GameObject::Create("Body", go->transform());
        GameObject::Create("Stone", go->transform());
        go->AddComponent<Animator>();
        auto* wall = go->AddComponent<TeleportWall>();
        wall->gameController = hub;
        wall->teleportWallManager = manager;
        wall->collider = go->AddComponent<BoxCollider>();
        wall->audioSource = go->AddComponent<AudioSource>();
        wall->touchedClip = Clip("Touched");
        wall->teleportClip = Clip("Teleport");
        wall->saveName = kSaveNames[index];
        wall->lodCollision = lod;
        auto* canvas = GameObject::Create("Canvas", go->transform());
        canvas->SetActive(false);
        wall->canvas = canvas;
        // Pointers to members let one loop fill eight separate fields. Both lists follow
        // WallIndex: for b = 2 the loop wires "FountainButton" to fountainButton and its label to
        // fountainText.
        std::array<Ref<Button> TeleportWall::*, 4> buttons{&TeleportWall::hotButton, &TeleportWall::dirazedButton,
                                                          &TeleportWall::fountainButton, &TeleportWall::darkButton};
        std::array<Ref<Text> TeleportWall::*, 4> texts{&TeleportWall::hotText, &TeleportWall::dirazedText,
                                                      &TeleportWall::fountainText, &TeleportWall::darkText};
        for (int b = 0; b < 4; ++b) {
            auto* buttonObj = GameObject::Create(kButtonNames[b], canvas->transform());
            auto* button = buttonObj->AddComponent<Button>();
            // Starts dead, so a button found interactable later was switched on by the walls' own
            // code and not by this setup.
            button->interactable = false;
            wall->*buttons[b] = button;
            wall->*texts[b] = GameObject::Create("Label", buttonObj->transform())->AddComponent<Text>();
        }
        return wall;
    }

    // The name is what the audio history records for a played clip, so tests can tell the two
    // sounds apart.
    static AudioClipRef Clip(const char* name) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        clip->length = 0.5f;
        return clip;
    }

    // Works because MakeWall creates the buttons in WallIndex order as the only children of the
    // canvas.
    static Button* ButtonOn(TeleportWall* wall, int destination) {
        return wall->canvas->transform()->GetChild(destination)->GetComponent<Button>();
    }
    static std::string LabelOn(TeleportWall* wall, int destination) {
        // The argument true includes inactive objects; without it the label could not be read
        // while the panel is closed, as it is on walls nobody has touched.
        return ButtonOn(wall, destination)->GetComponentInChildren<Text>(true)->text;
    }
    Transform* StoneOf(int wall) const { return walls[wall]->transform()->GetChild(1); }

    TeleportWallManager* manager = nullptr;
    LODCollisions* lod = nullptr;
    GameObject* lodCopy = nullptr;
    std::array<TeleportWall*, 4> walls{};
};

// The limit is inclusive: a touch at 6.0 counts and one at 6.1 does not. A touch that does not
// count must leave no trace at all: no stored preference, no open panel, no listener and no sound.
TEST_F(TeleportWallTest, ATouchCountsUpToSixUnitsAway) {
    struct Case {
        float distance;
        bool counts;
    };
    for (const Case c : {Case{6.0f, true}, Case{6.1f, false}}) {
        SCOPED_TRACE(c.distance);
        // The first case stores "touched" for the hot wall. Left in place, it would make the wall
        // of the second case start as touched already.
        PlayerPrefs::DeleteAll();
        BuildWalls(false, c.distance);
        walls[kHot]->Touched();
        EXPECT_EQ(walls[kHot]->IsTouched(), c.counts);
        EXPECT_EQ(PlayerPrefs::GetString("HotTeleportWall"), c.counts ? "touched" : "");
        EXPECT_EQ(walls[kHot]->canvas->activeSelf(), c.counts);
        EXPECT_EQ(walls[kHot]->closeListening(), c.counts);
        const auto& played = walls[kHot]->audioSource->history();
        EXPECT_EQ(played.size(), c.counts ? 1u : 0u);
        if (c.counts) {
            EXPECT_EQ(played.back().clip, "Touched");
            // Slightly longer than the slide, so the stone has reached its end position and can be
            // compared exactly.
            Run(1.1f);
            EXPECT_EQ(StoneOf(kHot)->localPosition, Vector3(0.28f, 0.0f, 0.0f)) << "the stone slid aside in 1 s";
        }
    }
}

// A button is offered when its destination was touched and is not the wall it hangs on. With hot
// and dark touched, the hot wall offers only dark, the dark wall only hot, and the other two offer
// both.
TEST_F(TeleportWallTest, TouchedWallsOfferTheirButtonOnEveryOtherWall) {
    const std::vector<std::set<int>> cases{{}, {kFountain}, {kHot, kDark}, {kHot, kDirazed, kFountain, kDark}};
    for (const std::set<int>& touched : cases) {
        SCOPED_TRACE(::testing::PrintToString(touched));
        PlayerPrefs::DeleteAll();
        // Written before BuildWalls, since the walls take up their saved state while the scene
        // starts.
        for (int w : touched) PlayerPrefs::SetString(kSaveNames[w], "touched");
        BuildWalls(false);
        for (int wall = 0; wall < 4; ++wall)
            for (int dest = 0; dest < 4; ++dest) {
                const bool offered = touched.count(dest) && dest != wall;
                EXPECT_EQ(ButtonOn(walls[wall], dest)->interactable, offered) << "wall " << wall << " button " << dest;
                EXPECT_EQ(LabelOn(walls[wall], dest), offered ? kLabels[dest] : "") << "wall " << wall;
            }
    }
}

// No time passes between the touch and the checks, so the other walls must be updated within the
// call to Touched, without waiting for a frame or a reload.
TEST_F(TeleportWallTest, TheFirstTouchOfAWallOffersItElsewhereAtOnce) {
    BuildWalls(false);
    walls[kHot]->Touched();
    EXPECT_FALSE(ButtonOn(walls[kHot], kHot)->interactable);
    for (int other : {kDirazed, kFountain, kDark}) {
        EXPECT_TRUE(ButtonOn(walls[other], kHot)->interactable);
        EXPECT_EQ(LabelOn(walls[other], kHot), "Hot Stones");
    }
}

// Follows one jump through its stages: the press closes the panel and turns input off, the
// animation plays, the fade hides the move, and the wall's object goes inactive at the end. Glide
// mode must jump too, yet its preference has to read "false" again as soon as the move has begun.
TEST_F(TeleportWallTest, AJumpIsATeleportInEitherModeWithInputOffThroughout) {
    struct Case {
        bool teleportMode;
        const char* prefAfter;
    };
    for (const Case c : {Case{false, "false"}, Case{true, "true"}}) {
        SCOPED_TRACE(c.teleportMode ? "teleport mode" : "glide mode");
        PlayerPrefs::DeleteAll();
        // The dark wall is out of reach, so its touch comes from the preferences; without it the
        // button would stay dead and the jump could not start.
        PlayerPrefs::SetString("DarkTeleportWall", "touched");
        BuildWalls(c.teleportMode);
        walls[kHot]->Touched();
        Button* toDark = ButtonOn(walls[kHot], kDark);
        ASSERT_TRUE(toDark->interactable);

        walls[kHot]->Teleport(toDark);
        EXPECT_FALSE(walls[kHot]->canvas->activeSelf());
        EXPECT_FALSE(walls[kHot]->closeListening());
        EXPECT_FALSE(eventSystem->enabled());
        EXPECT_FALSE(lod->enabled());
        // Input stays off for the whole 3.2 s of the wall's animation, the rig where it was.
        const double began = engine->time();
        // Stops at 3.15 s, just short of the 3.2 s, so that the last frame checked still lies
        // within the animation. The asserts end the test at the first frame that breaks the rule.
        while (engine->time() < began + 3.15) {
            Frame();
            ASSERT_FALSE(eventSystem->enabled()) << "at " << engine->time() - began;
            ASSERT_EQ(RigPosition(), Vector3(0.0f));
        }
        // The move has begun (behind the fade, the rig not moved yet): the
        // preference already reads as the mode was.
        Run(0.1f);
        // About 3.25 s after the press. The waypoint's object is active while its collider is off,
        // so its visuals are hidden without switching off the object itself.
        ASSERT_TRUE(w3->gameObject()->activeSelf());
        ASSERT_EQ(RigPosition(), Vector3(0.0f));
        EXPECT_FALSE(w3->GetComponent<Collider>()->enabled()) << "the waypoint's visuals are off";
        EXPECT_EQ(PlayerPrefs::GetString("teleport"), c.prefAfter);

        // The wall going inactive marks the end of the whole sequence. Its object still exists, so
        // its components can be read below.
        ASSERT_TRUE(RunUntil([&] { return !walls[kHot]->gameObject()->activeSelf(); }, 5.0f));
        EXPECT_EQ(RigPosition(), w3->transform()->position() + w3->playerOffset) << "a jump, not a glide";
        EXPECT_EQ(PlayerPrefs::GetString("teleport"), c.prefAfter);
        EXPECT_TRUE(eventSystem->enabled());
        EXPECT_TRUE(lod->enabled());
        EXPECT_TRUE(walls[kHot]->collider->enabled());
        // The history holds exactly one entry, so the earlier touch must not have set a trigger of
        // its own.
        EXPECT_EQ(walls[kHot]->GetComponent<Animator>()->history(), std::vector<std::string>{"SetTrigger(Teleport)"});
    }
}

// Three presses that must be refused: a button that is not interactable, a name no wall has, and a
// null button. A refusal after input was already off would leave the player stuck.
TEST_F(TeleportWallTest, PressesThatCannotJumpLeaveInputOn) {
    BuildWalls(false);
    walls[kHot]->Touched();
    walls[kHot]->Teleport(ButtonOn(walls[kHot], kDark));  // the dark wall was never touched
    walls[kHot]->Teleport(std::string("Nowhere"));
    walls[kHot]->Teleport(static_cast<Button*>(nullptr));
    EXPECT_TRUE(LogContains("no wall answers to the button \"Nowhere\""));
    // Outlasts the 3.2 s animation, so a jump started by mistake would have had time to show.
    Run(4.0f);
    EXPECT_TRUE(eventSystem->enabled());
    EXPECT_TRUE(walls[kHot]->gameObject()->activeSelf());
    EXPECT_TRUE(walls[kHot]->canvas->activeSelf()) << "the panel stays open";
    EXPECT_EQ(RigPosition(), Vector3(0.0f));
}

// The click event is static and outlives walls and scenes, so every way of closing a panel has to
// remove the listener, or a later click would call into a wall that is gone.
TEST_F(TeleportWallTest, ThePanelClosesOnAWaypointClickAndNeverLeavesAListenerBehind) {
    BuildWalls(false);
    // Counts are compared with this starting value and not with zero, as the event may have other
    // listeners in the scene.
    const std::size_t before = VRWaypoint1::onwaypointClick.Count();
    for (int i = 0; i < 3; ++i) walls[kHot]->Touched();
    EXPECT_EQ(VRWaypoint1::onwaypointClick.Count(), before + 1) << "repeated touches listen once";

    VRWaypoint1::onwaypointClick.Invoke();
    EXPECT_FALSE(walls[kHot]->canvas->activeSelf());
    EXPECT_EQ(VRWaypoint1::onwaypointClick.Count(), before);

    // A wall switched off, and a scene unloaded, with the panel open.
    walls[kHot]->Touched();
    walls[kHot]->gameObject()->SetActive(false);
    EXPECT_EQ(VRWaypoint1::onwaypointClick.Count(), before);
    walls[kHot]->gameObject()->SetActive(true);
    walls[kHot]->Touched();
    // From here on the pointers in walls refer to an unloaded scene and must not be used; the test
    // goes on with the static event alone.
    engine->LoadScene("Quarnel");
    Run(0.1f);
    VRWaypoint1::onwaypointClick.Invoke();  // reaches no wall of the unloaded scene
    EXPECT_EQ(VRWaypoint1::onwaypointClick.Count(), before);
}

// A stone touched in an earlier session stands aside from the start, while an untouched one stays
// at its origin.
TEST_F(TeleportWallTest, AReloadKeepsTouchedStonesAside) {
    PlayerPrefs::SetString("HotTeleportWall", "touched");
    BuildWalls(false);
    EXPECT_EQ(StoneOf(kHot)->localPosition, Vector3(0.28f, 0.0f, 0.0f));
    EXPECT_EQ(StoneOf(kDark)->localPosition, Vector3(0.0f));
    // No frame runs before the next check, so the copy has to place its stone during activation.
    lodCopy->SetActive(true);
    EXPECT_EQ(lodCopy->transform()->GetChild(0)->localPosition, Vector3(0.28f, 0.0f, 0.0f));
}

// An unknown name is ignored: three calls leave two entries in the history, in the order of the
// calls that were known.
TEST_F(TeleportWallTest, PlayAnimationAudioKnowsTwoClips) {
    BuildWalls(false);
    AudioSource* source = walls[kHot]->audioSource.get();
    walls[kHot]->PlayAnimationAudio("teleport");
    walls[kHot]->PlayAnimationAudio("other");
    walls[kHot]->PlayAnimationAudio("touched");
    ASSERT_EQ(source->history().size(), 2u);
    EXPECT_EQ(source->history()[0].clip, "Teleport");
    EXPECT_EQ(source->history()[1].clip, "Touched");
}

}  // namespace
}  // namespace keld
